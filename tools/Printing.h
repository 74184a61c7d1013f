#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace orvane {

class Prompter;
struct SettingsRecord;

inline constexpr const char *PrintJobTitle = "Orvane Notes";

// What is printed: the lines, the fonts, and the footer when wanted.
struct PrintLayout
{
    QStringList lines;
    QFont bodyFont;
    QFont footerFont;
    bool footer = true;
    QString dateTimeText;
    QString alarmText;
};

// The body's line height on the device: the height of "A" in the body font.
int PrintLineHeight(const QFont &bodyFont, QPaintDevice *device);

// Paints the layout in device units from (100, 100), starting new pages on the device
// when a line no longer fits. The painter is active on the device. Returns the page count.
int PaintNote(QPainter &painter, QPagedPaintDevice &device, const PrintLayout &layout);

// A memo's text as its lines.
QStringList NoteLines(const QString &text);

// A PDF file for the note in directory, named after its first line, that does not exist yet.
QString ProposedPdfPath(const QString &directory, const QString &text);

// What the Print command reads of the note and its window.
struct NoteToPrint
{
    QString text;
    QString selectedText;       // empty when nothing is selected
    QFont windowFont;           // the note window's own font, for the footer
    QString dateTimeText;       // lblDateTime
    QString alarmText;          // lblAlarm
};

// The Print command of one note: print dialog, then the printout.
class NotePrinter
{
public:
    // Shows the print dialog on the printer; false when the user cancels.
    using DialogRunner = std::function<bool(QPrinter &printer, bool selectionOffered)>;

    NotePrinter(Prompter &prompter, QWidget *dialogParent);

    void setStyle3D(bool style3D) { m_style3D = style3D; }
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    void setPrinterCheck(std::function<bool()> anyPrinter) { m_anyPrinter = std::move(anyPrinter); }

    // True when a job was handed to the printing system.
    bool btnPrnClick(const SettingsRecord &settings, const NoteToPrint &note);

    // The real dialog: selection offered (and preselected) only with a selection, no page
    // range; printing to a file only when the printer is set up for a PDF file (as the
    // command does when no printer is installed).
    bool runPrintDialog(QPrinter &printer, bool selectionOffered);

    // Where a PDF file is proposed: the user's documents folder, else the home folder.
    static QString pdfDirectory();

    // Prints onto a printer that is already set up.
    static bool printOn(QPrinter &printer, const SettingsRecord &settings, const NoteToPrint &note,
                        bool selectionOnly);

private:
    Prompter &m_prompter;
    QWidget *m_parent;
    bool m_style3D = true;
    DialogRunner m_runDialog;
    std::function<bool()> m_anyPrinter;
};

} // namespace orvane
