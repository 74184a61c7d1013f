// What a note window marks in its text, and what it offers on it: addresses underlined,
// opened by Ctrl+click and by the pop-up menu's item; misspelt words with the wavy
// underline, the dictionary's suggestions, Add to Dictionary and Ignore; the Setup item
// that turns spelling off for all notes. The text and its file stay untouched.
#include "tests/support/ProgramRun.h"
#include "notes/NoteHighlighter.h"
#include "notes/NotePopup.h"
#include "notes/NoteTextActions.h"
#include "notes/SpellChecker.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QDesktopServices>
#include <QMenu>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace orvane;

namespace {

struct Program : testing::ProgramRun
{
    explicit Program(const QString &text) : Program(QStringList{text}) {}
    explicit Program(const QStringList &texts)
    {
        for (int i = 0; i < texts.size(); ++i)
            writeNote(i + 1, texts[i], QRect(40 + 440 * i, 50, 420, 200));
        start();
        for (int i = 1; i <= texts.size(); ++i)
            note(i)->show();
    }
};

// Catches what the program hands to the desktop to open, for the schemes it is set for.
class Opened : public QObject
{
    Q_OBJECT
public:
    explicit Opened(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const QString &s : m_schemes)
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~Opened() override
    {
        for (const QString &s : m_schemes)
            QDesktopServices::unsetUrlHandler(s);
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }

private:
    QStringList m_schemes;
};

const QStringList AllSchemes{"http", "https", "mailto", "file", "javascript", "ftp"};

// The ranges of the line that show with an underline, as "start+length".
QStringList Underlined(const TfrmNote *n, int line)
{
    QStringList out;
    const QTextBlock block = n->txtNote->document()->findBlockByNumber(line);
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (r.format.fontUnderline() && r.format.underlineStyle() == QTextCharFormat::SingleUnderline)
            out << QStringLiteral("%1+%2").arg(r.start).arg(r.length);
    return out;
}

// The ranges of the line that show as misspelt, as "start+length".
QStringList Misspelt(const TfrmNote *n, int line)
{
    QStringList out;
    const QTextBlock block = n->txtNote->document()->findBlockByNumber(line);
    for (const QTextLayout::FormatRange &r : block.layout()->formats())
        if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            out << QStringLiteral("%1+%2").arg(r.start).arg(r.length);
    return out;
}

bool Checked(const TfrmNote *n)
{
    return !n->popText->highlighter()->spellingPending();
}

QStringList ShownSuggestions(const TfrmNote *n)
{
    QStringList out;
    for (const QAction *a : n->popText->popSuggestions)
        if (a->isVisible())
            out << a->data().toString();
    return out;
}

// The middle of the character at that position, in the memo's viewport.
QPoint PointAt(const TfrmNote *n, int position)
{
    QTextCursor c(n->txtNote->document());
    c.setPosition(position);
    const QRect r = n->txtNote->cursorRect(c);
    return QPoint(r.x() + 3, r.center().y());
}

// Opens the pop-up with the right mouse button over that position of the text.
void RightClickAt(TfrmNote *n, int position)
{
    const QPoint at = PointAt(n, position);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, n->txtNote->viewport()->mapToGlobal(at));
    QApplication::sendEvent(n->txtNote->viewport(), &menu);
    QTRY_VERIFY(n->popMain->isVisible());
}

} // namespace

class TestNoteText : public QObject
{
    Q_OBJECT
private slots:
    void addressesAreUnderlined();
    void ctrlClickOpens_data();
    void ctrlClickOpens();
    void popupOpensTheLinkItWasOpenedOn();
    void popupByKeyTakesTheCaret();
    void misspeltWordsAreMarked();
    void typingChecksTheLineAtOnce();
    void popupOffersSuggestions();
    void addToDictionaryAndIgnoreReachAllNotes();
    void setupItemTurnsItOffForAllNotes();
    void readersHearWhichWordsAreMisspelt();
    void marksAreNoChangeOfTheNote();

public:
    void setConfigDir(const QString &dir) { m_config = QDir(dir); }

private:
    QDir m_config;
};

