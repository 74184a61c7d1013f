/*
 * Draws the program's pictures with QPainter at run time instead of loading image files. The Paint
 * functions work in 32 x 32 grid units and know nothing of pixels: Draw makes a transparent
 * pixmap, scales the painter and calls one of them. The icon builders repeat this at several
 * sizes, and the toolbar one adds a greyed copy made from the finished pixels. The logo has one
 * fixed size and is drawn straight in pixels. The program icon is kept while the application
 * object lives; the other pictures are drawn anew at each call.
 */
#include "shared/Pictures.h"

#include <QCoreApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariant>

#include <functional>

namespace orvane {

namespace {

const QColor kInk(40, 40, 40);
const QColor kNoteYellow(255, 236, 110);
const QColor kNoteFold(226, 196, 60);

// Every picture is drawn on a 32 x 32 grid and scaled, so each size is drawn sharp.
QPixmap Draw(int size, const std::function<void(QPainter &)> &paint, int gridW = 32, int gridH = 32)
{
    // The scale below comes from size alone, so a wider grid gets more pixels, not a squeezed
    // picture: size 16 with gridW 48 gives 24 pixels across.
    QPixmap pixmap(size * gridW / 32, size * gridH / 32);
    // A new pixmap holds undefined pixels, so it is cleared before the painter opens on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The division must be a real one: size 16 gives 0.5, where whole numbers would give 0 and an
    // empty picture.
    p.scale(size / 32.0, size / 32.0);
    paint(p);
    return pixmap;
}

// The width is in grid units and shrinks with the picture: 1.4 becomes 0.7 of a pixel at size 16.
QPen InkPen(qreal width = 1.6)
{
    QPen pen(kInk, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A sticky note with its lower right corner folded over.
void PaintNote(QPainter &p, const QRectF &r, const QColor &paper, bool lines)
{
    // The same length is cut from the right and the bottom edge, so the fold runs at 45 degrees. A
    // note 22 wide loses 6.16 on both.
    const qreal fold = r.width() * 0.28;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.topRight());
    sheet.lineTo(r.right(), r.bottom() - fold);
    sheet.lineTo(r.right() - fold, r.bottom());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(InkPen(1.4));
    p.setBrush(paper);
    p.drawPath(sheet);

    QPainterPath corner;
    corner.moveTo(r.right(), r.bottom() - fold);
    corner.lineTo(r.right() - fold, r.bottom() - fold);
    corner.lineTo(r.right() - fold, r.bottom());
    corner.closeSubpath();
    // Taken from the paper colour, so that a note of another colour gets a matching flap.
    p.setBrush(paper.darker(125));
    p.drawPath(corner);

    if (lines) {
        p.setPen(QPen(QColor(120, 110, 60), 1.2, Qt::SolidLine, Qt::RoundCap));
        const qreal step = r.height() / 5.0;
        for (int i = 1; i <= 3; ++i) {
            const qreal y = r.top() + step * i;
            // The third line stops left of the flap. For the note at 3, 3 of 22 x 24 the lines lie
            // at y 7.8, 12.6 and 17.4; two end at x 22, the last at 16.84.
            const qreal right = (i == 3) ? r.right() - fold - 2 : r.right() - 3;
            p.drawLine(QPointF(r.left() + 3, y), QPointF(right, y));
        }
    }
}

void PaintNew(QPainter &p)
{
    PaintNote(p, QRectF(3, 3, 22, 24), kNoteYellow, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 140, 40));
    p.drawEllipse(QPointF(23, 23), 7.5, 7.5);
    p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(23, 18.8), QPointF(23, 27.2));
    p.drawLine(QPointF(18.8, 23), QPointF(27.2, 23));
}

// Painted from back to front: the front panel starts at y 14 and hides the lower end of the sheet,
// which reaches down to 17.
void PaintOpen(QPainter &p)
{
    p.setPen(InkPen(1.4));
    QPainterPath back;
    back.moveTo(3, 8);
    back.lineTo(11, 8);
    back.lineTo(13, 10.5);
    back.lineTo(25, 10.5);
    back.lineTo(25, 26);
    back.lineTo(3, 26);
    back.closeSubpath();
    p.setBrush(QColor(214, 160, 50));
    p.drawPath(back);
    // A sheet sticking out of the folder.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 5, 14, 12));
    QPainterPath front;
    front.moveTo(3, 26);
    front.lineTo(7.5, 14);
    front.lineTo(30, 14);
    front.lineTo(25, 26);
    front.closeSubpath();
    p.setBrush(QColor(246, 200, 90));
    p.drawPath(front);
}

void PaintDelete(QPainter &p)
{
    PaintNote(p, QRectF(3, 3, 22, 24), kNoteYellow, true);
    // Both dark strokes come before both red ones. The 6.0 pen under the 3.6 pen leaves a rim of
    // 1.2 on either side, and no dark line cuts through the red crossing.
    p.setPen(QPen(QColor(120, 0, 0), 6.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17, 17), QPointF(28, 28));
    p.drawLine(QPointF(28, 17), QPointF(17, 28));
    p.setPen(QPen(QColor(220, 30, 30), 3.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17, 17), QPointF(28, 28));
    p.drawLine(QPointF(28, 17), QPointF(17, 28));
}

void PaintPrint(QPainter &p)
{
    p.setPen(InkPen(1.4));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9, 3, 14, 10)); // paper going in
    p.setBrush(QColor(150, 155, 165));
    // The body covers the last two units of the upper sheet, so the paper seems to enter it.
    p.drawRoundedRect(QRectF(3, 11, 26, 12), 2.5, 2.5);
    p.setBrush(QColor(90, 95, 105));
    p.drawRect(QRectF(7, 19, 18, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 21, 16, 8)); // the printed sheet
    p.setPen(QPen(kInk, 1.0));
    p.drawLine(QPointF(10.5, 24.5), QPointF(21.5, 24.5));
    p.drawLine(QPointF(10.5, 27), QPointF(18, 27));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 200, 60));
    p.drawEllipse(QPointF(25, 15), 1.4, 1.4);
}

