/*
 * Supplies the link and spelling items for a memo's context menu, and opens links on Ctrl+click.
 * The event filter notes where the mouse asked for a menu; prepare() turns that place, or the
 * caret, into a link or a misspelt word and sets up the items to match. It has to run before each
 * showing of the menu, since the items start hidden and act on the word, position and data it
 * stored last.
 */
#include "notes/NoteTextActions.h"

#include "notes/Note.h"
#include "notes/NoteHighlighter.h"
#include "notes/NoteTextAccessible.h"

#include <QApplication>
#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace orvane {

// Being a child of the memo, this object is destroyed with it and can be found from it by the
// accessibility code.
NoteTextActions::NoteTextActions(QPlainTextEdit *memo)
    : QObject(memo), m_memo(memo), m_highlighter(new NoteHighlighter(memo, SpellChecker::forUser()))
{
    ExposeSpellingToReaders();
    popOpenLink = addItem("popOpenLink", tr("&Open Link"));
    connect(popOpenLink, &QAction::triggered, this, &NoteTextActions::openLink);
    // The five suggestion items are made once and reused. Each reads its data only when triggered,
    // so it inserts whatever prepare() stored last.
    for (int i = 1; i <= 5; ++i) {
        QAction *a = addItem(QStringLiteral("popSuggestion%1").arg(i).toLatin1().constData(), QString());
        connect(a, &QAction::triggered, this, [this, a] { replaceWord(a->data().toString()); });
        popSuggestions.append(a);
    }
    popAddToDictionary = addItem("popAddToDictionary", tr("&Add to Dictionary"));
    connect(popAddToDictionary, &QAction::triggered, this, [this] {
        if (!m_word.isEmpty())
            m_highlighter->spelling().addToDictionary(m_word);
        m_highlighter->checkAllNow();   // this note at once, the others when idle
    });
    popIgnore = addItem("popIgnore", tr("&Ignore"));
    connect(popIgnore, &QAction::triggered, this, [this] {
        if (!m_word.isEmpty())
            m_highlighter->spelling().ignore(m_word);
        m_highlighter->checkAllNow();
    });
    m_separator = new QAction(this);
    m_separator->setSeparator(true);
    m_separator->setVisible(false);
    m_items.append(m_separator);
    // Mouse and menu events over the text arrive at the viewport, not at the memo itself. The
    // parent is watched too, for menus asked for around the memo.
    m_viewport = memo->viewport();
    m_viewport->installEventFilter(this);
    if (memo->parentWidget())
        memo->parentWidget()->installEventFilter(this);
}

QAction *NoteTextActions::addItem(const char *name, const QString &caption)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setVisible(false);
    m_items.append(a);
    return a;
}

// The aim is a text position, or -1 for a mouse click on no text. A stored -2 means that no mouse
// click is waiting, as with the menu key, and the caret is used. The stored aim serves one menu
// only, hence the reset to -2.
void NoteTextActions::prepare()
{
    m_aim = m_mouseAim != -2 ? m_mouseAim : m_memo->textCursor().position();
    m_mouseAim = -2;
    std::optional<NoteLink> link;
    if (m_aim >= 0) {
        link = m_highlighter->linkAt(m_aim);
        // The caret just after an address is on it too.
        if (!link && m_aim > 0)
            link = m_highlighter->linkAt(m_aim - 1);
    }
    popOpenLink->setVisible(link.has_value());
    if (link)
        popOpenLink->setData(link->url);

    // Cleared first, so that a word from an earlier menu can't be replaced or added to the
    // dictionary by this one. A link takes precedence: no spelling items are offered on it.
    m_wordStart = -1;
    m_word.clear();
    if (m_aim >= 0 && !link && m_highlighter->spelling().isOn()) {
        if (auto word = m_highlighter->wordAt(m_aim)) {
            if (m_highlighter->misspeltAt(word->first)) {
                m_wordStart = word->first;
                m_word = word->second;
            }
        }
    }
    const QStringList offered = m_word.isEmpty() ? QStringList()
                                                 : m_highlighter->spelling().suggestions(m_word, int(popSuggestions.size()));
    // With three suggestions the first three items show and the other two hide. The data keeps the
    // plain word: "R&D" is captioned "R&&D" but inserted as "R&D".
    for (int i = 0; i < popSuggestions.size(); ++i) {
        QAction *a = popSuggestions[i];
        a->setVisible(i < offered.size());
        if (i < offered.size()) {
            // An & in a suggestion is a character, not an accelerator.
            a->setText(QString(offered[i]).replace(u'&', QStringLiteral("&&")));
            a->setData(offered[i]);
        }
    }
    popAddToDictionary->setVisible(!m_word.isEmpty());
    popIgnore->setVisible(!m_word.isEmpty());
    // The separator is left out of the test, or its own earlier visibility would keep it shown
    // with no item beside it.
    bool any = false;
    for (QAction *a : std::as_const(m_items))
        any = any || (a != m_separator && a->isVisible());
    m_separator->setVisible(any);
}

