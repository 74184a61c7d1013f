/*
 * Gives assistive tools their own interfaces for checkable menu items and for the menus that hold
 * them. Both exported functions go through expose, which installs one factory and marks actions
 * and menus with dynamic properties; the factory reads those marks when the toolkit asks it for an
 * interface. MenuAccessible hands out its children through itemInterface, which reuses an
 * interface already known or registers a plain MenuItemAccessible. The marks have to be there
 * before the first query, because the toolkit keeps the interface it has once made for an object.
 */
#include "app/MenuAccessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QAccessibleWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>

namespace orvane {

namespace {

// Dynamic property that holds an action's role as an int. An action without it gets no interface
// from checkItemFactory.
const char *const ItemRole = "orvaneMenuItemRole";

// An action can sit in tool bars and other widgets too, so the first QMenu among its objects is
// taken. One placed in several menus is read as part of that one; one in no menu gives null.
QMenu *menuOf(const QAction *action)
{
    for (QObject *o : action->associatedObjects())
        if (auto *m = qobject_cast<QMenu *>(o))
            return m;
    return nullptr;
}

// The toolkit's menu finds its items only when they read as menu items, so a screen
// reader that asks a check box for its place in the menu gets none and stays silent.
// Menus holding such items get the interface below instead; it knows every item.
const char *const OwnMenu = "orvaneMenuHoldsCheckItems";

QAccessibleInterface *itemInterface(QMenu *owner, QAction *action);

// A plain entry of a marked menu: a command, a separator or the opener of a submenu. The submenu,
// if there is one, is its single child at index 0.
class MenuItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    MenuItemAccessible(QMenu *owner, QAction *action) : m_owner(owner), m_action(action) {}

