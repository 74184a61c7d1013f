/*
 * Reports a note's misspelt words to assistive technology as text attributes. A factory hooked
 * into Qt's accessibility wraps the interface Qt itself makes for a NoteMemo, and the wrapper
 * forwards its queries there. Only the attribute query adds something: it reads the misspelt
 * ranges from the highlighter of the NoteTextActions found under the memo. While the factory asks
 * Qt for the inner interface, a flag makes it decline, or it would call itself without end.
 */
#include "notes/NoteTextAccessible.h"

#include "notes/Note.h"
#include "notes/NoteHighlighter.h"
#include "notes/NoteTextActions.h"

#include <QAccessible>
#include <QPointer>
#include <QTextBlock>

namespace orvane {

namespace {

// The toolkit's own reading of the memo, with the misspelt ranges added to its text
// attributes. Everything else is the toolkit's, passed through.
class SpellingTextAccessible : public QAccessibleInterface, public QAccessibleTextInterface
{
public:
    // Remembers the inner interface by its id as well as by pointer, because the id can still be
    // looked up after the pointer has gone stale.
    SpellingTextAccessible(NoteMemo *memo, QAccessibleInterface *inner)
        : m_memo(memo), m_inner(inner), m_innerId(QAccessible::uniqueId(inner))
    {
    }
    // Qt's accessibility cache also holds the inner interface and may have deleted it already, so
    // it is removed only while its id still leads to the same pointer. It goes through the cache
    // rather than a plain delete, which would leave a dangling entry there.
    ~SpellingTextAccessible() override
    {
        if (QAccessible::accessibleInterface(m_innerId) == m_inner)
            QAccessible::deleteAccessibleInterface(m_innerId);
    }

    // The memo is tested first: once it is gone, the inner interface may be gone too and must not
    // be called.
    bool isValid() const override { return m_memo && m_inner->isValid(); }
    QObject *object() const override { return m_inner->object(); }
    QWindow *window() const override { return m_inner->window(); }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override { return m_inner->relations(match); }
    QAccessibleInterface *focusChild() const override { return m_inner->focusChild(); }
    QAccessibleInterface *childAt(int x, int y) const override { return m_inner->childAt(x, y); }
    QAccessibleInterface *parent() const override { return m_inner->parent(); }
    QAccessibleInterface *child(int index) const override { return m_inner->child(index); }
    int childCount() const override { return m_inner->childCount(); }
    int indexOfChild(const QAccessibleInterface *c) const override { return m_inner->indexOfChild(c); }
    QString text(QAccessible::Text t) const override { return m_inner->text(t); }
    void setText(QAccessible::Text t, const QString &text) override { m_inner->setText(t, text); }
    QRect rect() const override { return m_inner->rect(); }
    QAccessible::Role role() const override { return m_inner->role(); }
    QAccessible::State state() const override { return m_inner->state(); }
    QColor foregroundColor() const override { return m_inner->foregroundColor(); }
    QColor backgroundColor() const override { return m_inner->backgroundColor(); }
    void virtual_hook(int id, void *data) override { m_inner->virtual_hook(id, data); }

    // Text queries get this object, so that attributes() below is the one called. The cast matters
    // because the result is a void pointer and the text interface is the second base, at another
    // address than the object. Without an inner text interface the answer is null, which keeps
    // callers away from the forwarding methods that would dereference it.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return m_inner->textInterface() ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
        return m_inner->interface_cast(t);
    }

