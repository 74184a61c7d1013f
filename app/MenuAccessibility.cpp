#include "app/MenuAccessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWindow>

namespace orvane {

namespace {

const char *const ItemRole = "orvaneMenuItemRole";

QMenu *menuOf(const QAction *action)
{
    for (QObject *o : action->associatedObjects())
        if (auto *m = qobject_cast<QMenu *>(o))
            return m;
    return nullptr;
}

class CheckMenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    explicit CheckMenuItemAccessible(QAction *action) : m_action(action) {}

    bool isValid() const override { return m_action && menuOf(m_action); }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        QMenu *m = menuOf(m_action);
        return m ? m->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        QMenu *m = menuOf(m_action);
        return m ? QAccessible::queryAccessibleInterface(m) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!m_action)
            return {};
        if (t == QAccessible::Name)
            return QString(m_action->text()).remove(u'&');
        if (t == QAccessible::Accelerator)
            return m_action->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        QMenu *m = menuOf(m_action);
        if (!m || !m->isVisible())
            return {};
        const QRect r = m->actionGeometry(m_action);
        return QRect(m->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        return m_action && m_action->property(ItemRole).toInt() == QAccessible::RadioButton
                   ? QAccessible::RadioButton : QAccessible::CheckBox;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_action)
            return s;
        QMenu *m = menuOf(m_action);
        s.checkable = true;
        s.checked = m_action->isChecked();
        s.disabled = !m_action->isEnabled();
        s.focusable = true;
        if (!m || !m->isVisible()) {
            s.invisible = true;
            s.offscreen = true;
        } else if (m->activeAction() == m_action) {
            s.focused = true;
            s.hotTracked = true;
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString &name) override
    {
        if (m_action && m_action->isEnabled() && (name == pressAction() || name == toggleAction()))
            m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QAction> m_action;
};

QAccessibleInterface *checkItemFactory(const QString &key, QObject *object)
{
    if (key != QLatin1String("QAction"))
        return nullptr;
    auto *action = qobject_cast<QAction *>(object);
    if (!action || !action->property(ItemRole).isValid())
        return nullptr;
    return new CheckMenuItemAccessible(action);
}

void expose(std::initializer_list<QAction *> items, QAccessible::Role role)
{
    static const bool installed = (QAccessible::installFactory(checkItemFactory), true);
    Q_UNUSED(installed);
    for (QAction *a : items) {
        a->setCheckable(true);
        a->setProperty(ItemRole, int(role));
        QObject::connect(a, &QAction::toggled, a, [a] {
            if (!QAccessible::isActive())
                return;
            QAccessible::State changed;
            changed.checked = true;
            QAccessibleStateChangeEvent event(a, changed);
            QAccessible::updateAccessibility(&event);
        });
    }
}

} // namespace

void ExposeCheckItems(std::initializer_list<QAction *> items)
{
    expose(items, QAccessible::CheckBox);
}

void ExposeRadioItems(std::initializer_list<QAction *> items)
{
    expose(items, QAccessible::RadioButton);
}

} // namespace orvane
