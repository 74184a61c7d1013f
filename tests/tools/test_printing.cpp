#include "shared/Settings.h"
#include "platform/Prompter.h"
#include "tools/FontChoice.h"
#include "tools/Printing.h"
#include "tests/support/Files.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTest>
#include <QXmlStreamReader>

using namespace orvane;
using namespace orvane::testing;

namespace {

// A program that is missing, exits with an error or runs past 30 seconds gives a marker text
// instead of an empty string. pagesOf then sees one page holding that marker, so a failed check
// that prints the text names the program.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page, as pdftotext reads it back.
QStringList pagesOf(const QString &pdf)
{
    // pdftotext ends each page with a form feed, so three pages split into four parts; the blank
    // last part is dropped to keep the count equal to the number of pages.
    QStringList pages = run("pdftotext", {"-layout", pdf, "-"}).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Positions are in points from the top left corner of the page, with y growing downwards.
struct Word
{
    QString text;
    double xMin, yMin, xMax;
};

// Words of successive pages follow each other in one list with nothing to mark the page, so
// positions are best compared within single-page files.
QList<Word> wordsOf(const QString &pdf)
{
    QList<Word> words;
    QXmlStreamReader xml(run("pdftotext", {"-bbox", pdf, "-"}));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"word") {
            // The positions are taken from the start tag first, because readElementText moves the
            // reader on to the closing tag.
            const auto a = xml.attributes();
            const double xMin = a.value("xMin").toDouble();
            const double yMin = a.value("yMin").toDouble();
            const double xMax = a.value("xMax").toDouble();
            words.append({xml.readElementText(), xMin, yMin, xMax});
        }
    }
    return words;
}

// Returns the first word that matches exactly, punctuation included, so a footer label has to be
// asked for with its colon. A word that is absent comes back with empty text and -1 for its
// positions.
Word find(const QList<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.text == text)
            return w;
    return {QString(), -1, -1, -1};
}

// Line numbers "Lnnn" found on a page, in order.
QList<int> lineNumbers(const QString &page)
{
    QList<int> n;
    static const QRegularExpression re("L(\\d{3})");
    for (auto it = re.globalMatch(page); it.hasNext();)
        n.append(it.next().captured(1).toInt());
    return n;
}

// Both ends are included: range(2, 4) is 2, 3, 4. A start above the end gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r.append(i);
    return r;
}

// Fixes the body font, so that line heights measured by a test are those of the printed text. The
// flag decides whether a footer is printed.
SettingsRecord settingsWith(bool dateTime)
{
    SettingsRecord s;
    s.fontName = "DejaVu Sans";
    s.fontSize = 12;
    s.bold = false;
    s.dateTime = dateTime;
    return s;
}

// Differs from the body font in size and weight. It is sized in pixels on purpose for the footer
// test, which has to turn that into points before measuring on the printer.
QFont windowFont()
{
    QFont f("DejaVu Sans");
    f.setPixelSize(15);
    f.setBold(true);
    return f;
}

// A fixed paper size keeps page breaks from depending on the default paper of the machine that
// runs the tests.
void pdfPrinter(QPrinter &printer, const QString &file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

} // namespace

// The slots run in the order they are declared, on one object, so m_dir and what earlier tests
// left in it are shared. File names are reused between the rows of a test. The order matters for
// the PDF proposals: noPrinterOffersPdf expects its file directly in the home folder, and
// pdfThroughTheRealDialog later creates a Documents folder there.
class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void linesPerPage();
    void lineEndingAtPageHeightStays_data();
    void lineEndingAtPageHeightStays();
    void footer_data();
    void footer();
    void emptyLinesAdvanceThePen();
    void command_data();
    void command();
    void cancelledDialogSaysNothing();
    void noPrinterOffersPdf_data();
    void noPrinterOffersPdf();
    void pdfThroughTheRealDialog();
    void pdfFileNotWritten();
    void proposedPdfPath_data();
    void proposedPdfPath();
    void dialogOffersNoPageRange_data();
    void dialogOffersNoPageRange();
    void focusReturnsToTheNote();

private:
    // Builds a path inside the temporary folder; it creates nothing.
    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

// PDF files are proposed in a home of the test's own.
void TestPrinting::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath("home/.config"));
    // Set before the other slots run, so that the proposed folder is looked up here. The
    // configuration folder is redirected too, since on Linux the user's own settings there can
    // place Documents somewhere else.
    qputenv("HOME", QFile::encodeName(file("home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(file("home/.config")));
}

// Prints 150 numbered lines and compares the numbers found on each page with those calculated from
// the line height, so a line lost, repeated or moved at a page break shows up.
void TestPrinting::linesPerPage()
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines.append(QStringLiteral("L%1 text").arg(i, 3, 10, QLatin1Char('0')));
    const QString pdf = file("pages.pdf");
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, pdf);
    const SettingsRecord s = settingsWith(false);
    // Measured for the printer itself, because the height in device units depends on its
    // resolution.
    const int lh = PrintLineHeight(FontFromSettings(s), &printer);
    // Whole lines that fit once 100 units are taken off the page height. With a height of 1000 and
    // lines of 50, that is 900 / 50 = 18.
    const int perPage = (printer.height() - 100) / lh;
    // Makes sure that the text really runs over more than one page.
    QVERIFY(perPage > 10 && perPage < 150);
    QVERIFY(NotePrinter::printOn(printer, s, {lines.join('\n'), {}, windowFont(), {}, {}}, false));

    const QStringList pages = pagesOf(pdf);
    // Rounds up for a last page that is partly filled: at 40 lines a page, (150 + 39) / 40 gives
    // 4, and the last page holds 121 to 150.
    const int expectedPages = (150 + perPage - 1) / perPage;
    QCOMPARE(pages.size(), expectedPages);
    for (int p = 0; p < expectedPages; ++p)
        QCOMPARE(lineNumbers(pages[p]), range(p * perPage + 1, std::min(150, (p + 1) * perPage)));
    QCOMPARE(run("pdfinfo", {pdf}).contains(QRegularExpression("Title:\\s+Orvane Notes")), true);
}

// Four lines take two pages in both rows, but split differently: 3 + 1 when the third line ends
// exactly at the limit, and 2 + 2 when the page is one unit shorter.
void TestPrinting::lineEndingAtPageHeightStays_data()
{
    QTest::addColumn<int>("slack");
    QTest::addColumn<int>("onFirstPage");
    QTest::newRow("ends exactly at the page height") << 0 << 3;
    QTest::newRow("one unit short") << -1 << 2;
}

void TestPrinting::lineEndingAtPageHeightStays()
{
    QFETCH(int, slack);
    QFETCH(int, onFirstPage);
    const QString pdf = file("fit.pdf");
    QPdfWriter writer(pdf);
    // Has to come before the line height is measured, since the font's size in device units
    // follows the resolution.
    writer.setResolution(72);   // one device unit per point
    const QFont body = FontFromSettings(settingsWith(false));
    const int lh = PrintLineHeight(body, &writer);
    // Without margins the writer's height is the full page height, so the page can be sized to the
    // unit. The comparison below confirms that the size was taken over unchanged.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSize(400, 100 + 3 * lh + slack), QPageSize::Point));
    QCOMPARE(writer.height(), 100 + 3 * lh + slack);
    PrintLayout layout;
    layout.lines = {"L001", "L002", "L003", "L004"};
    layout.bodyFont = body;
    // The lines alone decide the page breaks; a footer would need space of its own.
    layout.footer = false;
    QPainter painter(&writer);
    const int pages = PaintNote(painter, writer, layout);
    // Completes the PDF file, which pdftotext could not read properly before that.
    painter.end();
    QCOMPARE(pages, 2);
    const QStringList text = pagesOf(pdf);
    QCOMPARE(text.size(), 2);
    QCOMPARE(lineNumbers(text[0]), range(1, onFirstPage));
    QCOMPARE(lineNumbers(text[1]), range(onFirstPage + 1, 4));
}

// The last row passes an alarm text with the flag cleared: the flag governs the whole footer,
// alarm included.
void TestPrinting::footer_data()
{
    QTest::addColumn<bool>("dateTime");
    QTest::addColumn<QString>("alarm");
    QTest::newRow("date/time with alarm") << true << "Alarm: 3/8/97 - 9:00am";
    QTest::newRow("date/time without alarm") << true << "";
    QTest::newRow("flag cleared") << false << "Alarm: 3/8/97 - 9:00am";
}

void TestPrinting::footer()
{
    QFETCH(bool, dateTime);
    QFETCH(QString, alarm);
    const QString pdf = file("footer.pdf");
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, pdf);
    const QString dt = "Upd.: 3/7/97 - 2:05pm";
    QVERIFY(NotePrinter::printOn(printer, settingsWith(dateTime),
                                 {"begin\nend", {}, windowFont(), dt, alarm}, false));
    const QStringList pages = pagesOf(pdf);
    QCOMPARE(pages.size(), 1);
    const QString text = pages[0];
    QCOMPARE(text.contains("Upd.:"), dateTime);
    QCOMPARE(text.contains("Alarm:"), dateTime && !alarm.isEmpty());
    QVERIFY(text.trimmed().startsWith("begin"));
    // With the flag cleared, the note's last word has to be the last text on the page, and there
    // is no footer to measure.
    if (!dateTime) {
        QVERIFY(text.trimmed().endsWith("end"));
        return;
    }
    QVERIFY(text.indexOf("Upd.:") > text.indexOf("end"));
    const QList<Word> words = wordsOf(pdf);
    // Converts printer units to the points that pdftotext reports: at 1200 dots per inch, one unit
    // is 0.06 points.
    const double unit = 72.0 / printer.resolution();
    const int lh = PrintLineHeight(FontFromSettings(settingsWith(true)), &printer);
    const Word upd = find(words, "Upd.:");
    const Word begin = find(words, "begin");
    // Footer top: two lines, then 25 to the rule and 25 more.
    QVERIFY(qAbs((upd.yMin - begin.yMin) - (2 * lh + 50) * unit) < 3);
    QVERIFY(qAbs(upd.xMin - begin.xMin) < 1.5);
    if (!alarm.isEmpty()) {
        QFont footerFont = windowFont();
        // A pixel size would shrink to almost nothing at printer resolution, so the footer is
        // expected in the point size the font has on screen: 15 pixels at 96 dots per inch are
        // 11.25 points. QFontInfo supplies it, since a font set in pixels reports -1 as its own
        // point size.
        footerFont.setPointSizeF(QFontInfo(footerFont).pointSizeF());
        const int advance = QFontMetrics(footerFont, &printer).horizontalAdvance(dt);
        const Word al = find(words, "Alarm:");
        // The alarm stands on the same line as the date, 35 units after the end of the date text.
        QVERIFY(qAbs(al.yMin - upd.yMin) < 1);
        QVERIFY2(qAbs(al.xMin - (upd.xMin + (advance + 35) * unit)) < 1.5,
                 qPrintable(QString::number(al.xMin - upd.xMin)));
    }
}

// Five lines, two of them empty, put "bottom" four line heights below "top". The tab before "next"
// must not cost it its own line.
void TestPrinting::emptyLinesAdvanceThePen()
{
    const QString pdf = file("empty.pdf");
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, pdf);
    const SettingsRecord s = settingsWith(false);
    QVERIFY(NotePrinter::printOn(printer, s, {"top\n\tnext\n\n\nbottom", {}, windowFont(), {}, {}}, false));
    const QList<Word> words = wordsOf(pdf);
    const double lh = PrintLineHeight(FontFromSettings(s), &printer) * 72.0 / printer.resolution();
    const Word top = find(words, "top");
    // The difference is negative because y grows downwards, so adding one line height should bring
    // it to about zero.
    QVERIFY(qAbs(top.yMin - find(words, "next").yMin + lh) < 0.5);
    QVERIFY(qAbs(find(words, "bottom").yMin - top.yMin - 4 * lh) < 0.5);
}

// The selection is offered whenever there is selected text, but it is printed only if the user
// picks it. The selected text here runs over a line break and stops inside a word, so "gam" is
// expected as it stands.
void TestPrinting::command_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("chooseSelection");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");

    QTest::newRow("no selection") << "" << false << false
                                  << QStringList{"alpha", "beta", "gamma"} << QStringList{};
    QTest::newRow("selection chosen") << "beta\ngam" << true << true
                                      << QStringList{"beta", "gam"} << QStringList{"alpha"};
    QTest::newRow("selection offered, all chosen") << "beta" << false << true
                                                   << QStringList{"alpha", "beta", "gamma"}
                                                   << QStringList{};
}

// Runs the whole command with a printer present. The dialog is replaced by a function that sends
// the output to a PDF file and sets the print range, as the user's choice would.
void TestPrinting::command()
{
    QFETCH(QString, selected);
    QFETCH(bool, chooseSelection);
    QFETCH(bool, offered);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);

    const QString pdf = file("command.pdf");
    ScriptedPrompter prompter;
    NotePrinter printer(prompter, nullptr);
    printer.setPrinterCheck([] { return true; });
    // Starts as the opposite of the expected value, so the comparison fails if the dialog function
    // is not called. The arrow cursor below serves the same purpose.
    bool wasOffered = !offered;
    Qt::CursorShape cursorDuringDialog = Qt::ArrowCursor;
    printer.setDialogRunner([&](QPrinter &p, bool selectionOffered) {
        wasOffered = selectionOffered;
        // Null when no override cursor is set, hence the test before asking for its shape.
        if (QGuiApplication::overrideCursor())
            cursorDuringDialog = QGuiApplication::overrideCursor()->shape();
        pdfPrinter(p, pdf);
        p.setPrintRange(chooseSelection ? QPrinter::Selection : QPrinter::AllPages);
        return true;
    });
    QVERIFY(printer.btnPrnClick(settingsWith(true),
                                {"alpha\nbeta\ngamma", selected, windowFont(), "Upd.: x", ""}));
    QCOMPARE(wasOffered, offered);
    QCOMPARE(cursorDuringDialog, Qt::WaitCursor);
    QVERIFY(!QGuiApplication::overrideCursor());
    const QString text = pagesOf(pdf).join(QString());
    for (const QString &w : printed)
        QVERIFY2(text.contains(w), qPrintable(w));
    for (const QString &w : notPrinted)
        QVERIFY2(!text.contains(w), qPrintable(w));
    // The footer is printed with a selection as well as with the whole note.
    QVERIFY(text.contains("Upd.: x"));
    QVERIFY(prompter.messages.isEmpty());
}

// A cancelled dialog prints nothing and says nothing.
void TestPrinting::cancelledDialogSaysNothing()
{
    ScriptedPrompter prompter;
    NotePrinter printer(prompter, nullptr);
    printer.setPrinterCheck([] { return true; });
    int dialogs = 0;
    printer.setDialogRunner([&](QPrinter &, bool) { ++dialogs; return false; });
    QVERIFY(!printer.btnPrnClick(settingsWith(true), {"a", {}, windowFont(), {}, {}}));
    // Shows that the command got as far as the dialog, so the false result comes from the
    // cancelling and not from an earlier exit.
    QCOMPARE(dialogs, 1);
    QVERIFY(prompter.messages.isEmpty());
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Where nothing is to be printed, the word lists stay empty; the test returns before it would read
// the file.
void TestPrinting::noPrinterOffersPdf_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("dialogAccepted");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("chooseSelection");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("notPrinted");
    const QStringList all{"alpha", "beta", "gamma", "Upd.: x"};
    QTest::newRow("declined") << false << false << "" << false << QStringList{} << QStringList{};
    QTest::newRow("dialog cancelled") << true << false << "" << false << QStringList{} << QStringList{};
    QTest::newRow("whole note") << true << true << "" << false << all << QStringList{};
    QTest::newRow("selection chosen") << true << true << "beta" << true
                                      << QStringList{"beta", "Upd.: x"} << QStringList{"alpha", "gamma"};
    QTest::newRow("selection offered, all chosen") << true << true << "beta" << false << all
                                                   << QStringList{};
}

// With no printer installed the command says so and offers a PDF file instead, through the
// print dialog with its rules: the selection when there is one, never a page range.
void TestPrinting::noPrinterOffersPdf()
{
    QFETCH(bool, yes);
    QFETCH(bool, dialogAccepted);
    QFETCH(QString, selected);
    QFETCH(bool, chooseSelection);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, notPrinted);
    const QString expected = file("home/alpha.pdf");
    // A file left by the previous row would change the proposed name to "alpha (2).pdf" and make
    // the check for a new file meaningless.
    QFile::remove(expected);

    ScriptedPrompter prompter;
    prompter.queueAnswer(yes ? MessageAnswer::Yes : MessageAnswer::No);
    NotePrinter printer(prompter, nullptr);
    printer.setPrinterCheck([] { return false; });
    int dialogs = 0;
    QString proposed;
    bool pdf = false;
    bool offered = false;
    // The printer is within the test's reach only during this call, so what the command set up on
    // it is copied out here. The output file name is left as proposed.
    printer.setDialogRunner([&](QPrinter &p, bool selectionOffered) {
        ++dialogs;
        pdf = p.outputFormat() == QPrinter::PdfFormat;
        proposed = p.outputFileName();
        offered = selectionOffered;
        p.setPrintRange(chooseSelection ? QPrinter::Selection : QPrinter::AllPages);
        return dialogAccepted;
    });
    const bool done = printer.btnPrnClick(settingsWith(true),
                                          {"alpha\nbeta\ngamma", selected, windowFont(), "Upd.: x", ""});
    QCOMPARE(done, dialogAccepted);
    // The offer is the one message in each row: neither a finished PDF nor a cancelled dialog is
    // reported.
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(prompter.messages[0].text.startsWith("No printer is installed."));
    QCOMPARE(prompter.messages[0].buttons, MessageButtons::YesNo);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(dialogs, yes ? 1 : 0);
    if (yes) {
        QVERIFY(pdf);
        QCOMPARE(proposed, expected);
        QCOMPARE(offered, !selected.isEmpty());
    }
    QCOMPARE(QFile::exists(expected), dialogAccepted);
    if (!dialogAccepted)
        return;
    const QString text = pagesOf(expected).join(QString());
    for (const QString &w : printed)
        QVERIFY2(text.contains(w), qPrintable(text));
    for (const QString &w : notPrinted)
        QVERIFY2(!text.contains(w), qPrintable(text));
}

// The real dialog, left as it opens: the PDF lands in the proposed file; a file that
// cannot be written is said so.
void TestPrinting::pdfThroughTheRealDialog()
{
    const QString documents = file("home/Documents");
    // Once this folder exists, the proposal moves from the home folder into it. It stays behind
    // after the test, which is why the tests that expect the home folder itself have to run
    // earlier.
    QVERIFY(QDir().mkpath(documents));
    const QString expected = documents + "/Shopping list.pdf";
    QFile::remove(expected);
    ScriptedPrompter prompter;
    prompter.queueAnswer(MessageAnswer::Yes);
    NotePrinter printer(prompter, nullptr);
    printer.setPrinterCheck([] { return false; });
    QString shownFile;
    QObject during;   // no dialog of a later test is answered from here
    // Queued before the command starts and run by the dialog's event loop. The lambda uses local
    // variables by reference, so the timer is tied to a local object and is dropped if the test
    // ends first.
    QTimer::singleShot(0, &during, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The name belongs to a widget inside Qt's own dialog. If it is not found or not visible,
        // shownFile stays empty and the comparison below fails.
        if (auto *edit = dialog->findChild<QLineEdit *>("filename"); edit && edit->isVisible())
            shownFile = edit->text();
        dialog->accept();
    });
    QVERIFY(printer.btnPrnClick(settingsWith(true),
                                {"Shopping list\nmilk\nbread", {}, windowFont(), "Upd.: y", ""}));
    QCOMPARE(shownFile, expected);
    const QString text = pagesOf(expected).join(QString());
    for (const char *w : {"Shopping list", "milk", "bread", "Upd.: y"})
        QVERIFY2(text.contains(w), qPrintable(text));
    QCOMPARE(prompter.messages.size(), 1);
    // Removing the file also confirms that it was created under this very name.
    QVERIFY(QDir(documents).remove("Shopping list.pdf"));
}

// A file the dialog let through but that cannot be made (its folder is a file) is said so,
// with its name.
void TestPrinting::pdfFileNotWritten()
{
    // A path below a plain file cannot be created whatever the user's rights, so this fails even
    // for root, unlike a write-protected folder.
    const QString plain = file("plain");
    QVERIFY(WriteFile(plain, {}));
    const QString target = plain + "/note.pdf";
    ScriptedPrompter prompter;
    prompter.queueAnswer(MessageAnswer::Yes);
    NotePrinter printer(prompter, nullptr);
    printer.setPrinterCheck([] { return false; });
    // Puts the unusable name in place of the proposed one, as a user typing in the dialog could.
    printer.setDialogRunner([&](QPrinter &p, bool) {
        p.setOutputFileName(target);
        return true;
    });
    QVERIFY(!printer.btnPrnClick(settingsWith(true), {"alpha", {}, windowFont(), {}, {}}));
    // The first message is the offer of a PDF file, the second the error.
    QCOMPARE(prompter.messages.size(), 2);
    QCOMPARE(prompter.messages[1].kind, MessageKind::Error);
    QCOMPARE(prompter.messages[1].text, QStringLiteral("The note could not be written to %1.").arg(target));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestPrinting::proposedPdfPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::newRow("first line") << "Groceries\nmilk" << QStringList{} << "Groceries.pdf";
    QTest::newRow("first line with text") << "\n  \n  Call Bob  \nabout the car" << QStringList{}
                                          << "Call Bob.pdf";
    QTest::newRow("cut to 30 characters") << QString(40, u'x') << QStringList{} << QString(30, u'x') + ".pdf";
    // Each reserved character counts as a space and runs of spaces become one, so the colon and
    // the space after it leave a single gap.
    QTest::newRow("separators and reserved characters") << "a/b: c?\t\"d\" <e>|f*\\g"
                                                        << QStringList{} << "a b c d e f g.pdf";
    QTest::newRow("no leading dot") << "..profile" << QStringList{} << "profile.pdf";
    // The second line is just a separator and leaves no text either, so the fallback name is used.
    QTest::newRow("nothing to name it by") << " \n/\n" << QStringList{} << "Orvane Notes.pdf";
    // Numbering starts at 2 and goes up to the first free name.
    QTest::newRow("no file overwritten") << "Groceries" << QStringList{"Groceries.pdf", "Groceries (2).pdf"}
                                         << "Groceries (3).pdf";
}

void TestPrinting::proposedPdfPath()
{
    QFETCH(QString, text);
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    // A new folder for each row, so files made for one row cannot change the number proposed in
    // another.
    QTemporaryDir dir;
    for (const QString &e : existing)
        QVERIFY(WriteFile(dir.filePath(e), {}));
    QCOMPARE(ProposedPdfPath(dir.path(), text), dir.filePath(name));
}