void NoteTextActions::openLink()
{
    const QUrl url = popOpenLink->data().toUrl();
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

// Nothing is edited until both checks below have passed; up to then the cursor only selects.
void NoteTextActions::replaceWord(const QString &with)
{
    QTextCursor c(m_memo->document());
    c.setPosition(m_wordStart);
    c.setPosition(m_wordStart + int(m_word.size()), QTextCursor::KeepAnchor);
    // The word is still where the menu found it, and the note has room for the longer one.
    if (m_wordStart < 0 || c.selectedText() != m_word)
        return;
    // characterCount() includes the final paragraph separator, hence the - 1. In a note of 100
    // characters, replacing 4 by 6 gives 102; a result of exactly NoteTextLimit is still accepted.
    if (m_memo->document()->characterCount() - 1 - m_word.size() + with.size() > NoteTextLimit) {
        QApplication::beep();
        return;
    }
    // Inserting replaces the selected word, and the caret then moves to the end of the new one.
    c.insertText(with);
    m_memo->setTextCursor(c);
}

// Only observes: the events still reach the memo, which places the caret and selects as usual.
bool NoteTextActions::eventFilter(QObject *watched, QEvent *event)
{
    // Compared with the viewport kept at the start: the window's events reach here while it
    // takes the memo down, when the memo can no longer be asked for its viewport.
    if (watched == m_viewport) {
        switch (event->type()) {
        case QEvent::ContextMenu: {
            auto *e = static_cast<QContextMenuEvent *>(event);
            // A menu opened from the keyboard leaves the aim alone, so that prepare() uses the
            // caret.
            if (e->reason() == QContextMenuEvent::Mouse) {
                const QTextCursor c = m_memo->cursorForPosition(e->pos());
                // Beside the end of a short line is not on its last word.
                const QRect r = m_memo->cursorRect(c);
                // Allows 8 pixels past the caret's edge: with the edge at 200, x = 208 still
                // counts as on the text and 209 gives -1.
                m_mouseAim = e->pos().x() > r.right() + 8 ? -1 : c.position();
            }
            break;
        }
        // Remembers the start of the link under a Ctrl+left press; each new press drops the one
        // before.
        case QEvent::MouseButtonPress: {
            auto *e = static_cast<QMouseEvent *>(event);
            m_pressedLink = -1;
            if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier)) {
                if (auto link = m_highlighter->linkAt(m_memo->cursorForPosition(e->position().toPoint()).position()))
                    m_pressedLink = link->start;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->button() != Qt::LeftButton || m_pressedLink < 0)
                break;
            const int pressed = std::exchange(m_pressedLink, -1);
            if (!(e->modifiers() & Qt::ControlModifier) || m_memo->textCursor().hasSelection())
                break;   // a drag selects, as it always did
            // Opens only when press and release are on the same link: pressed on the one starting
            // at 40 and released on one starting at 90, nothing happens.
            const auto link = m_highlighter->linkAt(m_memo->cursorForPosition(e->position().toPoint()).position());
            if (link && link->start == pressed)
                QDesktopServices::openUrl(link->url);
            break;
        }
        default:
            break;
        }
    } else if (event->type() == QEvent::ContextMenu) {
        m_mouseAim = -1;   // the window around the memo: no word of it
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvane
