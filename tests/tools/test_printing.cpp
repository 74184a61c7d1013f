/*
 * Renders notes to PDF files in a temporary directory and reads them back with the command-line
 * tools pdftotext and pdfinfo, so that page breaks, footer positions and the choice between
 * selection and whole note are judged on real output. The layout tests drive printOn or PaintNote
 * directly and compare the result with numbers worked out from PrintLineHeight on the same device.
 * The command tests go through btnPrnClick with the printer check and the dialog replaced by
 * lambdas. The last two open the real print dialog, so a zero timer must be queued before the
 * blocking call to act on it and close it.
 */
#include "shared/Settings.h"
#include "platform/Prompter.h"
#include "tools/FontChoice.h"
#include "tools/Printing.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QApplication>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTest>
#include <QXmlStreamReader>

using namespace orvane;

namespace {

// A program that cannot start, takes longer than 30 seconds or ends with a nonzero code yields a
// marker such as "<pdftotext failed>" in place of its output. The exit code is looked at after the
// wait has succeeded, since it means nothing before that.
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
    // pdftotext ends a page with a form feed, so two pages "a\fb\f" split into "a", "b" and an
    // empty piece. Dropping one blank piece at the end makes the list size equal the page count.
    QStringList pages = run("pdftotext", {"-layout", pdf, "-"}).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct Word
{
    QString text;
    double xMin, yMin, xMax;
};

// Positions come from the -bbox output of pdftotext, in points measured from the top left of the
// page, so yMin grows downwards. Words are split at spaces: "Upd.: 3/7/97" gives "Upd.:" as a word
// of its own.
QList<Word> wordsOf(const QString &pdf)
{
    QList<Word> words;
    QXmlStreamReader xml(run("pdftotext", {"-bbox", pdf, "-"}));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"word") {
            const auto a = xml.attributes();
            // The coordinates must be taken before readElementText, which moves the reader on to
            // the end tag, where the attributes are gone.
            const double xMin = a.value("xMin").toDouble();
            const double yMin = a.value("yMin").toDouble();
            const double xMax = a.value("xMax").toDouble();
            words.append({xml.readElementText(), xMin, yMin, xMax});
        }
    }
    return words;
}

// The first exact match wins. A missing word comes back with -1 for its coordinates, so the
// position checks have a value to work with instead of an index out of range.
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
    // Exactly three digits are captured and read as decimal, so "L007" gives 7. This relies on the
    // tests padding their line numbers with zeros.
    static const QRegularExpression re("L(\\d{3})");
    for (auto it = re.globalMatch(page); it.hasNext();)
        n.append(it.next().captured(1).toInt());
    return n;
}

// Both ends are included, so range(3, 4) is {3, 4}; a start beyond the end gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r.append(i);
    return r;
}

SettingsRecord settingsWith(bool dateTime)
{
    SettingsRecord s;
    s.fontName = "DejaVu Sans";
    s.fontSize = 12;
    s.bold = false;
    s.dateTime = dateTime;
    return s;
}

// The size is set in pixels, which leaves the font without a point size. The footer test has to
// convert it before measuring on the printer.
QFont windowFont()
{
    QFont f("DejaVu Sans");
    f.setPixelSize(15);
    f.setBold(true);
    return f;
}

// A fixed A4 page keeps the lines per page independent of the machine's default paper. The printer
// is passed in because command() applies this to the one that NotePrinter hands to its dialog
// runner.
void pdfPrinter(QPrinter &printer, const QString &file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

} // namespace

// Qt Test runs the private slots in order and calls a slot ending in _data first to get the rows
// for the test of the same name. If initTestCase fails, the tests are not run, so they can rely on
// m_dir.
class TestPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void linesPerPage();
    void lineEndingAtPageHeightStays_data();
    void lineEndingAtPageHeightStays();
    void footer_data();
    void footer();
    void emptyLinesAdvanceThePen();
    void command_data();
    void command();
    void noPrinter();
    void dialogOffersNoPageRange_data();
    void dialogOffersNoPageRange();
    void focusReturnsToTheNote();

private:
    // Builds a path and creates nothing. Rows of one test share a file name, so a later row
    // overwrites the PDF of an earlier one.
    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

void TestPrinting::linesPerPage()
{
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines.append(QStringLiteral("L%1 text").arg(i, 3, 10, QLatin1Char('0')));
    const QString pdf = file("pages.pdf");
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, pdf);
    const SettingsRecord s = settingsWith(false);
    const int lh = PrintLineHeight(FontFromSettings(s), &printer);
    // Works out how many whole lines fit once 100 device units of the height are set aside. The
    // integer division drops a line that would fit in part.
    const int perPage = (printer.height() - 100) / lh;
    // With these bounds the 150 lines need at least two pages, and a page holds enough lines for
    // the break to mean something.
    QVERIFY(perPage > 10 && perPage < 150);
    QVERIFY(NotePrinter::printOn(printer, s, {lines.join('\n'), {}, windowFont(), {}, {}}, false));

    const QStringList pages = pagesOf(pdf);
    const int expectedPages = (150 + perPage - 1) / perPage;
    QCOMPARE(pages.size(), expectedPages);
    for (int p = 0; p < expectedPages; ++p)
        QCOMPARE(lineNumbers(pages[p]), range(p * perPage + 1, std::min(150, (p + 1) * perPage)));
    QCOMPARE(run("pdfinfo", {pdf}).contains(QRegularExpression("Title:\\s+Orvane Notes")), true);
}