    bool isValid() const override { return m_action && menu(); }
    QObject *object() const override { return m_action; }
    QWindow *window() const override
    {
        QMenu *m = menu();
        return m ? m->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        QMenu *m = menu();
        return m ? QAccessible::queryAccessibleInterface(m) : nullptr;
    }
    int childCount() const override { return m_action && m_action->menu() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 && m_action && m_action->menu() ? QAccessible::queryAccessibleInterface(m_action->menu())
                                                          : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && m_action && m_action->menu() && child->object() == m_action->menu() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *c = child(0);
        return c && c->rect().contains(x, y) ? c : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (!m_action)
            return {};
        // Ampersands mark the mnemonic and are dropped from the name: "&Open" is read as "Open".
        if (t == QAccessible::Name)
            return QString(m_action->text()).remove(u'&');
        if (t == QAccessible::Accelerator)
            return m_action->shortcut().toString(QKeySequence::NativeText);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        QMenu *m = menu();
        if (!m || !m_action || !m->isVisible())
            return {};
        const QRect r = m->actionGeometry(m_action);
        // actionGeometry is relative to the menu, while accessibility works in screen coordinates:
        // an item at 0,24 in a menu at 300,200 is reported at 300,224.
        return QRect(m->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        return m_action && m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QMenu *m = menu();
        if (!m_action || !m)
            return s;
        if (!m->isVisible() || !m_action->isVisible())
            s.invisible = true;
        if (m->activeAction() == m_action)
            s.focused = true;
        s.hotTracked = true;
        if (m_action->isSeparator() || !m_action->isEnabled())
            s.disabled = true;
        if (m_action->isChecked())
            s.checked = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The action interface is the second base class, so its address differs from that of the
        // object. The cast adjusts the pointer before it becomes a void pointer; a bare this would
        // point the caller at the wrong part.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        if (!m_action || m_action->isSeparator())
            return {};
        return {m_action->menu() ? showMenuAction() : pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (!m_action || !m_action->isEnabled())
            return;
        if (name == pressAction()) {
            m_action->trigger();
        } else if (name == showMenuAction()) {
            // Asking for the submenu works as a switch: one already showing is hidden, otherwise
            // this item becomes the active one of its menu.
            QMenu *m = menu();
            if (m_action->menu() && m_action->menu()->isVisible())
                m_action->menu()->hide();
            else if (m)
                m->setActiveAction(m_action);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

protected:
    // A check item is made before it is known which menu reads it: it asks its action.
    virtual QMenu *menu() const { return m_owner; }
    QAction *action() const { return m_action; }

private:
    // An interface can outlive the menu or action it describes. These pointers then turn null,
    // isValid returns false and the other methods answer with empty values, so each use has to
    // test them first.
    QPointer<QMenu> m_owner;
    QPointer<QAction> m_action;
};

// The base gets no owner, so its m_owner stays null here. Inherited methods such as rect, window
// and parent still find the menu, because they go through the virtual menu() and not through the
// field.
class CheckMenuItemAccessible : public MenuItemAccessible
{
public:
    explicit CheckMenuItemAccessible(QAction *action) : MenuItemAccessible(nullptr, action) {}

    QAccessible::Role role() const override
    {
        // Any stored role other than RadioButton reads as a check box.
        return action() && action()->property(ItemRole).toInt() == QAccessible::RadioButton
                   ? QAccessible::RadioButton : QAccessible::CheckBox;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QAction *a = action();
        if (!a)
            return s;
        QMenu *m = menu();
        s.checkable = true;
        s.checked = a->isChecked();
        s.disabled = !a->isEnabled();
        s.focusable = true;
        if (!m || !m->isVisible()) {
            s.invisible = true;
            s.offscreen = true;
        } else if (m->activeAction() == a) {
            s.focused = true;
            s.hotTracked = true;
        }
        return s;
    }
    // Both names end in the same trigger(), so the action's handlers run as they would on a click,
    // whichever one the screen reader picks.
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString &name) override
    {
        if (action() && action()->isEnabled() && (name == pressAction() || name == toggleAction()))
            action()->trigger();
    }

protected:
    // Looked up at each call, so an item that joins a menu after its interface was made is still
    // placed correctly.
    QMenu *menu() const override { return action() ? menuOf(action()) : nullptr; }
};

// Child indexes are positions in the menu's actions(), separators and hidden actions included.
// childCount, child and indexOfChild have to keep to this one numbering, or a screen reader would
// announce the wrong place.
class MenuAccessible : public QAccessibleWidget
{
public:
    explicit MenuAccessible(QMenu *menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

    QMenu *menu() const { return static_cast<QMenu *>(widget()); }

    int childCount() const override { return int(menu()->actions().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QAction *> actions = menu()->actions();
        return index >= 0 && index < actions.size() ? itemInterface(menu(), actions.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A child whose object is not an action casts to null, which is not in the list, so the
        // result is -1 as for a stranger.
        return child ? int(menu()->actions().indexOf(qobject_cast<QAction *>(child->object()))) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAction *a = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
        return a && !a->isSeparator() ? itemInterface(menu(), a) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        if (!own.isEmpty() || t != QAccessible::Name)
            return own;
        return menu()->windowTitle();
    }
    QAccessibleInterface *parent() const override
    {
        // The item that opens this menu, in the menu bar or the menu above.
        if (QAction *opener = menu()->menuAction()) {
            for (QObject *o : opener->associatedObjects()) {
                auto *w = qobject_cast<QWidget *>(o);
                // The lookup by position below needs children numbered like actions(), so only
                // menus and menu bars qualify. The menu itself is passed over, or it could become
                // its own ancestor.
                if (!w || w == menu() || !(qobject_cast<QMenu *>(w) || qobject_cast<QMenuBar *>(w)))
                    continue;
                const int at = int(w->actions().indexOf(opener));
                if (at < 0)
                    continue;
                if (QAccessibleInterface *owner = QAccessible::queryAccessibleInterface(w))
                    if (QAccessibleInterface *item = owner->child(at))
                        return item;
            }
        }
        return QAccessibleWidget::parent();
    }
};

QAccessibleInterface *itemInterface(QMenu *owner, QAction *action)
{
    // For a check item this query already builds the interface through the factory, so only
    // actions without a role get past it. Registering the new one hands its memory to the toolkit
    // and lets the next query find it, instead of making another each time.
    if (QAccessibleInterface *known = QAccessible::queryAccessibleInterface(action))
        return known;
    QAccessibleInterface *item = new MenuItemAccessible(owner, action);
    QAccessible::registerAccessibleInterface(item);
    return item;
}

// The toolkit asks with each class name up the object's inheritance, so answering to "QAction"
// also covers subclasses. Null leaves the object to the toolkit's other factories.
QAccessibleInterface *checkItemFactory(const QString &key, QObject *object)
{
    if (auto *menu = qobject_cast<QMenu *>(object))
        return menu->property(OwnMenu).toBool() ? new MenuAccessible(menu) : nullptr;
    if (key != QLatin1String("QAction"))
        return nullptr;
    auto *action = qobject_cast<QAction *>(object);
    if (!action || !action->property(ItemRole).isValid())
        return nullptr;
    return new CheckMenuItemAccessible(action);
}

void expose(std::initializer_list<QAction *> items, QAccessible::Role role)
{
    // The static initialiser runs at the first call only, so the factory is installed once however
    // many sets of items are exposed.
    static const bool installed = (QAccessible::installFactory(checkItemFactory), true);
    Q_UNUSED(installed);
    for (QAction *a : items) {
        a->setCheckable(true);
        a->setProperty(ItemRole, int(role));
        // Only a menu that already holds the action can be marked, so items have to be added to
        // their menu before they are exposed.
        if (QMenu *m = menuOf(a))
            m->setProperty(OwnMenu, true);
        // Each call adds a connection: an action passed twice would report each change twice.
        QObject::connect(a, &QAction::toggled, a, [a] {
            if (!QAccessible::isActive())
                return;
            QAccessible::State changed;
            // In this event the bits name the states that changed, not their new values, so
            // checked is set when the mark goes away as well. The reader then asks state() for the
            // value.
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
