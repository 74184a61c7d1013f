/*
 * Prints one note, on paper or to a PDF file. btnPrnClick drives the command: it checks for a
 * printer, sets up a QPrinter, lets the dialog runner change it, then passes it to printOn, which
 * turns the note and the settings into a PrintLayout that PaintNote draws page by page. The
 * QPrinter carries the user's choices between these steps, so its range and format are read only
 * after the dialog. Dialog and printer check are replaceable functions, so the command can run
 * without the real ones.
 */
#include "tools/Printing.h"

#include "platform/FocusReturn.h"
#include "platform/Log.h"
#include "shared/Settings.h"
#include "platform/Look.h"
#include "platform/Prompter.h"
#include "tools/FontChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <optional>

namespace orvane {

namespace {

// Distances in device units, so their size on paper depends on the resolution: 100 units are 1/6
// inch at 600 dpi and 1/12 inch at 1200 dpi.
constexpr int Left = 100;
constexpr int Top = 100;
constexpr int RuleGap = 25;
constexpr int FooterGap = 25;
constexpr int AlarmGap = 35;

// Keeps the hourglass up for the whole command, also when it returns early.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { release(); }
    void release()
    {
        // Override cursors form a stack, so each one set needs exactly one restore; the flag keeps
        // the destructor from popping another after release().
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

// The print dialog and the messages hand the focus to their parent, the main window; when
// the command comes from a note's pop-up menu the user goes on in that note.
class FocusReturn
{
public:
    FocusReturn() : m_window(QApplication::activeWindow()) {}
    ~FocusReturn()
    {
        ReturnFocusTo(m_window);
    }

private:
    // Becomes null if the window is destroyed while a dialog is open, where a plain pointer would
    // dangle.
    QPointer<QWidget> m_window;
};

// The footer font is copied by name, size in points and style, whatever unit the window uses.
QFont inPoints(QFont f)
{
    // A size in pixels would come out tiny at printer resolution. pixelSize() is -1 for a font set
    // in points, which passes unchanged; at 96 dpi, 16 pixels become 12 points.
    if (f.pixelSize() > 0)
        f.setPointSizeF(QFontInfo(f).pointSizeF());
    return f;
}

// Text at its top left corner; tabs advance to the next stop of eight average characters.
void drawLine(QPainter &p, int x, int y, const QString &text)
{
    const QFontMetrics fm = p.fontMetrics();
    const int baseline = y + fm.ascent();
    const int tabStop = std::max(1, 8 * fm.averageCharWidth());
    int left = x;
    const QStringList parts = text.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // A tab moves on even when the text ends right on a stop: with stops of 80 units, text 25
        // wide continues at x + 80, text 80 wide at x + 160.
        if (i > 0)
            left = x + ((left - x) / tabStop + 1) * tabStop;
        if (!parts[i].isEmpty()) {
            p.drawText(QPoint(left, baseline), parts[i]);
            left += fm.horizontalAdvance(parts[i]);
        }
    }
}

// The toolkit's dialog still offers its page range choices (from-to and a list of pages)
// when the page range option is off; the note is printed whole, so they go.
class NotePrintDialog final : public QPrintDialog
{
public:
    using QPrintDialog::QPrintDialog;