void TestPrinting::lineEndingAtPageHeightStays_data()
{
    QTest::addColumn<int>("slack");
    QTest::addColumn<int>("onFirstPage");
    QTest::newRow("ends exactly at the page height") << 0 << 3;
    QTest::newRow("one unit short") << -1 << 2;
}

// Pins the page break to a single unit. A page of 100 units plus three line heights must hold
// three lines, while one unit less must push the third to the next page. Four lines give two pages
// either way, split 3 + 1 or 2 + 2.
void TestPrinting::lineEndingAtPageHeightStays()
{
    QFETCH(int, slack);
    QFETCH(int, onFirstPage);
    const QString pdf = file("fit.pdf");
    QPdfWriter writer(pdf);
    writer.setResolution(72);   // one device unit per point
    const QFont body = FontFromSettings(settingsWith(false));
    // The line height depends on the device's resolution, so it is measured after setResolution.
    const int lh = PrintLineHeight(body, &writer);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSize(400, 100 + 3 * lh + slack), QPageSize::Point));
    // Guards the premise of the test: with zero margins the drawable height must be exactly the
    // height asked for. A line height of 14 and a slack of -1 would give 100 + 42 - 1 = 141.
    QCOMPARE(writer.height(), 100 + 3 * lh + slack);
    PrintLayout layout;
    layout.lines = {"L001", "L002", "L003", "L004"};
    layout.bodyFont = body;
    layout.footer = false;
    QPainter painter(&writer);
    const int pages = PaintNote(painter, writer, layout);
    // Ending the painter completes the PDF, which must happen before pdftotext opens it.
    painter.end();
    QCOMPARE(pages, 2);
    const QStringList text = pagesOf(pdf);
    QCOMPARE(text.size(), 2);
    QCOMPARE(lineNumbers(text[0]), range(1, onFirstPage));
    QCOMPARE(lineNumbers(text[1]), range(onFirstPage + 1, 4));
}

void TestPrinting::footer_data()
{
    QTest::addColumn<bool>("dateTime");
    QTest::addColumn<QString>("alarm");
    QTest::newRow("date/time with alarm") << true << "Alarm: 3/8/97 - 9:00am";
    QTest::newRow("date/time without alarm") << true << "";
    // An alarm text is supplied here although the flag is off, to show that the flag alone
    // suppresses both footer parts.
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
    if (!dateTime) {
        QVERIFY(text.trimmed().endsWith("end"));
        return;
    }
    QVERIFY(text.indexOf("Upd.:") > text.indexOf("end"));
    const QList<Word> words = wordsOf(pdf);
    // Converts device units to points, the unit of the word positions. At 1200 dots per inch one
    // device unit is 0.06 point.
    const double unit = 72.0 / printer.resolution();
    const int lh = PrintLineHeight(FontFromSettings(settingsWith(true)), &printer);
    const Word upd = find(words, "Upd.:");
    const Word begin = find(words, "begin");
    // Footer top: two lines, then 25 to the rule and 25 more.
    QVERIFY(qAbs((upd.yMin - begin.yMin) - (2 * lh + 50) * unit) < 3);
    QVERIFY(qAbs(upd.xMin - begin.xMin) < 1.5);
    if (!alarm.isEmpty()) {
        QFont footerFont = windowFont();
        // A font sized in pixels would be measured as 15 printer dots. Giving it the point size
        // that QFontInfo reports makes the width scale with the printer's resolution.
        footerFont.setPointSizeF(QFontInfo(footerFont).pointSizeF());
        const int advance = QFontMetrics(footerFont, &printer).horizontalAdvance(dt);
        const Word al = find(words, "Alarm:");
        QVERIFY(qAbs(al.yMin - upd.yMin) < 1);
        // The alarm starts 35 device units after the end of the date text, on the same line. On
        // failure the distance measured is shown, in points.
        QVERIFY2(qAbs(al.xMin - (upd.xMin + (advance + 35) * unit)) < 1.5,
                 qPrintable(QString::number(al.xMin - upd.xMin)));
    }
}

// The text splits into "top", a tabbed "next", two empty lines and "bottom". So "next" must lie
// one line height below "top" and "bottom" four, which fails if empty lines are skipped.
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
    QVERIFY(qAbs(top.yMin - find(words, "next").yMin + lh) < 0.5);
    QVERIFY(qAbs(find(words, "bottom").yMin - top.yMin - 4 * lh) < 0.5);
}

// The selection must be offered exactly when there is selected text, and printed when it is also
// chosen. The last row has a selection but takes the whole note, so "alpha" must appear.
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
    // Starts as the opposite of what is expected, so the comparison fails if the dialog runner is
    // never called. The arrow cursor below serves the same end.
    bool wasOffered = !offered;
    Qt::CursorShape cursorDuringDialog = Qt::ArrowCursor;
    // Stands in for the user: it sends the printer to the PDF file and sets the range before
    // accepting. The wait cursor is sampled here because it must be gone again once btnPrnClick
    // returns.
    printer.setDialogRunner([&](QPrinter &p, bool selectionOffered) {
        wasOffered = selectionOffered;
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
    QVERIFY(text.contains("Upd.: x"));
    QVERIFY(prompter.messages.isEmpty());
}

void TestPrinting::noPrinter()
{
    ScriptedPrompter prompter;
    NotePrinter printer(prompter, nullptr);
    printer.setPrinterCheck([] { return false; });
    bool dialogShown = false;
    // The assignment both records the call and returns true, so a dialog shown by mistake would
    // count as accepted.
    printer.setDialogRunner([&](QPrinter &, bool) { return dialogShown = true; });
    QVERIFY(!printer.btnPrnClick(settingsWith(true), {"a", {}, windowFont(), {}, {}}));
    QVERIFY(!dialogShown);
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(prompter.messages[0].text.startsWith("No printer is installed."));
    QVERIFY(!QGuiApplication::overrideCursor());

    // A cancelled dialog prints nothing and says nothing.
    printer.setPrinterCheck([] { return true; });
    printer.setDialogRunner([](QPrinter &, bool) { return false; });
    QVERIFY(!printer.btnPrnClick(settingsWith(true), {"a", {}, windowFont(), {}, {}}));
    // The count is still the one message from the missing printer, so cancelling added none.
    QCOMPARE(prompter.messages.size(), 1);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestPrinting::dialogOffersNoPageRange_data()
{
    QTest::addColumn<bool>("selection");
    QTest::newRow("no selected text") << false;
    QTest::newRow("selected text") << true;
}

// What the user can pick in the dialog's range group: all pages, and the selection when
// the note has selected text; never a page range, neither from-to nor a list of pages.
void TestPrinting::dialogOffersNoPageRange()
{
    QFETCH(bool, selection);
    ScriptedPrompter prompter;
    QWidget parent;
    NotePrinter printer(prompter, &parent);
    QPrinter device(QPrinter::HighResolution);
    QStringList offered;
    QStringList ranges;
    bool seen = false;
    // A zero timer fires once the dialog's own event loop runs, so it has to be queued before
    // runPrintDialog blocks. A failed QVERIFY inside leaves the lambda alone; the flag "seen"
    // carries the outcome to the test.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen = true;
        // Open the options part of the dialog, as the user would to pick a range.
        for (QPushButton *b : dialog->findChildren<QPushButton *>()) {
            if (b->text().contains(u"Options"))
                b->click();
        }
        for (QWidget *w : dialog->findChildren<QWidget *>()) {
            // Hidden or disabled controls do not count, as the user cannot pick them. The options
            // part is opened first so that its controls are not taken for hidden.
            if (!w->isVisibleTo(dialog) || !w->isEnabled())
                continue;
            const QString name = w->objectName();
            if (auto *radio = qobject_cast<QRadioButton *>(w);
                radio && radio->parentWidget()->objectName() == u"gbPrintRange")
                offered << name;
            if (name == u"from" || name == u"to" || name == u"pagesLineEdit")
                ranges << name;
        }
        dialog->reject();
    });
    QVERIFY(!printer.runPrintDialog(device, selection));
    QVERIFY(seen);
    QVERIFY2(ranges.isEmpty(), qPrintable(ranges.join(u',')));
    QStringList expected{QStringLiteral("printAll")};
    if (selection)
        expected << QStringLiteral("printSelection");
    // Sorting makes the order of the child widgets irrelevant; the expected names are already in
    // alphabetical order.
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
    // Activation is carried out by the window system some time later, so the test waits for it.
    // Otherwise the note might not have the focus to begin with.
    QVERIFY(QTest::qWaitForWindowActive(&note));
    ScriptedPrompter prompter;
    NotePrinter printer(prompter, &mainWindow);
    printer.setPrinterCheck([] { return true; });
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QVERIFY(!printer.btnPrnClick(settingsWith(true), {"a", {}, windowFont(), {}, {}}));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &note, 2000);
    // Activation may arrive late, so the note must still be in front 100 milliseconds after it
    // first became active.
    QTest::qWait(100);
    QCOMPARE(QApplication::activeWindow(), &note);
}

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
