#pragma once

#include "platform/DateTime.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

namespace orvane {

// One note as its file carries it. The text uses "\n" between lines.
struct NoteRecord
{
    QString text;
    QRect bounds{0, 0, 500, 300};   // left, top, width, height of the restored window
    int state = 1;                  // 0 normal, 1 minimized, 2 maximized
    DateTime updated;
    DateTime alarm = DateTime::noAlarm();
    QString repeat = QStringLiteral("00000000");
};

struct NoteParse
{
    bool ok = false;
    NoteRecord note;
    QString error;      // the failure's own message when !ok
};

// "n.JTN"
QString NoteFileName(int n);

// Line rules of note files and imports: CR LF, a lone CR and a lone LF end a line;
// UTF-8 when valid, else Windows-1252. Long lines stay whole. A byte 0 or 26 ends
// the text of an import; in a note file it is dropped and reading goes on, since
// what follows it is still the user's text and the note's trailer.
enum class EndOfTextBytes { EndText, Drop };
QStringList ReadTextLines(const QByteArray &bytes, EndOfTextBytes rule = EndOfTextBytes::EndText);

// A whole note file: its text, then the trailer (or the older two-line layout,
// whose bounds it reads and for which it stamps `now`). A file with neither, as
// another program writes it, is all text, stamped `now`. A trailer naming a date or
// time that does not exist fails the note.
NoteParse ParseNoteFile(const QByteArray &bytes, DateTime now);

// The 53-character trailer line "{*...*}"; window values brought into their columns.
QString FormatTrailer(const NoteRecord &note);
// Text lines each followed by CR LF (one empty last line dropped), an empty line,
// then the trailer without a line break.
QByteArray FormatNoteFile(const NoteRecord &note);

} // namespace orvane
