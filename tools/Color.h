#pragma once

#include <QDialog>
#include <QWidget>
#include <algorithm>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvane {

struct SettingsRecord;

// The 16 colours of the grid as Windows colour values (red in the lowest byte).
qint32 ColorTableEntry(int index);
QColor ColorFromWindows(qint32 value);
// The grid cell that shows a stored colour value, given the stored index beside it.
int CellShowing(qint32 colour, int index);

// 16 cells, 4 per row, in index order. Left click (or Space) picks the text colour
// cell, right click (or Shift+Space) the background cell; arrows move the focus cell.
// Enter is left to the dialog's default button.
class ColorGrid : public QWidget
{
    Q_OBJECT
public:
    explicit ColorGrid(QWidget *parent = nullptr);

    int foregroundIndex() const { return m_fg; }
    int backgroundIndex() const { return m_bg; }
    void setForegroundIndex(int index);
    void setBackgroundIndex(int index);
    int focusIndex() const { return m_focus; }
    void setFocusIndex(int index);
    // The cell under a point, or -1.
    int cellAt(QPoint pos) const;
    QRect cellRect(int index) const;
    // "FG", "BG", "FB" or empty.
    QString markOf(int index) const;

    QSize sizeHint() const override { return {128, 128}; }

signals:
    // Either chosen cell changed.
    void changed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateAccessibleName();

    int m_fg = 0;
    int m_bg = 15;
    int m_focus = 0;
};

class TfrmColor : public QDialog
{
    Q_OBJECT
public:
    // apply carries the settings onto the notes (the main window's view settings for all slots).
    TfrmColor(SettingsRecord &settings, std::function<void()> apply, QWidget *parent = nullptr);

    void setStyle3D(bool style3D);
    void setShowHints(bool show);
    // A row of named colour pairs under the dialog, each one click (the dialog grows by it).
    void showSwatches();
    QList<QPushButton *> swatchButtons() const { return m_swatches; }

    ColorGrid *clgColor = nullptr;
    QLabel *lblInfo = nullptr;
    QPlainTextEdit *txtSample = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnCancel = nullptr;

    void clgColorChange();
    void btnSetClick();
    void btnCancelClick();
    void swatchClick(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void showSample();

    SettingsRecord &m_settings;
    std::function<void()> m_apply;
    bool m_holdChange = false;
    quint8 m_oldTextIndex = 0;
    quint8 m_oldNoteIndex = 0;
    qint32 m_oldTextColor = 0;
    qint32 m_oldNoteColor = 0;
    int m_openTextCell = 0;
    int m_openNoteCell = 0;
    // What a side back on its opening cell takes: the stored colour, or the last swatch's.
    qint32 m_cellTextColor = 0;
    qint32 m_cellNoteColor = 0;
    quint8 m_cellTextIndex = 0;
    quint8 m_cellNoteIndex = 0;
    QList<QPushButton *> m_swatches;
};

// The Color command: a new colour dialog in the look and hint setting of the settings,
// shown modally and freed; apply runs on every change and on Cancel.
void mnuColorClick(SettingsRecord &settings, std::function<void()> apply, QWidget *parent = nullptr,
                   bool swatches = false);

} // namespace orvane
