/*
 * Gives assistive technology the links of a QTextBrowser as child objects that can be read,
 * focused and pressed. ExposeTextLinks hangs a LinkTable on the browser as a property; when Qt
 * asks for the browser's accessible object, the factory finds that table and builds a
 * LinkedTextAccessible on it. The table rescans the document lazily: a text change marks it dirty,
 * and the next count or lookup refreshes it. Link objects are made on first request and deleted
 * once the set of links differs, so pointers to them must not be kept across text changes.
 */
#include "platform/TextLinks.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>

#include <vector>

namespace orvane {

namespace {

const char *const LinkTableProperty = "orvaneTextLinks";

// A run of anchor text as document positions, end exclusive. All four fields take part in the
// comparison, so a link that merely moved counts as a different one.
struct Link
{
    int start = 0;
    int end = 0;
    QString href;
    QString text;
    bool operator==(const Link &) const = default;
};

// The text as a reader reads it: paragraph and line breaks as line feeds, one character
// for one, so offsets stay those of the document.
QString plain(QString text)
{
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    return text;
}

// The links of a document in reading order; a link set in several formats is one link.
std::vector<Link> linksOf(const QTextDocument *doc)
{
    std::vector<Link> out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.isValid() ? f.charFormat() : QTextCharFormat();
            const QString href = format.isAnchor() ? format.anchorHref() : QString();
            if (href.isEmpty())
                continue;
            // Fragments split where the format changes. With "Open " at 10..15 and a bold "file"
            // at 15..19, both to one target, the second extends the first to 10..19. A paragraph
            // break takes up a position, so a link running across it becomes two.
            if (!out.empty() && out.back().href == href && out.back().end == f.position()) {
                out.back().end += f.length();
                out.back().text += f.text();
            } else {
                out.push_back({f.position(), f.position() + f.length(), href, f.text()});
            }
        }
    }
    for (Link &l : out) {
        // Here the text may change length: it serves as the spoken name, while start and end came
        // from the fragments.
        l.text = plain(l.text).remove(QChar::ObjectReplacementCharacter).simplified();
        if (l.text.isEmpty())
            l.text = l.href;   // a picture alone names nothing
    }
    return out;
}

// Clamps the position, because callers pass offsets from outside or from an earlier state of the
// text, and QTextCursor does not move to a position beyond the document.
QTextCursor cursorAt(const QTextBrowser *b, int position)
{
    QTextCursor c(b->document());
    QTextCursor end(b->document());
    end.movePosition(QTextCursor::End);
    c.setPosition(qBound(0, position, end.position()));
    return c;
}

// Cursor rectangles are in viewport coordinates, scrolling included, so the viewport and not the
// browser does the mapping. Mapping the corner is enough, as the size stays the same.
QRect toGlobal(const QTextBrowser *b, const QRect &r)
{
    return QRect(b->viewport()->mapToGlobal(r.topLeft()), r.size());
}

// Where a link stands on the screen; a link broken over lines takes their full width.
QRect linkRect(const QTextBrowser *b, const Link &l)
{
    const QRect first = b->cursorRect(cursorAt(b, l.start));
    const QRect last = b->cursorRect(cursorAt(b, l.end));
    QRect r = first.united(last);
    if (last.top() >= first.bottom()) {
        r.setLeft(0);
        r.setRight(b->viewport()->width() - 1);
    }
    return toGlobal(b, r);
}

// The position of a named anchor, or -1.
int anchorPosition(const QTextDocument *doc, const QString &name)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // A name may sit on the paragraph's own format, so that is looked at before the fragments.
        // The first match in reading order wins.
        if (block.charFormat().anchorNames().contains(name))
            return block.position();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().anchorNames().contains(name))
                return f.position();
        }
    }
    return -1;
}