    void setVisible(bool visible) override
    {
        QPrintDialog::setVisible(visible);
        if (!visible || testOption(PrintPageRange))
            return;
        for (const char *name : {"printRange", "from", "to", "pagesRadioButton", "pagesLineEdit"}) {
            // Found by the object names inside the toolkit's dialog; a name that is not there is
            // skipped.
            if (QWidget *w = findChild<QWidget *>(QLatin1String(name))) {
                w->setEnabled(false);
                w->hide();
            }
        }
        // The "to" between the two page numbers.
        if (QWidget *to = findChild<QWidget *>(QStringLiteral("to")))
            if (auto *box = to->parentWidget())
                for (QLabel *label : box->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
                    if (label->buddy() == to || label->objectName() == u"label_3")
                        label->hide();
    }
};

} // namespace

int PrintLineHeight(const QFont &bodyFont, QPaintDevice *device)
{
    // The full height of a line of text, as the printer's text height of "A".
    return std::max(1, QFontMetrics(bodyFont, device).height());
}

QStringList NoteLines(const QString &text)
{
    // Splitting an empty string would give one empty line; an empty note has none, and its footer
    // starts right below Top.
    if (text.isEmpty())
        return {};
    QString t = text;
    // Qt's selected text separates paragraphs with U+2029 instead of a newline, so both forms must
    // end up as the same lines.
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    t.remove(QLatin1Char('\r'));
    return t.split(QLatin1Char('\n'));
}

int PaintNote(QPainter &painter, QPagedPaintDevice &device, const PrintLayout &layout)
{
    const int pageHeight = device.height();
    const int pageWidth = device.width();
    painter.setFont(layout.bodyFont);
    const int lineHeight = PrintLineHeight(layout.bodyFont, &device);
    int pages = 1;
    int y = Top;
    for (const QString &line : layout.lines) {
        // With a page height of 1000 and lines of 120, the seventh line at 820 still fits and the
        // eighth, at 940, goes to a new page. The test y > Top lets a line taller than the page
        // print anyway instead of leaving an empty page before it.
        if (y + lineHeight > pageHeight && y > Top) {
            device.newPage();
            ++pages;
            y = Top;
        }
        drawLine(painter, Left, y, line);
        y += lineHeight;
    }
    if (layout.footer) {
        y += RuleGap;
        painter.drawLine(Left, y, pageWidth + Left, y);
        y += FooterGap;
        painter.setFont(layout.footerFont);
        const QFontMetrics fm(layout.footerFont, &device);
        drawLine(painter, Left, y, layout.dateTimeText);
        // The alarm text follows the date by its measured width: a date 900 units wide puts it at
        // 100 + 900 + 35 = 1035.
        const int alarmLeft = Left + fm.horizontalAdvance(layout.dateTimeText) + AlarmGap;
        drawLine(painter, alarmLeft, y, layout.alarmText);
    }
    return pages;
}

NotePrinter::NotePrinter(Prompter &prompter, QWidget *dialogParent)
    : m_prompter(prompter), m_parent(dialogParent)
{
    // The default runner captures this, so a copy of the object would still call into the first
    // one.
    m_runDialog = [this](QPrinter &printer, bool selection) {
        return runPrintDialog(printer, selection);
    };
    m_anyPrinter = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
}

bool NotePrinter::runPrintDialog(QPrinter &printer, bool selectionOffered)
{
    // btnPrnClick sets format and file name before the dialog runs; both together mark a printout
    // to a file.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    NotePrintDialog dialog(&printer, m_parent);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, toFile);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, selectionOffered);
    dialog.setPrintRange(selectionOffered ? QAbstractPrintDialog::Selection
                                          : QAbstractPrintDialog::AllPages);
    ApplyLook(&dialog, m_style3D);
    // The dialog waits for the user: an arrow over it, the hourglass again after it.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool ok = dialog.exec() == QDialog::Accepted;
    QGuiApplication::restoreOverrideCursor();
    return ok;
}

QString ProposedPdfPath(const QString &directory, const QString &text)
{
    QString name;
    for (const QString &line : NoteLines(text)) {
        if (!line.trimmed().isEmpty()) {
            name = line.trimmed().left(30);
            break;
        }
    }
    // Characters that other systems refuse in names, and the separator, become spaces.
    for (QChar &c : name) {
        if (c < QChar(32) || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char(' ');
    }
    // "Call: Bob/Ann" has become "Call  Bob Ann" and is now "Call Bob Ann". Leading dots go next,
    // since they would make the file hidden on Unix.
    name = name.simplified();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QString::fromLatin1(PrintJobTitle);
    const QDir dir(directory);
    QString candidate = dir.filePath(name + QStringLiteral(".pdf"));
    // The first free number wins: "Call Bob Ann.pdf", then "Call Bob Ann (2).pdf", then "(3)".
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(name).arg(n));
    return candidate;
}

QString NotePrinter::pdfDirectory()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

bool NotePrinter::btnPrnClick(const SettingsRecord &settings, const NoteToPrint &note)
{
    // Must come before any dialog, while the note's window is still the active one. Declared
    // before busy, it is destroyed after it, so the cursor is restored before the focus returns.
    FocusReturn focus;
    std::optional<BusyCursor> busy(std::in_place);
    // Without a printer the note can still go to a PDF file, through the same dialog.
    const bool toFile = !m_anyPrinter();
    if (toFile) {
        // The question needs the normal cursor; the hourglass comes back only after a Yes.
        busy.reset();
        const MessageAnswer answer = m_prompter.message(
            MessageKind::Confirmation,
            QCoreApplication::translate("orvane::NotePrinter",
                                        "No printer is installed. To print on paper, add a printer in "
                                        "the system's printer settings.\n\nPrint the note to a PDF "
                                        "file instead?"),
            MessageButtons::YesNo);
        if (answer != MessageAnswer::Yes)
            return false;
        busy.emplace();
    }
    QPrinter printer(QPrinter::HighResolution);
    if (toFile) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(ProposedPdfPath(pdfDirectory(), note.text));
    }
    const bool selection = !note.selectedText.isEmpty();
    if (!m_runDialog(printer, selection))
        return false;
    const bool selectionOnly = selection && printer.printRange() == QPrinter::Selection;
    if (printOn(printer, settings, note, selectionOnly))
        return true;
    busy.reset();
    // Asks the printer, not toFile, because the format may have changed in the dialog.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        qCWarning(lcNotes, "the note could not be written to %s", qUtf8Printable(printer.outputFileName()));
        m_prompter.message(MessageKind::Error,
                           QCoreApplication::translate("orvane::NotePrinter",
                                                       "The note could not be written to %1.")
                               .arg(QDir::toNativeSeparators(printer.outputFileName())));
        return false;
    }
    qCWarning(lcNotes, "the note could not be printed on %s", qUtf8Printable(printer.printerName()));
    m_prompter.message(MessageKind::Error, QCoreApplication::translate("orvane::NotePrinter", "The note could not be printed."));
    return false;
}

bool NotePrinter::printOn(QPrinter &printer, const SettingsRecord &settings,
                          const NoteToPrint &note, bool selectionOnly)
{
    printer.setDocName(QString::fromLatin1(PrintJobTitle));
    // Puts the origin at the corner of the printable area, so the offsets in PaintNote count from
    // the page margins.
    printer.setFullPage(false);
    PrintLayout layout;
    layout.lines = NoteLines(selectionOnly ? note.selectedText : note.text);
    layout.bodyFont = FontFromSettings(settings);
    layout.footerFont = inPoints(note.windowFont);
    layout.footer = settings.dateTime;
    layout.dateTimeText = note.dateTimeText;
    layout.alarmText = note.alarmText;
    QPainter painter;
    // Starts the job, so the document name and page setup must be set by now; it fails, for
    // example, when the PDF file cannot be opened for writing.
    if (!painter.begin(&printer))
        return false;
    PaintNote(painter, printer, layout);
    return painter.end();
}

} // namespace orvane