void TestNoteText::addressesAreUnderlined()
{
    const QString text = QStringLiteral("Links\nsee www.example.org, and file:///etc/passwd\nmailto:a@b.org javascript:x()");
    Program p(text);
    TfrmNote *n = p.note(1);
    QCOMPARE(Underlined(n, 0), QStringList());
    QCOMPARE(Underlined(n, 1), QStringList{"4+15"});
    QCOMPARE(Underlined(n, 2), QStringList{"0+14"});
    // Typing an address underlines it as it is typed; the text and its file stay plain.
    QTextCursor c = n->txtNote->textCursor();
    c.movePosition(QTextCursor::End);
    n->txtNote->setTextCursor(c);
    QTest::keyClicks(n->txtNote, QStringLiteral(" https://x.org"));
    QCOMPARE(Underlined(n, 2), (QStringList{"0+14", "30+13"}));
    QCOMPARE(n->noteText(), text + QStringLiteral(" https://x.org"));
    QCOMPARE(n->txtNote->document()->toHtml().count(QStringLiteral("href")), 0);
}

void TestNoteText::ctrlClickOpens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("clickAt");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<QString>("opened");

    const QString line = QStringLiteral("go to https://example.org/a now");
    QTest::newRow("ctrl on the link") << line << 10 << Qt::KeyboardModifiers(Qt::ControlModifier)
                                      << "https://example.org/a";
    QTest::newRow("plain click") << line << 10 << Qt::KeyboardModifiers(Qt::NoModifier) << "";
    QTest::newRow("ctrl beside it") << line << 2 << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
    QTest::newRow("www") << "www.example.org" << 4 << Qt::KeyboardModifiers(Qt::ControlModifier)
                         << "http://www.example.org";
    QTest::newRow("mail") << "mailto:anna@example.org" << 9 << Qt::KeyboardModifiers(Qt::ControlModifier)
                          << "mailto:anna@example.org";
    QTest::newRow("file") << "file:///usr/bin/xterm" << 9 << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << 5 << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
    QTest::newRow("unknown scheme") << "ftp://example.org/x" << 8 << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
}

void TestNoteText::ctrlClickOpens()
{
    QFETCH(QString, text);
    QFETCH(int, clickAt);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(QString, opened);
    Program p(text);
    TfrmNote *n = p.note(1);
    QVERIFY(QTest::qWaitForWindowExposed(n));
    Opened catcher(AllSchemes);
    QTest::mouseClick(n->txtNote->viewport(), Qt::LeftButton, mods, PointAt(n, clickAt));
    QCOMPARE(catcher.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    // The click places the caret as any click does, and the text stays as it is.
    QCOMPARE(n->txtNote->textCursor().position(), clickAt);
    QVERIFY(!n->txtNote->textCursor().hasSelection());
    QCOMPARE(n->noteText(), text);
}

void TestNoteText::popupOpensTheLinkItWasOpenedOn()
{
    Program p(QStringLiteral("Links\nhttps://one.org and http://two.org/x"));
    TfrmNote *n = p.note(1);
    QVERIFY(QTest::qWaitForWindowExposed(n));
    Opened catcher(AllSchemes);
    QAction *item = n->popText->popOpenLink;
    QCOMPARE(item->text(), QStringLiteral("&Open Link"));

    RightClickAt(n, 6 + 25);
    QVERIFY(item->isVisible());
    QCOMPARE(n->popMain->actions().first(), item);
    item->trigger();
    n->popMain->hide();
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl(QStringLiteral("http://two.org/x"))});

    // On the word between them, or on the first line, there is nothing to open.
    for (int at : {6 + 17, 2}) {
        RightClickAt(n, at);
        QVERIFY2(!item->isVisible(), qPrintable(QString::number(at)));
        n->popMain->hide();
    }
    // Nor around the memo: the window's own menu area.
    QContextMenuEvent around(QContextMenuEvent::Mouse, QPoint(2, 2), n->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(n, &around);
    QTRY_VERIFY(n->popMain->isVisible());
    QVERIFY(!item->isVisible());
    n->popMain->hide();
    QCOMPARE(catcher.urls.size(), 1);
}

