#pragma once

#include <QIcon>
#include <QPixmap>

class QPainter;

namespace orvane {

// The program's own pictures, drawn in code so they scale cleanly.
enum class ToolPicture { New, Open, Delete, Print, Help, Exit };

QIcon ProgramIcon();
// The program icon at one size, and painted on the 32 x 32 grid of painter (for the
// icon files of an installed program: each size and the scalable picture).
QPixmap ProgramPicture(int size);
void PaintProgramPicture(QPainter &painter);
QPixmap ToolbarPicture(ToolPicture which, int size = 32);
// The same picture at several sizes, with a grey disabled form that stays readable.
QIcon ToolbarIcon(ToolPicture which);
QPixmap DisabledPicture(const QPixmap &picture);
QPixmap NoteListPicture();      // the leaf before each item of the note list
QPixmap OrvaneLogo();           // 176 x 50, the maker's logo
QPixmap DonePicture();          // the picture on the about window's button

} // namespace orvane