    // QAccessibleTextInterface: the toolkit's, but for the attributes.
    QAccessibleTextInterface *inner() const { return m_inner->textInterface(); }
    void selection(int i, int *s, int *e) const override { inner()->selection(i, s, e); }
    int selectionCount() const override { return inner()->selectionCount(); }
    void addSelection(int s, int e) override { inner()->addSelection(s, e); }
    void removeSelection(int i) override { inner()->removeSelection(i); }
    void setSelection(int i, int s, int e) override { inner()->setSelection(i, s, e); }
    int cursorPosition() const override { return inner()->cursorPosition(); }
    void setCursorPosition(int p) override { inner()->setCursorPosition(p); }
    QString text(int s, int e) const override { return inner()->text(s, e); }
    QString textBeforeOffset(int o, QAccessible::TextBoundaryType b, int *s, int *e) const override
    {
        return inner()->textBeforeOffset(o, b, s, e);
    }
    QString textAfterOffset(int o, QAccessible::TextBoundaryType b, int *s, int *e) const override
    {
        return inner()->textAfterOffset(o, b, s, e);
    }
    QString textAtOffset(int o, QAccessible::TextBoundaryType b, int *s, int *e) const override
    {
        return inner()->textAtOffset(o, b, s, e);
    }
    int characterCount() const override { return inner()->characterCount(); }
    QRect characterRect(int o) const override { return inner()->characterRect(o); }
    int offsetAtPoint(const QPoint &p) const override { return inner()->offsetAtPoint(p); }
    void scrollToSubstring(int s, int e) override { inner()->scrollToSubstring(s, e); }

    // Takes the toolkit's run around offset and narrows it until spelling is uniform within it. In
    // a block starting at 100 with a misspelt range of 5 characters from 4, the word covers 104 up
    // to but not including 109. Offset 106 gives at most 104 to 109 and is marked; offset 102 ends
    // its run by 104; offset 109 starts its run no earlier than 109.
    QString attributes(int offset, int *start, int *end) const override
    {
        QString attrs = inner()->attributes(offset, start, end);
        // Without a NoteTextActions under the memo there is no highlighter to ask, and the
        // toolkit's answer stands as it is.
        const auto *actions = m_memo ? m_memo->findChild<NoteTextActions *>() : nullptr;
        if (!actions)
            return attrs;
        const QTextBlock block = m_memo->document()->findBlock(offset);
        if (!block.isValid())
            return attrs;
        // A run of attributes stays within the line, and within or outside one misspelt word.
        const int blockStart = block.position();
        *start = qMax(*start, blockStart);
        *end = qMin(*end, blockStart + block.length());
        bool misspelt = false;
        for (const auto &[from, length] : actions->highlighter()->misspeltRanges(block)) {
            const int s = blockStart + from;
            const int e = s + length;
            if (offset >= s && offset < e) {
                misspelt = true;
                *start = qMax(*start, s);
                *end = qMin(*end, e);
            } else if (s > offset) {
                *end = qMin(*end, s);
            } else if (e <= offset) {
                *start = qMax(*start, e);
            }
        }
        // Attributes are name:value pairs closed by semicolons, so a missing one is added first:
        // "a:b" becomes "a:b;invalid:spelling;".
        if (misspelt) {
            if (!attrs.isEmpty() && !attrs.endsWith(u';'))
                attrs += u';';
            attrs += QStringLiteral("invalid:spelling;");
        }
        return attrs;
    }

private:
    // Turns null by itself when the memo is destroyed, which this interface may outlive.
    QPointer<NoteMemo> m_memo;
    QAccessibleInterface *m_inner;
    QAccessible::Id m_innerId;
};

bool g_askingToolkit = false;

// Returning null makes Qt go on to its other factories and its built-in interfaces. The class name
// is compared before the cast to NoteMemo further down, which relies on it.
QAccessibleInterface *spellingTextFactory(const QString &className, QObject *object)
{
    if (g_askingToolkit || className != QLatin1String(NoteMemo::staticMetaObject.className())
        || !object || !object->isWidgetType())
        return nullptr;
    // The toolkit's own interface for the memo, asked for once; this one reads for it.
    g_askingToolkit = true;
    QAccessibleInterface *inner = QAccessible::queryAccessibleInterface(object);
    g_askingToolkit = false;
    if (!inner)
        return nullptr;
    return new SpellingTextAccessible(static_cast<NoteMemo *>(object), inner);
}

} // namespace

// May be called for every memo: the static local runs the installation once, and the comma
// expression gives it a value, as installFactory returns none.
void ExposeSpellingToReaders()
{
    static const bool installed = (QAccessible::installFactory(spellingTextFactory), true);
    Q_UNUSED(installed);
}

} // namespace orvane
