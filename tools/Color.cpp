/*
 * Lets the user choose the text and background colour of the notes, with each choice taking effect
 * at once. The grid keeps a text, a background and a focus cell, and emits changed() when one of
 * the first two moves; the dialog answers in clgColorChange() by writing the settings, refreshing
 * the sample and calling apply. OK therefore has nothing left to write, while Cancel puts back the
 * values that FormCreate() saved. Swatches write the settings directly and then move the grid with
 * m_holdChange set, so that the grid's signals do not overwrite them.
 */
#include "tools/Color.h"

#include "shared/Settings.h"
#include "tools/ColorSwatches.h"
#include "platform/Look.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <array>

namespace orvane {

namespace {

struct Rgb { int r, g, b; };
// The position in this table is the colour index that the settings keep beside the colour value,
// and ColourNames runs in the same order. Moving an entry would change what an index already
// stored points at.
constexpr std::array<Rgb, 16> Table{{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
    {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

// Also the number of rows, since 16 cells make a square of 4 by 4; the cell arithmetic and the
// arrow keys use it both ways.
constexpr int Columns = 4;

// The macro only marks the names for translation. The lookup happens in updateAccessibleName(),
// whose tr() works in the same context.
const char *const ColourNames[16] = {
    QT_TRANSLATE_NOOP("orvane::ColorGrid", "black"), QT_TRANSLATE_NOOP("orvane::ColorGrid", "maroon"),
    QT_TRANSLATE_NOOP("orvane::ColorGrid", "green"), QT_TRANSLATE_NOOP("orvane::ColorGrid", "olive"),
    QT_TRANSLATE_NOOP("orvane::ColorGrid", "navy"), QT_TRANSLATE_NOOP("orvane::ColorGrid", "purple"),
    QT_TRANSLATE_NOOP("orvane::ColorGrid", "teal"), QT_TRANSLATE_NOOP("orvane::ColorGrid", "silver"),
    QT_TRANSLATE_NOOP("orvane::ColorGrid", "gray"), QT_TRANSLATE_NOOP("orvane::ColorGrid", "red"),
    QT_TRANSLATE_NOOP("orvane::ColorGrid", "lime"), QT_TRANSLATE_NOOP("orvane::ColorGrid", "yellow"),
    QT_TRANSLATE_NOOP("orvane::ColorGrid", "blue"), QT_TRANSLATE_NOOP("orvane::ColorGrid", "fuchsia"),
    QT_TRANSLATE_NOOP("orvane::ColorGrid", "aqua"), QT_TRANSLATE_NOOP("orvane::ColorGrid", "white"),
};

const char *const InfoText = QT_TRANSLATE_NOOP(
    "orvane::TfrmColor",
    "Left-click on a cell to change the forecolor.\n\nRight-click on a cell to change the backcolor.");

// Sizes in pixels, not points, keep the text in proportion to the dialog's fixed pixel geometry,
// whatever the screen's resolution.
QFont sansSerif(int pixels, bool bold)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

// An index outside 0 to 15 takes the nearer end of the table instead of making at() throw. Yellow,
// index 11, gives 255 + 255 * 256 = 65535; blue, index 12, gives 255 * 65536 = 16711680.
qint32 ColorTableEntry(int index)
{
    const Rgb &c = Table.at(std::size_t(std::clamp(index, 0, 15)));
    return qint32(c.r | (c.g << 8) | (c.b << 16));
}

// Takes red, green and blue from the three low bytes and drops the top byte, so two values that
// differ only there give the same colour. 65535 becomes (255, 255, 0).
QColor ColorFromWindows(qint32 value)
{
    const quint32 v = quint32(value);
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

ColorGrid::ColorGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("clgColor"));
    setFixedSize(128, 128);
    setFocusPolicy(Qt::StrongFocus);
    // Works from the members' defaults at this point: black is the focus and text cell, white the
    // background cell.
    updateAccessibleName();
    setAccessibleDescription(
        tr("Left click or Space chooses the text colour; right click or Shift+Space "
           "chooses the background colour; the arrow keys move between the cells."));
}

// Clamping comes before the comparison, so asking for 20 when the cell is already 15 counts as no
// change. The early return keeps changed(), and with it apply, from running when the chosen cell
// is chosen again.
void ColorGrid::setForegroundIndex(int index)
{
    index = std::clamp(index, 0, 15);
    if (index == m_fg)
        return;
    m_fg = index;
    update();
    updateAccessibleName();
    emit changed();
}

void ColorGrid::setBackgroundIndex(int index)
{
    index = std::clamp(index, 0, 15);
    if (index == m_bg)
        return;
    // The member is set before the signal goes out, because clgColorChange() reads both indices
    // back from the grid.
    m_bg = index;
    update();
    updateAccessibleName();
    emit changed();
}

// At 128 by 128 a cell is 32 pixels square: index 6 is column 2, row 1, so its rectangle starts at
// (64, 32).
QRect ColorGrid::cellRect(int index) const
{
    const int w = width() / Columns;
    const int h = height() / Columns;
    return QRect((index % Columns) * w, (index / Columns) * h, w, h);
}

// The reverse of cellRect(): the point (70, 40) gives column 280 / 128 = 2 and row 160 / 128 = 1,
// so cell 6. Points outside the widget give -1, which callers must test before using the result as
// an index.
int ColorGrid::cellAt(QPoint pos) const
{
    if (!rect().contains(pos))
        return -1;
    const int col = std::min(pos.x() * Columns / width(), Columns - 1);
    const int row = std::min(pos.y() * Columns / height(), Columns - 1);
    return row * Columns + col;
}

// Moving the focus cell chooses no colour, so changed() is not emitted. The accessible name has to
// follow, since it describes this cell.
void ColorGrid::setFocusIndex(int index)
{
    m_focus = std::clamp(index, 0, 15);
    update();
    updateAccessibleName();
}

// A screen reader reads the cell under the keyboard focus and what it is chosen for.
void ColorGrid::updateAccessibleName()
{
    QString name = tr("Colours: %1").arg(tr(ColourNames[m_focus]));
    if (m_focus == m_fg && m_focus == m_bg)
        name += tr(", text and background colour");
    else if (m_focus == m_fg)
        name += tr(", text colour");
    else if (m_focus == m_bg)
        name += tr(", background colour");
    setAccessibleName(name);
}

QString ColorGrid::markOf(int index) const
{
    if (index == m_fg && index == m_bg)
        return QStringLiteral("FB");
    if (index == m_fg)
        return QStringLiteral("FG");
    if (index == m_bg)
        return QStringLiteral("BG");
    return {};
}

void ColorGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    for (int i = 0; i < 16; ++i) {
        const QRect r = cellRect(i);
        const QColor c = ColorFromWindows(ColorTableEntry(i));
        p.fillRect(r, c);
        p.setPen(Qt::black);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so it is shrunk
        // by one to keep the frame inside the cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        const QString mark = markOf(i);
        if (!mark.isEmpty()) {
            // Marks stay readable on dark and light cells alike.
            p.setPen(c.lightness() < 128 ? Qt::white : Qt::black);
            p.drawText(r, Qt::AlignCenter, mark);
        }
        if (i == m_focus && hasFocus()) {
            p.setPen(QPen(c.lightness() < 128 ? Qt::white : Qt::black, 1, Qt::DotLine));
            // Leaves two pixels free on each side: in a cell of 32 pixels the dotted frame runs
            // from pixel 2 to pixel 29, clear of the black outline.
            p.drawRect(r.adjusted(2, 2, -3, -3));
        }
    }
}

void ColorGrid::mousePressEvent(QMouseEvent *event)
{
    const int cell = cellAt(event->position().toPoint());
    if (cell < 0)
        return;
    // The focus moves first, so that the accessible name set by the colour setters already speaks
    // of the clicked cell. A button other than left or right moves the focus and chooses nothing.
    setFocusIndex(cell);
    if (event->button() == Qt::LeftButton)
        setForegroundIndex(cell);
    else if (event->button() == Qt::RightButton)
        setBackgroundIndex(cell);
    update();
}

// The arrows wrap within their row or column. Adding Columns - 1 instead of subtracting 1 keeps
// the remainder from going negative: Left from column 0 gives (0 + 3) % 4 = 3.
void ColorGrid::keyPressEvent(QKeyEvent *event)
{
    int row = m_focus / Columns;
    int col = m_focus % Columns;
    switch (event->key()) {
    case Qt::Key_Left: col = (col + Columns - 1) % Columns; break;
    case Qt::Key_Right: col = (col + 1) % Columns; break;
    case Qt::Key_Up: row = (row + Columns - 1) % Columns; break;
    case Qt::Key_Down: row = (row + 1) % Columns; break;
    case Qt::Key_Space:
        if (event->modifiers() & Qt::ShiftModifier)
            setBackgroundIndex(m_focus);
        else
            setForegroundIndex(m_focus);
        return;
    default:
        // The base class leaves the event unaccepted, so that it travels on to the dialog, where
        // Enter and Esc are handled.
        QWidget::keyPressEvent(event);
        return;
    }
    setFocusIndex(row * Columns + col);
}

// Keeps a reference to the settings and writes through it while the dialog is open, so the record
// must outlive the dialog. The child widgets have to exist before FormCreate(), which fills them
// from the settings.
TfrmColor::TfrmColor(SettingsRecord &settings, std::function<void()> apply, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_apply(std::move(apply))
{
    setObjectName(QStringLiteral("frmColor"));
    setWindowTitle(tr("Color Selection"));
    setFont(sansSerif(15, true));
    setFixedSize(361, 247);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    clgColor = new ColorGrid(this);
    clgColor->move(8, 8);

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setGeometry(148, 8, 205, 128);

    txtSample = new QPlainTextEdit(this);
    txtSample->setObjectName(QStringLiteral("txtSample"));
    txtSample->setReadOnly(true);
    // Takes the sample out of the Tab order, which then leads from the grid to the buttons.
    txtSample->setFocusPolicy(Qt::NoFocus);
    txtSample->setTabChangesFocus(true);
    txtSample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtSample->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtSample->setFont(sansSerif(18, true));
    txtSample->setPlainText(tr("Sample text for\nyour notes."));
    txtSample->setGeometry(8, 148, 240, 91);
    txtSample->setAccessibleName(tr("Sample"));

    btnSet = new QPushButton(tr("&OK"), this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    btnSet->setDefault(true);
    btnSet->setGeometry(264, 168, 89, 30);
    btnCancel = new QPushButton(tr("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(264, 206, 89, 30);
    // A longer word than "Cancel" widens the buttons, and the dialog by as much.
    int buttonWidth = 89;
    for (QPushButton *b : {btnSet, btnCancel}) {
        QString text = b->text();
        // The ampersand marks the shortcut and takes up no width of its own. A text 100 pixels
        // wide needs a button of 116, and the dialog grows by 116 - 89 = 27 to 388.
        text.remove(u'&');
        buttonWidth = qMax(buttonWidth, b->fontMetrics().horizontalAdvance(text) + 16);
    }
    if (buttonWidth > 89) {
        btnSet->resize(buttonWidth, 30);
        btnCancel->resize(buttonWidth, 30);
        setFixedSize(361 + buttonWidth - 89, 247);
    }

    connect(clgColor, &ColorGrid::changed, this, &TfrmColor::clgColorChange);
    connect(btnSet, &QPushButton::clicked, this, &TfrmColor::btnSetClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmColor::btnCancelClick);

    setShowHints(true);
    FormCreate();

    // Comes after the size is final, because rect().center() is half of that size. Without a
    // parent the primary screen is used.
    if (QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TfrmColor::setStyle3D(bool style3D) { ApplyLook(this, style3D); }

void TfrmColor::setShowHints(bool show)
{
    btnSet->setToolTip(show ? tr("Apply changes") : QString());
    btnCancel->setToolTip(show ? tr("Cancel changes") : QString());
}

// The cell that shows a stored colour: the stored index when its cell has that colour,
// else the cell of that colour (files saved by other versions paired them differently),
// else the stored index. Only what the notes show counts, not the value's top byte.
int CellShowing(qint32 colour, int index)
{
    const QColor shown = ColorFromWindows(colour);
    index = std::clamp(index, 0, 15);
    // Both sides pass through ColorFromWindows(), which is what leaves the top byte out of the
    // comparison.
    if (ColorFromWindows(ColorTableEntry(index)) == shown)
        return index;
    // Red (255) stored beside index 3, which is olive, ends up here and returns 9. A colour
    // outside the table falls through and keeps the clamped index.
    for (int i = 0; i < 16; ++i)
        if (ColorFromWindows(ColorTableEntry(i)) == shown)
            return i;
    return index;
}

// Saves the state that Cancel goes back to. The m_old values stay as they are for the dialog's
// life, while the m_cell values start out equal and are replaced by each swatch.
void TfrmColor::FormCreate()
{
    m_oldTextIndex = m_settings.textColorIndex;
    m_oldNoteIndex = m_settings.noteColorIndex;
    m_oldTextColor = m_settings.textColor;
    m_oldNoteColor = m_settings.noteColor;
    m_cellTextColor = m_oldTextColor;
    m_cellNoteColor = m_oldNoteColor;
    m_cellTextIndex = m_oldTextIndex;
    m_cellNoteIndex = m_oldNoteIndex;

    // The dialog opens on what the notes show and changes nothing until a cell is chosen,
    // so that OK without a choice leaves the settings as they were.
    m_openTextCell = CellShowing(m_settings.textColor, m_settings.textColorIndex);
    m_openNoteCell = CellShowing(m_settings.noteColor, m_settings.noteColorIndex);
    // The setters run one after the other, and after the first the grid still has its default
    // background cell. Unheld, clgColorChange() would then write white into the settings before
    // the second setter ran.
    m_holdChange = true;
    clgColor->setForegroundIndex(m_openTextCell);
    clgColor->setBackgroundIndex(m_openNoteCell);
    m_holdChange = false;
    clgColor->setFocusIndex(m_openTextCell);
    showSample();

    lblInfo->setText(tr(InfoText));
}

// Reads the colours from the settings and not from the grid, so call it after they are written.
// This lets the sample show swatch colours that no cell has.
void TfrmColor::showSample()
{
    QPalette pal = txtSample->palette();
    pal.setColor(QPalette::Text, ColorFromWindows(m_settings.textColor));
    pal.setColor(QPalette::Base, ColorFromWindows(m_settings.noteColor));
    txtSample->setPalette(pal);
}

void TfrmColor::clgColorChange()
{
    if (m_holdChange)
        return;
    // A side back on the cell it opened on takes its stored values again, colour and index.
    const int fg = clgColor->foregroundIndex();
    const int bg = clgColor->backgroundIndex();
    // After the Yellow swatch the note colour is (255, 247, 153), which no cell has. If cell 11
    // stood for it and the user goes to cell 9 and back, this rule returns that pale yellow, not
    // the table's (255, 255, 0). Each side is decided on its own.
    if (fg == m_openTextCell) {
        m_settings.textColorIndex = m_cellTextIndex;
        m_settings.textColor = m_cellTextColor;
    } else {
        m_settings.textColorIndex = quint8(fg);
        m_settings.textColor = ColorTableEntry(fg);
    }
    if (bg == m_openNoteCell) {
        m_settings.noteColorIndex = m_cellNoteIndex;
        m_settings.noteColor = m_cellNoteColor;
    } else {
        m_settings.noteColorIndex = quint8(bg);
        m_settings.noteColor = ColorTableEntry(bg);
    }
    showSample();

    if (m_apply)
        m_apply();
}

// Builds the row once; a second call finds m_swatches filled and returns, so the dialog cannot
// grow twice.
void TfrmColor::showSwatches()
{
    if (!m_swatches.isEmpty())
        return;
    // Top equals the dialog's height from the constructor, so the row starts just below the old
    // bottom edge. The two must change together.
    constexpr int Top = 247, Height = 30, Gap = 4, Margin = 8;
    const QFont small = sansSerif(12, true);
    int x = Margin;
    for (int i = 0; i < ColorSwatches().size(); ++i) {
        const ColorSwatch &s = ColorSwatches()[i];
        auto *b = new QPushButton(tr(s.name), this);
        b->setObjectName(QStringLiteral("btnSwatch%1").arg(i));
        b->setFont(small);
        // Buttons in a dialog are auto-default unless told otherwise; without this a focused
        // swatch would take Enter from OK.
        b->setAutoDefault(false);
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, ColorFromWindows(s.note));
        pal.setColor(QPalette::ButtonText, ColorFromWindows(s.text));
        b->setPalette(pal);
        b->setAutoFillBackground(true);
        const int w = qMax(45, b->fontMetrics().horizontalAdvance(b->text()) + 12);
        b->setGeometry(x, Top, w, Height);
        x += w + Gap;
        connect(b, &QPushButton::clicked, this, [this, i] { swatchClick(i); });
        b->show();
        m_swatches.append(b);
    }
    // x stands one gap past the last button, so the gap is taken off before the margin is added.
    // The height becomes 247 + 30 + 8 = 285.
    setFixedSize(qMax(width(), x - Gap + Margin), height() + Height + Margin);
}

// Writes the exact swatch colours and finds cells for them afterwards. Purple's (102, 51, 153) is
// in no cell, so the background mark stays where it was, while its white text moves the text mark
// to 15. The index must be within the swatch list.
void TfrmColor::swatchClick(int index)
{
    const ColorSwatch &s = ColorSwatches().at(index);
    m_settings.textColor = s.text;
    m_settings.noteColor = s.note;
    m_settings.textColorIndex = quint8(CellShowing(s.text, m_settings.textColorIndex));
    m_settings.noteColorIndex = quint8(CellShowing(s.note, m_settings.noteColorIndex));
    // The cells show the nearest the grid has; a side back on them keeps the swatch.
    m_openTextCell = m_settings.textColorIndex;
    m_openNoteCell = m_settings.noteColorIndex;
    m_cellTextColor = s.text;
    m_cellNoteColor = s.note;
    m_cellTextIndex = m_settings.textColorIndex;
    m_cellNoteIndex = m_settings.noteColorIndex;
    // Held so that two cell moves do not cause two rounds of writing and applying; the sample and
    // apply follow once, below.
    m_holdChange = true;
    clgColor->setForegroundIndex(m_openTextCell);
    clgColor->setBackgroundIndex(m_openNoteCell);
    m_holdChange = false;
    showSample();
    if (m_apply)
        m_apply();
}

// The settings already hold the choice, so accepting only closes the dialog.
void TfrmColor::btnSetClick() { accept(); }

// Restores the values from before the dialog opened, swatches included, and applies them before
// closing, because the notes have been showing each choice. The restoring is not in reject(),
// which the close box also reaches.
void TfrmColor::btnCancelClick()
{
    m_settings.textColorIndex = m_oldTextIndex;
    m_settings.noteColorIndex = m_oldNoteIndex;
    m_settings.textColor = m_oldTextColor;
    m_settings.noteColor = m_oldNoteColor;
    if (m_apply)
        m_apply();
    QDialog::reject();
}

// Esc is Cancel; the close box keeps the colours, as OK does.
void TfrmColor::keyPressEvent(QKeyEvent *event)
{
    // Must be caught before the base class, which would reject the dialog without restoring the
    // colours.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The dialog lives on the stack and exec() returns when it closes, so the settings reference is
// needed only for the length of this call. The swatches are added first, so that their buttons
// exist when the look is applied.
void mnuColorClick(SettingsRecord &settings, std::function<void()> apply, QWidget *parent, bool swatches)
{
    TfrmColor dialog(settings, std::move(apply), parent);
    if (swatches)
        dialog.showSwatches();
    dialog.setStyle3D(settings.style3D);
    dialog.setShowHints(settings.showHints);
    dialog.exec();
}

} // namespace orvane

#include "moc_Color.cpp"