void TestPrinting::dialogOffersNoPageRange_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("toFile");
    QTest::newRow("no selected text") << false << false;
    QTest::newRow("selected text") << true << false;
    QTest::newRow("PDF file, no selected text") << false << true;
    QTest::newRow("PDF file, selected text") << true << true;
}

// What the user can pick in the dialog's range group: all pages, and the selection when
// the note has selected text; never a page range, neither from-to nor a list of pages.
void TestPrinting::dialogOffersNoPageRange()
{
    QFETCH(bool, selection);
    QFETCH(bool, toFile);
    ScriptedPrompter prompter;
    QWidget parent;
    NotePrinter printer(prompter, &parent);
    QPrinter device(QPrinter::HighResolution);
    const QString pdf = file("dialog.pdf");
    if (toFile) {
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setOutputFileName(pdf);
    } else {
        // The native format stands for a real printer, for which the dialog should show no file
        // name.
        device.setOutputFormat(QPrinter::NativeFormat);
    }
    QStringList offered;
    QStringList ranges;
    QString fileShown = "none";
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        // A failure here leaves just the lambda. The flag set after it tells the test itself that
        // the dialog was found.
        QVERIFY(dialog);
        seen = true;
        // Printing to a file is there exactly when the printer is set up for one.
        auto *edit = dialog->findChild<QLineEdit *>("filename");
        if (edit && edit->isVisibleTo(dialog) && edit->isEnabled())
            fileShown = edit->text();
        // Open the options part of the dialog, as the user would to pick a range.
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            // The range buttons are hidden until this part is open, and the loop below skips
            // hidden widgets. The label is matched in English.
            if (b->text().contains(u"Options"))
                b->click();
        }
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(dialog) || !w->isEnabled())
                continue;
            const QString name = w->objectName();
            if (auto *radio = qobject_cast<QRadioButton *>(w);
                radio && radio->parentWidget()->objectName() == u"gbPrintRange")
                offered << name;
            if (name == u"from" || name == u"to" || name == u"pagesLineEdit")
                ranges << name;
        }
        // Ends the dialog's event loop, so that runPrintDialog returns false and nothing is
        // printed.
        dialog->reject();
    });
    QVERIFY(!printer.runPrintDialog(device, selection));
    QVERIFY(seen);
    QCOMPARE(fileShown, toFile ? pdf : QStringLiteral("none"));
    QVERIFY2(ranges.isEmpty(), qPrintable(ranges.join(u',')));
    QStringList expected{QStringLiteral("printAll")};
    if (selection)
        expected << QStringLiteral("printSelection");
    // The order in which child widgets are found should not matter; sorted, printAll comes before
    // printSelection, as in the expected list.
    offered.sort();
    QCOMPARE(offered, expected);
}

// From a note's pop-up menu: the print dialog belongs to the main window, yet the note has
// the focus again when it closes.
void TestPrinting::focusReturnsToTheNote()
{
    QWidget mainWindow;
    mainWindow.show();
    QWidget note;
    note.show();
    note.activateWindow();
    // Activation is up to the window system and arrives later, so the test waits until the note
    // really has the focus to lose.
    QVERIFY(QTest::qWaitForWindowActive(&note));
    ScriptedPrompter prompter;
    NotePrinter printer(prompter, &mainWindow);
    printer.setPrinterCheck([] { return true; });
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        // Escape cancels the dialog, which makes the command return false below.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(!printer.btnPrnClick(settingsWith(true), {"a", {}, windowFont(), {}, {}}));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &note, 2000);
    // The window system may still hand the focus to the main window a little later, so the note
    // has to keep it for a further 100 ms.
    QTest::qWait(100);
    QCOMPARE(QApplication::activeWindow(), &note);
}

// These tests open real widgets and therefore need a full QApplication.
QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