void follow(QTextBrowser *b, const QString &href)
{
    const QUrl url(href);
    // "page.html" and "#topic" are relative and stay in the browser, as do file and qrc addresses;
    // an https address is external. An external link does nothing when the browser is not set to
    // open such links.
    const bool external = !url.isRelative() && url.scheme() != u"file" && url.scheme() != u"qrc";
    if (external) {
        if (b->openExternalLinks())
            QDesktopServices::openUrl(url);
        return;
    }
    const QUrl target = b->source().resolved(url);
    // Going from "a.html" to "a.html#topic" stays in the same file, so the type it was loaded with
    // is kept; for another file the browser works the type out itself.
    const bool sameFile = target.adjusted(QUrl::RemoveFragment) == b->source().adjusted(QUrl::RemoveFragment);
    b->setSource(target, sameFile ? b->sourceType() : QTextDocument::UnknownResource);
    // The reading point follows the link, so a screen reader goes on from the topic.
    int at = target.hasFragment() ? anchorPosition(b->document(), target.fragment()) : 0;
    // The named anchor does not exist: read on from the text at the top left of the view.
    if (at < 0)
        at = b->cursorForPosition(QPoint(1, 1)).position();
    // setTextCursor scrolls to make the cursor visible, which could undo the place setSource has
    // just scrolled to, so that place is put back.
    const int scrolled = b->verticalScrollBar()->value();
    b->setTextCursor(cursorAt(b, at));
    b->verticalScrollBar()->setValue(scrolled);
    b->setFocus(Qt::OtherFocusReason);
}

class LinkAccessible;

// The links of one browser and their accessible objects, kept in step with its text.
class LinkTable : public QObject
{
public:
    explicit LinkTable(QTextBrowser *browser);
    ~LinkTable() override { drop(); }

    // Asking for the count may rescan the document and delete link objects, so an index holds only
    // until the text next changes.
    int count() { refresh(); return int(m_links.size()); }
    QAccessibleInterface *at(int i);
    int indexOf(const QAccessibleInterface *iface);
    QTextBrowser *browser() const { return m_browser; }

private:
    void refresh();
    void drop();
    void cursorMoved();

    QTextBrowser *m_browser;
    std::vector<Link> m_links;
    // Runs parallel to m_links; 0 means that no accessible object has been made for that link yet.
    std::vector<QAccessible::Id> m_ids;
    bool m_dirty = true;
    QTimer m_reorder;
};

// One link as assistive technology sees it. It holds its own copy of the Link and a guarded
// pointer to the browser, so it can still be asked about after the browser is gone and then
// reports itself invalid.
class LinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    LinkAccessible(QTextBrowser *browser, Link link) : m_browser(browser), m_link(std::move(link)) {}

    bool isValid() const override { return !m_browser.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_browser ? m_browser->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_browser ? QAccessible::queryAccessibleInterface(m_browser.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return m_link.text;
        if (t == QAccessible::Value)
            return m_link.href;
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return m_browser ? linkRect(m_browser, m_link) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_browser)
            return s;
        s.focusable = true;
        s.linked = true;
        const QRect view = toGlobal(m_browser, m_browser->viewport()->rect());
        // A link scrolled out of view is offscreen but not invisible; it is invisible only when
        // the browser itself is hidden.
        if (!m_browser->isVisible() || !view.intersects(rect())) {
            s.offscreen = true;
            s.invisible = !m_browser->isVisible();
        }
        const QTextCursor c = m_browser->textCursor();
        // A link counts as focused when the selection covers it exactly, the same test cursorMoved
        // uses. For a link at 10..19, a selection of 10..18 does not count.
        s.focused = m_browser->hasFocus() && c.selectionStart() == m_link.start && c.selectionEnd() == m_link.end;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters: with two base classes the action part lies at its own address, which a
        // void pointer could not correct later.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &action) override
    {
        if (!m_browser)
            return;
        if (action == pressAction()) {
            follow(m_browser, m_link.href);
        } else if (action == setFocusAction()) {
            // Selecting the whole link is what makes state report it as focused.
            QTextCursor c = cursorAt(m_browser, m_link.start);
            c.setPosition(m_link.end, QTextCursor::KeepAnchor);
            m_browser->setTextCursor(c);
            m_browser->setFocus(Qt::OtherFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    const Link &link() const { return m_link; }

private:
    QPointer<QTextBrowser> m_browser;
    Link m_link;
};

LinkTable::LinkTable(QTextBrowser *browser) : QObject(browser), m_browser(browser)
{
    // Changes come in bursts while a page loads; the reader hears of them once.
    m_reorder.setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop, and starting a running timer
    // again only restarts it, so a burst ends in one event. The dirty flag is set at once, so a
    // query in between already sees the new links.
    m_reorder.setInterval(0);
    connect(&m_reorder, &QTimer::timeout, this, [this] {
        QAccessibleEvent e(m_browser, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&e);
    });
    auto changed = [this] {
        m_dirty = true;
        if (QAccessible::isActive())
            m_reorder.start();
    };
    connect(browser->document(), &QTextDocument::contentsChanged, this, changed);
    connect(browser, &QTextBrowser::sourceChanged, this, changed);
    connect(browser, &QTextBrowser::cursorPositionChanged, this, &LinkTable::cursorMoved);
}

void LinkTable::refresh()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    std::vector<Link> now = linksOf(m_browser->document());
    if (now == m_links)
        return;   // the same links keep their objects
    // Positions are compared too: a word inserted before a link shifts it, so all objects are
    // replaced, not just that one.
    drop();
    m_links = std::move(now);
    m_ids.assign(m_links.size(), 0);
}

// Deletes the objects through Qt's registry, which owns them once registered. Both lists are
// emptied together, so that they stay the same length.
void LinkTable::drop()
{
    for (QAccessible::Id id : m_ids)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    m_ids.clear();
    m_links.clear();
}

QAccessibleInterface *LinkTable::at(int i)
{
    refresh();
    if (i < 0 || i >= int(m_links.size()))
        return nullptr;
    // Registering hands the object to Qt and yields the id under which drop later deletes it.
    if (!m_ids[i])
        m_ids[i] = QAccessible::registerAccessibleInterface(new LinkAccessible(m_browser, m_links[i]));
    return QAccessible::accessibleInterface(m_ids[i]);
}

int LinkTable::indexOf(const QAccessibleInterface *iface)
{
    if (!iface)
        return -1;
    // May delete the object behind iface, so from here on it is compared by address and not
    // dereferenced.
    refresh();
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] && QAccessible::accessibleInterface(m_ids[i]) == iface)
            return int(i);
    return -1;
}

