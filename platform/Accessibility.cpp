#include "platform/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QEvent>
#include <QTextDocumentFragment>
#include <QWidget>

namespace orvane {

namespace {

// Set on a widget whose description came from its hint, holding that hint.
const char *const DerivedDescription = "orvaneHintDescription";
const char *const DerivedName = "orvaneHintName";
const char *const DerivedIconText = "orvaneTitleIconText";

QString nameOf(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Whether a screen reader has a name for the control that is the control's own. A
// drop-down list without one is read by its current item, which names nothing.
bool hasOwnName(QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return true;
    if (qobject_cast<QComboBox *>(w))
        return false;
    return !nameOf(w).isEmpty();
}

// Parts of the toolkit's calendar and file dialog that come without a name of their own.
QString calendarPartName(const QWidget *w)
{
    const QString name = w->objectName();
    if (name == u"qt_calendar_prevmonth")
        return QCoreApplication::translate("Accessibility", "Previous month");
    if (name == u"qt_calendar_nextmonth")
        return QCoreApplication::translate("Accessibility", "Next month");
    // The toolkit's file dialog sets its drop-down lists beside labels not tied to them.
    if ((name == u"lookInCombo" || name == u"fileTypeCombo") && w->parentWidget()) {
        const QString labelName = QString(name).replace(QLatin1String("Combo"), QLatin1String("Label"));
        if (auto *label = w->parentWidget()->findChild<QLabel *>(labelName, Qt::FindDirectChildrenOnly))
            return QString(label->text()).remove(u'&').trimmed();
    }
    if (name == u"qt_calendar_calendarview" && w->parentWidget()) {
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<const QCalendarWidget *>(p))
                return nameOf(const_cast<QWidget *>(p));
    }
    return {};
}

void nameFromLabel(QWidget *w)
{
    // Lists and tables do not read the label tied to them; give them its text.
    auto *label = qobject_cast<QLabel *>(w);
    QWidget *buddy = label ? label->buddy() : nullptr;
    if (!buddy || hasOwnName(buddy))
        return;
    const QString text = QString(label->text()).remove(u'&').trimmed();
    if (!text.isEmpty()) {
        buddy->setAccessibleName(text);
        buddy->setProperty(DerivedName, text);
    }
}

void describe(QWidget *w, bool names)
{
    const QString hint = HintText(w);
    const QVariant derived = w->property(DerivedDescription);
    if (!hint.isEmpty()) {
        const bool ours = derived.isValid() && w->accessibleDescription() == derived.toString();
        if (w->accessibleDescription().isEmpty() || ours) {
            if (w->accessibleDescription() != hint)
                w->setAccessibleDescription(hint);
            w->setProperty(DerivedDescription, hint);
        }
    }
    // A hint switched off leaves the description as it was: a screen reader still reads it.
    if (!names)
        return;
    nameFromLabel(w);
    if (!hasOwnName(w)) {
        const QString part = calendarPartName(w);
        if (!part.isEmpty())
            w->setAccessibleName(part);
    }

    const QString line = hint.section(u'\n', 0, 0).trimmed();
    const QVariant derivedName = w->property(DerivedName);
    if (derivedName.isValid() && w->accessibleName() == derivedName.toString()) {
        if (!line.isEmpty() && line != w->accessibleName()) {
            w->setAccessibleName(line);
            w->setProperty(DerivedName, line);
        }
        return;
    }
    if (!line.isEmpty() && !hasOwnName(w)) {
        w->setAccessibleName(line);
        w->setProperty(DerivedName, line);
    }
}

// The toolkit reads a drop-down list on this platform by its current item and ignores
// the name it was given ("35" instead of "Minute"). This one reads the name (set, or from
// its label) and keeps the item as the value.
class NamedComboBox : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->isEditable() && box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
    }
    void doAction(const QString &action) override
    {
        if (action == QAccessibleActionInterface::showMenuAction()
            || action == QAccessibleActionInterface::pressAction()) {
            if (box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *namedComboBoxFactory(const QString &className, QObject *object)
{
    if (className == u"QComboBox" && object && object->isWidgetType())
        if (auto *box = qobject_cast<QComboBox *>(object))
            return new NamedComboBox(box);
    return nullptr;
}

class EnterToDefault : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        for (QPushButton *b : static_cast<QWidget *>(watched)->window()->findChildren<QPushButton *>()) {
            if (b->isDefault() && b->isVisible() && b->isEnabled()) {
                b->click();
                return true;
            }
        }
        return false;
    }
};

} // namespace

void InstallAccessibleNames()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(namedComboBoxFactory);
}

void PassEnterToDefaultButton(QWidget *control)
{
    auto *filter = new EnterToDefault(control);
    control->installEventFilter(filter);
    for (QWidget *part : control->findChildren<QWidget *>())
        part->installEventFilter(filter);
}

QString HintText(const QWidget *widget)
{
    const QString tip = widget->toolTip();
    if (tip.isEmpty() || !Qt::mightBeRichText(tip))
        return tip;
    return QTextDocumentFragment::fromHtml(tip).toPlainText();
}

void DescribeFromHints(QWidget *window)
{
    if (!window)
        return;
    describe(window, true);
    for (QWidget *w : window->findChildren<QWidget *>())
        describe(w, true);
}

AccessibilityWatcher::AccessibilityWatcher(QObject *parent) : QObject(parent)
{
    InstallAccessibleNames();
    qApp->installEventFilter(this);
}

AccessibilityWatcher::~AccessibilityWatcher()
{
    qApp->removeEventFilter(this);
}

bool AccessibilityWatcher::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow())
                DescribeFromHints(w);
        }
        break;
    case QEvent::WindowTitleChange:
        if (watched->isWidgetType()) {
            // A minimised window is read by its icon text: keep it the caption.
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && (w->windowIconText().isEmpty()
                                  || w->windowIconText() == w->property(DerivedIconText).toString())) {
                w->setWindowIconText(w->windowTitle());
                w->setProperty(DerivedIconText, w->windowTitle());
            }
        }
        break;
    case QEvent::ToolTipChange:
        if (watched->isWidgetType()) {
            // Names wait for the window to be shown, when the controls have their texts.
            describe(static_cast<QWidget *>(watched), false);
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace orvane
