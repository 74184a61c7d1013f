// What a note window marks in its text, and what it offers on it: addresses underlined,
// opened by Ctrl+click and by the pop-up menu's item, the text and its file untouched.
#include "tests/support/ProgramRun.h"
#include "notes/NoteHighlighter.h"
#include "notes/NotePopup.h"
#include "notes/NoteTextActions.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace orvane;

namespace {

struct Program : testing::ProgramRun
{
    explicit Program(const QString &text)
    {
        writeNote(1, text, QRect(40, 50, 420, 200));
        start();
        note(1)->show();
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

QTEST_MAIN(TestNoteText)
#include "test_notetext.moc"