// Tab onto a link selects it: tell the reader that link has the focus.
void LinkTable::cursorMoved()
{
    if (!QAccessible::isActive() || !m_browser->hasFocus())
        return;
    const QTextCursor c = m_browser->textCursor();
    if (!c.hasSelection())
        return;
    // The selection is from the present text, so the link positions must be brought up to date
    // before they are compared.
    refresh();
    for (size_t i = 0; i < m_links.size(); ++i) {
        if (m_links[i].start == c.selectionStart() && m_links[i].end == c.selectionEnd()) {
            if (QAccessibleInterface *link = at(int(i))) {
                QAccessibleEvent e(link, QAccessible::Focus);
                QAccessible::updateAccessibility(&e);
            }
            return;
        }
    }
}

// The browser as before (read-only text with its reading point and selection), with its
// links as its first children.
class LinkedTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    LinkedTextAccessible(QTextBrowser *browser, LinkTable *links)
        : QAccessibleWidget(browser, QAccessible::EditableText), m_links(links)
    {
    }

    QTextBrowser *browser() const { return static_cast<QTextBrowser *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = browser()->isReadOnly();
        s.editable = !s.readOnly;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return browser()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    // Links take the indexes from 0, the widget's own children follow. With 3 links, index 4 is
    // the widget's child 1, and indexOfChild adds the 3 back.
    int childCount() const override { return links() + QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        const int n = links();
        return index < n ? m_links->at(index) : QAccessibleWidget::child(index - n);
    }
    int indexOfChild(const QAccessibleInterface *c) const override
    {
        const int link = m_links ? m_links->indexOf(c) : -1;
        if (link >= 0)
            return link;
        const int other = QAccessibleWidget::indexOfChild(c);
        return other < 0 ? -1 : other + links();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Tried in reading order, so where the full-width rectangle of a broken link overlaps
        // another, the earlier link is returned.
        for (int i = 0, n = links(); i < n; ++i) {
            QAccessibleInterface *link = m_links->at(i);
            if (link && link->rect().contains(x, y))
                return link;
        }
        return QAccessibleWidget::childAt(x, y);
    }

    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        const QTextCursor c = browser()->textCursor();
        if (index == 0 && c.hasSelection()) {
            *start = c.selectionStart();
            *end = c.selectionEnd();
        }
    }
    int selectionCount() const override { return browser()->textCursor().hasSelection() ? 1 : 0; }
    // A text cursor holds one selection, so adding one replaces what was selected.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index != 0)
            return;
        QTextCursor c = browser()->textCursor();
        c.clearSelection();
        browser()->setTextCursor(c);
    }
    void setSelection(int index, int start, int end) override
    {
        if (index != 0)
            return;
        QTextCursor c = cursorAt(browser(), start);
        c.setPosition(cursorAt(browser(), end).position(), QTextCursor::KeepAnchor);
        browser()->setTextCursor(c);
    }
    int cursorPosition() const override { return browser()->textCursor().position(); }
    void setCursorPosition(int position) override { browser()->setTextCursor(cursorAt(browser(), position)); }
    QString text(int start, int end) const override
    {
        QTextCursor c = cursorAt(browser(), start);
        c.setPosition(cursorAt(browser(), end).position(), QTextCursor::KeepAnchor);
        // Qt marks paragraph breaks in selected text with its own separator character; plain makes
        // them line feeds without shifting offsets.
        return plain(c.selectedText());
    }
    int characterCount() const override
    {
        // The end position leaves out the paragraph mark that closes each document: "ab", a break
        // and "cd" give 5, matching the offsets text accepts.
        QTextCursor c(browser()->document());
        c.movePosition(QTextCursor::End);
        return c.position();
    }
    QRect characterRect(int offset) const override
    {
        QTextCursor c = cursorAt(browser(), offset);
        QRect r = browser()->cursorRect(c);
        // The cursor's format is that of the character before it, so it must step over the
        // character before the font is read. At the end of the text nothing is selected and the
        // caret's own width stays.
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        const QString ch = c.selectedText();
        if (!ch.isEmpty())
            r.setWidth(QFontMetrics(c.charFormat().font()).horizontalAdvance(ch));
        return toGlobal(browser(), r);
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = browser()->viewport()->mapFromGlobal(point);
        // Without this check a point outside the view would give the nearest text position instead
        // of none.
        if (!browser()->viewport()->rect().contains(local))
            return -1;
        return browser()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int start, int end) override
    {
        const QRect r = browser()->cursorRect(cursorAt(browser(), start))
                            .united(browser()->cursorRect(cursorAt(browser(), end)));
        const QRect view = browser()->viewport()->rect();
        QScrollBar *bar = browser()->verticalScrollBar();
        // Scrolls only if part of the passage is above or below the view. With the bar at 200 and
        // the passage 350 below the view's top, the bar goes to 550 and the passage to the top.
        if (r.top() < view.top() || r.bottom() > view.bottom())
            bar->setValue(bar->value() + r.top() - view.top());
    }
    // Reports the entire text as one run without attributes, whatever the offset.
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    // Zero once the table is gone, which leaves just the widget's own children.
    int links() const { return m_links ? m_links->count() : 0; }

    QPointer<LinkTable> m_links;
};

QAccessibleInterface *linkedTextFactory(const QString &className, QObject *object)
{
    if (className != u"QTextBrowser" || !object)
        return nullptr;
    // LinkTable has no Q_OBJECT, so qobject_cast cannot find it. Returning null for a browser
    // without a table leaves it to Qt's usual accessible object.
    auto *links = dynamic_cast<LinkTable *>(object->property(LinkTableProperty).value<QObject *>());
    if (!links)
        return nullptr;
    return new LinkedTextAccessible(static_cast<QTextBrowser *>(object), links);
}

} // namespace

// Call it before anything asks for the browser's accessible object: Qt caches that object, so a
// table added later would go unused. A second call for the same browser changes nothing, and the
// table is the browser's child and dies with it.
void ExposeTextLinks(QTextBrowser *browser)
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(linkedTextFactory);
    }
    if (!browser || browser->property(LinkTableProperty).isValid())
        return;
    browser->setProperty(LinkTableProperty, QVariant::fromValue<QObject *>(new LinkTable(browser)));
}

} // namespace orvane