void TestNoteText::popupByKeyTakesTheCaret()
{
    Program p(QStringLiteral("https://one.org"));
    TfrmNote *n = p.note(1);
    QVERIFY(QTest::qWaitForWindowExposed(n));
    QTextCursor c = n->txtNote->textCursor();
    c.movePosition(QTextCursor::End);   // just after the address
    n->txtNote->setTextCursor(c);
    QTest::keyClick(n->txtNote, Qt::Key_Escape);
    QTRY_VERIFY(n->popMain->isVisible());
    QVERIFY(n->popText->popOpenLink->isVisible());
    n->popMain->hide();
}

void TestNoteText::misspeltWordsAreMarked()
{
    const QString text = QStringLiteral("Shopping\nbuy recieve milk http://exmaple.org\nNASA tomorow");
    Program p(text);
    TfrmNote *n = p.note(1);
    QTRY_VERIFY(Checked(n));
    QCOMPARE(Misspelt(n, 0), QStringList());
    // The address is a link, not words to spell.
    QCOMPARE(Misspelt(n, 1), QStringList{"4+7"});
    QCOMPARE(Misspelt(n, 2), QStringList{"5+7"});
    QCOMPARE(n->noteText(), text);
    p.main->close();
    QVERIFY(p.file(1).startsWith(text.toUtf8().replace("\n", "\r\n") + "\r\n\r\n{*"));
}

void TestNoteText::typingChecksTheLineAtOnce()
{
    Program p(QStringLiteral("Title\nsome words"));
    TfrmNote *n = p.note(1);
    QTRY_VERIFY(Checked(n));
    QTextCursor c = n->txtNote->textCursor();
    c.movePosition(QTextCursor::End);
    n->txtNote->setTextCursor(c);
    // No event loop in between: the keys themselves mark the line, the word being typed
    // once the caret leaves it.
    QTest::keyClicks(n->txtNote, QStringLiteral(" wrnog"));
    QCOMPARE(Misspelt(n, 1), QStringList());
    QTest::keyClick(n->txtNote, Qt::Key_Space);
    QCOMPARE(Misspelt(n, 1), QStringList{"11+5"});
    QTest::keyClicks(n->txtNote, QStringLiteral("tezt"));
    QCOMPARE(Misspelt(n, 1), QStringList{"11+5"});
    QTest::keyClick(n->txtNote, Qt::Key_Home);
    QCOMPARE(Misspelt(n, 1), (QStringList{"11+5", "17+4"}));
    // Mended, the mark goes as the caret leaves the word.
    QTest::keyClick(n->txtNote, Qt::Key_End);
    QTest::keyClick(n->txtNote, Qt::Key_Backspace);
    QTest::keyClick(n->txtNote, Qt::Key_Backspace);
    QTest::keyClicks(n->txtNote, QStringLiteral("st"));
    QTest::keyClick(n->txtNote, Qt::Key_Home);
    QCOMPARE(Misspelt(n, 1), QStringList{"11+5"});
    QCOMPARE(n->noteText(), QStringLiteral("Title\nsome words wrnog test"));
}

void TestNoteText::popupOffersSuggestions()
{
    Program p(QStringLiteral("Note\nwe recieve mail at www.example.org"));
    TfrmNote *n = p.note(1);
    QVERIFY(QTest::qWaitForWindowExposed(n));
    QTRY_VERIFY(Checked(n));
    NoteTextActions *t = n->popText;
    QCOMPARE(t->popAddToDictionary->text(), QStringLiteral("&Add to Dictionary"));
    QCOMPARE(t->popIgnore->text(), QStringLiteral("&Ignore"));

    RightClickAt(n, 5 + 5);
    const QStringList offered = ShownSuggestions(n);
    QVERIFY2(offered.contains(QStringLiteral("receive")), qPrintable(offered.join(u',')));
    QVERIFY(offered.size() <= 5);
    QCOMPARE(offered, SpellChecker::forUser().suggestions(QStringLiteral("recieve")));
    QVERIFY(t->popAddToDictionary->isVisible() && t->popIgnore->isVisible());
    QVERIFY(!t->popOpenLink->isVisible());
    // The items stand first, before the note's commands.
    QCOMPARE(n->popMain->actions().indexOf(t->popSuggestions[0]), 1);
    const int chosen = int(offered.indexOf(QStringLiteral("receive")));
    t->popSuggestions[chosen]->trigger();
    n->popMain->hide();
    QCOMPARE(n->noteText(), QStringLiteral("Note\nwe receive mail at www.example.org"));
    QTRY_COMPARE(Misspelt(n, 1), QStringList());

    // A word spelt right, or an address, offers none of them.
    for (int at : {5 + 1, 5 + 25}) {
        RightClickAt(n, at);
        QVERIFY(ShownSuggestions(n).isEmpty());
        QVERIFY(!t->popAddToDictionary->isVisible() && !t->popIgnore->isVisible());
        n->popMain->hide();
    }
    RightClickAt(n, 5 + 25);
    QVERIFY(t->popOpenLink->isVisible());
    n->popMain->hide();
}

