// Prints a note file through the program's print command, for the print queue test.
// Usage: orvane_print_note NOTE.txt [SELECTION-START SELECTION-LENGTH]
#include "shared/Settings.h"
#include "platform/Prompter.h"
#include "tools/Printing.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

using namespace orvane;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane Notes"));
    const QStringList args = QApplication::arguments();
    // Exit status 2 means no note could be read, either for want of a file name or because the
    // file did not open; 0 and 1 tell whether btnPrnClick reported success.
    if (args.size() < 2)
        return 2;
    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    NoteToPrint note;
    note.text = QString::fromUtf8(file.readAll());
    // A selection needs both numbers. mid() counts them in characters of the decoded text, not in
    // bytes of the file, and toInt() turns an argument that is no number into 0.
    if (args.size() >= 4)
        note.selectedText = note.text.mid(args[2].toInt(), args[3].toInt());
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPixelSize(15);
    windowFont.setBold(true);
    note.windowFont = windowFont;
    note.dateTimeText = QStringLiteral("Upd.: 3/7/97 - 2:05pm");
    note.alarmText = QStringLiteral("Alarm: 3/8/97 - 9:00am");

    SettingsRecord settings;
    DialogPrompter prompter;
    NotePrinter printer(prompter, nullptr);
    const bool printed = printer.btnPrnClick(settings, note);
    QTextStream(stdout) << (printed ? "printed" : "not printed") << Qt::endl;
    return printed ? 0 : 1;
}