void PaintHelp(QPainter &p)
{
    p.setPen(InkPen(1.4));
    // The centre lies up and left of the disc's own, which gives a lit side. Points more than 16
    // away keep the dark end colour.
    QRadialGradient shade(QPointF(13, 11), 16);
    shade.setColorAt(0, QColor(110, 160, 255));
    shade.setColorAt(1, QColor(20, 70, 190));
    p.setBrush(shade);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // A pixel size follows the painter's scale, so the sign keeps its proportion to the disc: 20
    // here is 10 pixels at size 16.
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
}

void PaintExit(QPainter &p)
{
    p.setPen(InkPen(1.4));
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(QRectF(5, 3, 15, 26)); // door frame
    QPainterPath door; // the door, swung open
    door.moveTo(5, 3);
    door.lineTo(13, 6);
    door.lineTo(13, 31);
    door.lineTo(5, 29);
    door.closeSubpath();
    p.setBrush(QColor(150, 90, 40));
    p.drawPath(door);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(11, 17.5), 0.9, 0.9);
    // Arrow leaving through it.
    p.setPen(QPen(QColor(20, 120, 30), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(16, 16), QPointF(28, 16));
    p.drawLine(QPointF(23.5, 11.5), QPointF(28, 16));
    p.drawLine(QPointF(23.5, 20.5), QPointF(28, 16));
}

void PaintProgramIcon(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // The same square as the note, moved by 2 both ways, so it shows along the right and lower
    // edges and at the cut corner.
    p.drawRect(QRectF(4.5, 4.5, 25, 25)); // shadow
    PaintNote(p, QRectF(2.5, 2.5, 25, 25), kNoteYellow, true);
    // The red pin that holds it.
    p.setPen(InkPen(1.0));
    p.setBrush(QColor(220, 40, 40));
    p.drawEllipse(QPointF(15, 4.5), 2.6, 2.6);
}