void TestNoteText::addToDictionaryAndIgnoreReachAllNotes()
{
    Program p(QStringList{"Orvanixa here\nand Qwzxyt", "again Orvanixa\nQwzxyt too"});
    TfrmNote *a = p.note(1);
    TfrmNote *b = p.note(2);
    QVERIFY(QTest::qWaitForWindowExposed(a));
    QTRY_VERIFY(Checked(a) && Checked(b));
    QCOMPARE(Misspelt(a, 0), QStringList{"0+8"});
    QCOMPARE(Misspelt(b, 0), QStringList{"6+8"});

    RightClickAt(a, 2);
    a->popText->popAddToDictionary->trigger();
    a->popMain->hide();
    QTRY_COMPARE(Misspelt(b, 0), QStringList());
    QCOMPARE(Misspelt(a, 0), QStringList());
    // Into the personal word list every program shares; here the test's private one.
    QFile list(m_config.filePath(SpellChecker::forUser().language() + QStringLiteral(".dic")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QVERIFY(list.readAll().split('\n').contains("Orvanixa"));

    RightClickAt(b, 16);
    b->popText->popIgnore->trigger();
    b->popMain->hide();
    QTRY_COMPARE(Misspelt(a, 1), QStringList());
    QCOMPARE(Misspelt(b, 1), QStringList());
    list.seek(0);
    QVERIFY(!list.readAll().contains("Qwzxyt"));
}

void TestNoteText::setupItemTurnsItOffForAllNotes()
{
    Program p(QStringList{"Frist note", "Secnod note"});
    QTRY_VERIFY(Checked(p.note(1)) && Checked(p.note(2)));
    QCOMPARE(Misspelt(p.note(2), 0), QStringList{"0+6"});
    auto *item = p.main->findChild<QAction *>(QStringLiteral("mnuSpelling"));
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Check &Spelling"));
    emit p.main->findChild<QMenu *>(QStringLiteral("mnuSetup"))->aboutToShow();
    QVERIFY(item->isEnabled() && item->isChecked());

    item->trigger();
    QVERIFY(!item->isChecked());
    for (int i : {1, 2})
        QCOMPARE(Misspelt(p.note(i), 0), QStringList());
    // Off stays off: new text is not checked, and the choice outlives the run.
    QTest::keyClicks(p.note(1)->txtNote, QStringLiteral("Wrnog "));
    QTest::qWait(0);
    QCOMPARE(Misspelt(p.note(1), 0), QStringList());
    p.main->close();
    QVERIFY(p.file(QStringLiteral("JotPad.INI")).endsWith("TRUE\r\nFALSE\r\n"));

    // The next run, with that settings file.
    testing::ProgramRun next;
    next.writeNote(1, QStringLiteral("Wrnog Frist"));
    QFile ini(next.path() + QStringLiteral("JotPad.INI"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(p.file(QStringLiteral("JotPad.INI")));
    ini.close();
    QVERIFY(next.start());
    next.note(1)->show();
    QCoreApplication::processEvents();
    QCOMPARE(Misspelt(next.note(1), 0), QStringList());
    item = next.main->findChild<QAction *>(QStringLiteral("mnuSpelling"));
    emit next.main->findChild<QMenu *>(QStringLiteral("mnuSetup"))->aboutToShow();
    QVERIFY(!item->isChecked());
    item->trigger();
    QTRY_COMPARE(Misspelt(next.note(1), 0), (QStringList{"0+5", "6+5"}));
    next.main->close();
    QCOMPARE(next.file(QStringLiteral("JotPad.INI")).count("\r\n"), 16);
}

void TestNoteText::readersHearWhichWordsAreMisspelt()
{
    const QString text = QStringLiteral("Title\nmy speling is bad");
    Program p(text);
    TfrmNote *n = p.note(1);
    QTRY_VERIFY(Checked(n));
    QAccessibleInterface *memo = QAccessible::queryAccessibleInterface(n->txtNote);
    QVERIFY(memo && memo->textInterface());
    // Read as before: an editable text with the note's text.
    QCOMPARE(memo->role(), QAccessible::EditableText);
    QCOMPARE(memo->text(QAccessible::Value), text);
    QAccessibleTextInterface *t = memo->textInterface();
    QCOMPARE(t->characterCount(), int(text.size()));

    struct Run { int at, start, end; bool misspelt; };
    // "speling" is 9..16; runs stop at its ends and at the line's start (-1: the
    // toolkit's own end of the run).
    for (const Run &r : {Run{10, 9, 16, true}, Run{15, 9, 16, true}, Run{7, 6, 9, false},
                         Run{16, 16, -1, false}, Run{2, 0, -1, false}}) {
        int start = -1, end = -1;
        const QString attrs = t->attributes(r.at, &start, &end);
        QCOMPARE(attrs.contains(QStringLiteral("invalid:spelling")), r.misspelt);
        QCOMPARE(start, r.start);
        if (r.end >= 0)
            QCOMPARE(end, r.end);
        QVERIFY(end > r.at);
    }
    // With spelling off nothing is invalid.
    SpellChecker::forUser().setWanted(false);
    int start = -1, end = -1;
    QVERIFY(!t->attributes(10, &start, &end).contains(QStringLiteral("invalid")));
    SpellChecker::forUser().setWanted(true);
}

void TestNoteText::marksAreNoChangeOfTheNote()
{
    // Marks come and go in all notes, typed in or not: none of that is a change of a
    // note, for its update stamp, its caption, the list or the recovery journal.
    Program p(QStringList{"Frist note at www.example.org", "Lsat one"});
    TfrmNote *a = p.note(1);
    TfrmNote *b = p.note(2);
    QSignalSpy changed(&p.state->notes, &NoteBook::changed);
    QSignalSpy captionA(a, &TfrmNote::captionChanged);
    const quint64 textChangesA = a->textChanges();
    const quint64 textChangesB = b->textChanges();
    QTRY_VERIFY(Checked(a) && Checked(b));
    QCOMPARE(Misspelt(b, 0), QStringList{"0+4"});
    RightClickAt(b, 1);
    b->popText->popIgnore->trigger();
    b->popMain->hide();
    auto *item = p.main->findChild<QAction *>(QStringLiteral("mnuSpelling"));
    item->trigger();
    item->trigger();
    QTRY_VERIFY(Checked(a) && Checked(b));
    QCOMPARE(Misspelt(a, 0), QStringList{"0+5"});
    QCOMPARE(a->textChanges(), textChangesA);
    QCOMPARE(b->textChanges(), textChangesB);
    QCOMPARE(changed.size() + captionA.size(), 0);
    QCOMPARE(p.state->notes.slot(1).updated, *DateTime::encode(1997, 3, 7, 14, 5));
    QCOMPARE(p.state->notes.slot(2).updated, *DateTime::encode(1997, 3, 7, 14, 5));
}

int main(int argc, char **argv)
{
    // English spelling whatever the desktop running the tests speaks, and private
    // personal word lists (enchant's, and aspell's in the home folder): the real user's
    // are never touched.
    qputenv("LANGUAGE", "en_US");
    qputenv("LC_ALL", "en_US.UTF-8");
    QTemporaryDir config;
    qputenv("ENCHANT_CONFIG_DIR", QFile::encodeName(config.path()));
    qputenv("HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    TestNoteText test;
    test.setConfigDir(config.path());
    return QTest::qExec(&test, argc, argv);
}
#include "test_notetext.moc"
