#include "platform/Accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QTextDocumentFragment>
#include <QWidget>

namespace orvane {

namespace {

// Set on a widget whose description came from its hint, holding that hint.
const char *const DerivedDescription = "orvaneHintDescription";
const char *const DerivedName = "orvaneHintName";

QString nameOf(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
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

    const QString line = hint.section(u'\n', 0, 0).trimmed();
    const QVariant derivedName = w->property(DerivedName);
    if (derivedName.isValid() && w->accessibleName() == derivedName.toString()) {
        if (!line.isEmpty() && line != w->accessibleName()) {
            w->setAccessibleName(line);
            w->setProperty(DerivedName, line);
        }
        return;
    }
    if (!line.isEmpty() && w->accessibleName().isEmpty() && nameOf(w).isEmpty()) {
        w->setAccessibleName(line);
        w->setProperty(DerivedName, line);
    }
}

} // namespace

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