void PaintDone(QPainter &p)
{
    QPainterPath tick;
    tick.moveTo(4, 17);
    tick.lineTo(12, 26);
    tick.lineTo(28, 6);
    p.setPen(QPen(QColor(0, 80, 0), 6.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The path is open, and a brush would fill it as if its ends were joined.
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    p.setPen(QPen(QColor(40, 170, 50), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

} // namespace

QPixmap ProgramPicture(int size)
{
    return Draw(size, PaintProgramIcon);
}

// Scale and render hints are the caller's to set, and the pen and brush are left changed. A target
// of 64 pixels needs a scale of 2.
void PaintProgramPicture(QPainter &painter)
{
    PaintProgramIcon(painter);
}

QIcon ProgramIcon()
{
    // Drawn once a run: the windows, the splash, the tray and the notifications show the
    // same one. The application object holds it, so that its pixmaps go before the toolkit.
    static QPointer<QObject> holder;
    // The pointer clears itself when the application deletes the holder, so a later application
    // object gets a freshly drawn icon.
    if (holder)
        return holder->property("icon").value<QIcon>();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(ProgramPicture(size));
    if (QCoreApplication *app = QCoreApplication::instance()) {
        holder = new QObject(app);
        holder->setProperty("icon", QVariant::fromValue(icon));
    }
    return icon;
}

QPixmap ToolbarPicture(ToolPicture which, int size)
{
    switch (which) {
    case ToolPicture::New: return Draw(size, PaintNew);
    case ToolPicture::Open: return Draw(size, PaintOpen);
    case ToolPicture::Delete: return Draw(size, PaintDelete);
    case ToolPicture::Print: return Draw(size, PaintPrint);
    case ToolPicture::Help: return Draw(size, PaintHelp);
    case ToolPicture::Exit: return Draw(size, PaintExit);
    }
    // Reached for a value outside the enum; the caller gets a null pixmap.
    return {};
}

QPixmap DisabledPicture(const QPixmap &picture)
{
    // Grey, lighter, but with its outline kept dark enough to read.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // ARGB32 has one QRgb per pixel with colours not multiplied by alpha, which is what lets
        // the grey and the alpha be changed apart.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // Squeezes 0 to 255 into 70 to 210: the ink of 40 becomes 91, white 210. Full alpha
            // drops to 191, and clear pixels stay clear.
            const int grey = 70 + qGray(c) * 140 / 255;
            line[x] = qRgba(grey, grey, grey, qAlpha(c) * 3 / 4);
        }
    }
    return QPixmap::fromImage(image);
}

QIcon ToolbarIcon(ToolPicture which)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        const QPixmap picture = ToolbarPicture(which, size);
        icon.addPixmap(picture, QIcon::Normal);
        icon.addPixmap(DisabledPicture(picture), QIcon::Disabled);
    }
    return icon;
}

QPixmap NoteListPicture()
{
    return Draw(16, [](QPainter &p) {
        PaintNote(p, QRectF(3, 3, 26, 26), kNoteYellow, true);
    });
}

QPixmap OrvaneLogo()
{
    // The about window draws its red rule across row 43, so the logo keeps to the rows above.
    QPixmap pixmap(176, 50);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QFont name(QStringLiteral("DejaVu Serif"));
    name.setBold(true);
    name.setItalic(true);
    name.setPixelSize(29);
    QLinearGradient fill(0, 2, 0, 28);
    fill.setColorAt(0, QColor(50, 85, 190));
    fill.setColorAt(1, QColor(10, 25, 95));
    QPainterPath word;
    // Text turned into an outline can take the gradient as its fill and a thin edge from the pen.
    // The 27 is the baseline, not the top.
    word.addText(4, 27, name, QStringLiteral("Orvane"));
    p.setPen(QPen(QColor(5, 15, 60), 0.8));
    p.setBrush(fill);
    p.drawPath(word);

    // A swoosh from under the name up to the right.
    QPainterPath swoosh;
    // One curve runs out and another comes back on different control points, so the shape is thin
    // at both tips and thicker between.
    swoosh.moveTo(4, 31);
    swoosh.cubicTo(40, 36, 110, 34, 174, 14);
    swoosh.cubicTo(112, 31, 42, 33, 4, 31);
    p.setPen(QPen(QColor(200, 20, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(200, 20, 30));
    p.drawPath(swoosh);

    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(9);
    sub.setBold(true);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 2.4);
    p.setFont(sub);
    p.setPen(QColor(60, 60, 60));
    p.drawText(QRectF(0, 33, 172, 10), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("TECHNOLOGY"));
    return pixmap;
}

QPixmap DonePicture()
{
    return Draw(24, PaintDone);
}

} // namespace orvane
