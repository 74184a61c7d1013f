/*
 * Drives the colour dialog with simulated clicks and keys, and checks the marks on its grid, the
 * sample text, the settings it writes and the callback it runs on a change. A Fixture holds the
 * settings record, opens a dialog on it and logs the colour pair at each callback, so the record
 * must be complete before open(). Several tests start from the shipped settings file, whose stored
 * note colour belongs to another cell than its stored index. They compare the whole formatted file
 * afterwards, which also shows a field changed by mistake.
 */
#include "shared/Settings.h"
#include "tools/Color.h"
#include "tests/support/Files.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>

using namespace orvane;

namespace {

// The colour pair the settings held when one callback ran. The cell indexes are not logged; tests
// read those from the settings.
struct Applied
{
    qint32 textColor;
    qint32 noteColor;
    bool operator==(const Applied &) const = default;
};

// The callback captures this and the dialog works on the settings member, so a Fixture must not be
// moved once open() has run.
struct Fixture
{
    // Index and colour are passed separately, so a test can store a pair that does not belong
    // together.
    Fixture(int textIndex, int noteIndex, qint32 textColor, qint32 noteColor)
    {
        settings.textColorIndex = quint8(textIndex);
        settings.noteColorIndex = quint8(noteIndex);
        settings.textColor = textColor;
        settings.noteColor = noteColor;
    }
    void open()
    {
        // The callback reads the settings as they stand when it is called, so a logged pair shows
        // the new colours only if the dialog wrote them first.
        dialog = std::make_unique<TfrmColor>(settings, [this] {
            applied.append({settings.textColor, settings.noteColor});
        });
    }
    void clickCell(int index, Qt::MouseButton button)
    {
        QTest::mouseClick(dialog->clgColor, button, {}, dialog->clgColor->cellRect(index).center());
    }
    // Declared before dialog, as is the log: members are destroyed in reverse, so the dialog goes
    // while both still exist.
    SettingsRecord settings;
    QList<Applied> applied;
    std::unique_ptr<TfrmColor> dialog;
};

// Red is in the lowest byte and blue in the third, so Red is 0x0000ff and Navy, blue at half
// strength, is 0x800000.
constexpr qint32 Black = 0, Aqua = 0xffff00, Red = 0x0000ff, Navy = 0x800000, White = 0xffffff,
                 Yellow = 0x00ffff;

QByteArray distSettings()
{
    return testing::ReadFile(QStringLiteral(ORVANE_DIST_DIR "/JOTPAD.INI"));
}

// The shipped settings file with its four colour lines replaced.
QByteArray settingsFileWith(int textIndex, int noteIndex, qint32 textColor, qint32 noteColor)
{
    QList<QByteArray> lines = distSettings().split('\n');
    lines[5] = QByteArray::number(textColor) + '\r';
    lines[6] = QByteArray::number(noteColor) + '\r';
    lines[7] = QByteArray::number(textIndex) + '\r';
    lines[8] = QByteArray::number(noteIndex) + '\r';
    return lines.join('\n');
}

} // namespace

// The slots share no members, so each test can be run alone.
class TestColor : public QObject
{
    Q_OBJECT
private slots:
    void table_data();
    void table();
    void opening();
    void openingShowsWhatTheNotesShow_data();
    void openingShowsWhatTheNotesShow();
    void choiceTakenBackRestoresStoredValues_data();
    void choiceTakenBackRestoresStoredValues();
    void sameCellMarkedFB();
    void rightClickChangesOnlyNoteColour();
    void keyboardChoosesCells();
    void sampleShowsChosenColours();
    void commandShowsAndFreesDialog();
};

// The chosen cells touch all four rows and columns, and with both 1 and 4 among them a grid that
// swapped rows and columns would fail.
void TestColor::table_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("black") << 0 << QColor(0, 0, 0);
    QTest::newRow("maroon") << 1 << QColor(128, 0, 0);
    QTest::newRow("olive") << 3 << QColor(128, 128, 0);
    QTest::newRow("navy") << 4 << QColor(0, 0, 128);
    QTest::newRow("silver") << 7 << QColor(192, 192, 192);
    QTest::newRow("gray") << 8 << QColor(128, 128, 128);
    QTest::newRow("red") << 9 << QColor(255, 0, 0);
    QTest::newRow("aqua") << 14 << QColor(0, 255, 255);
    QTest::newRow("white") << 15 << QColor(255, 255, 255);
}

void TestColor::table()
{
    QFETCH(int, index);
    QFETCH(QColor, colour);
    const qint32 v = ColorTableEntry(index);
    // Packs the expected colour with red lowest: aqua (0, 255, 255) becomes 0xffff00.
    QCOMPARE(v, qint32(colour.red() | colour.green() << 8 | colour.blue() << 16));
    QCOMPARE(ColorFromWindows(v), colour);
    // The grid paints each cell in its table colour, row by row.
    ColorGrid grid;
    QImage img = grid.grab().toImage();
    const QRect r = grid.cellRect(index);
    // Four cells of 32 pixels make a row, so cell 14 starts at x = 2 * 32 = 64 and y = 3 * 32 =
    // 96.
    QCOMPARE(r.topLeft(), QPoint(index % 4 * 32, index / 4 * 32));
    // Read 4 pixels in from the corner, so that a line along the cell's edge would not be taken
    // for its colour.
    QCOMPARE(QColor(img.pixel(r.topLeft() + QPoint(4, 4))), colour);
}

void TestColor::opening()
{
    Fixture f(0, 14, Black, Aqua);
    f.open();
    TfrmColor &d = *f.dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Color Selection"));
    QCOMPARE(d.size(), QSize(361, 247));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QCOMPARE(d.lblInfo->text(),
             QStringLiteral("Left-click on a cell to change the forecolor.\n\n"
                            "Right-click on a cell to change the backcolor."));
    QVERIFY(d.btnSet->isDefault());
    QCOMPARE(d.btnSet->text(), QStringLiteral("&OK"));
    QCOMPARE(d.btnCancel->text(), QStringLiteral("&Cancel"));
    QCOMPARE(d.btnSet->toolTip(), QStringLiteral("Apply changes"));
    QCOMPARE(d.btnCancel->toolTip(), QStringLiteral("Cancel changes"));
    QVERIFY(d.txtSample->isReadOnly());
    QCOMPARE(d.txtSample->focusPolicy(), Qt::NoFocus);
    QCOMPARE(d.txtSample->font().pixelSize(), 18);
    QVERIFY(d.txtSample->font().bold());
    QCOMPARE(d.clgColor->size(), QSize(128, 128));
    // Opening changes nothing on the notes.
    QVERIFY(f.applied.isEmpty());
    QCOMPARE(d.clgColor->markOf(0), QStringLiteral("FG"));
    QCOMPARE(d.clgColor->markOf(14), QStringLiteral("BG"));
    QCOMPARE(d.clgColor->markOf(5), QString());
}

void TestColor::openingShowsWhatTheNotesShow_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("textCell");
    QTest::addColumn<int>("noteCell");
    QTest::addColumn<bool>("cancel");
    struct Row { const char *name; QByteArray file; int textCell, noteCell; };
    // The cells are those expected to be marked. A colour found in the grid decides over the
    // stored index: red beside index 3 marks cell 9. Only a colour of no cell, such as 0x123456,
    // falls back to the index. The top byte is left out of the comparison, so 0x0200ffff counts as
    // yellow, cell 11.
    const QList<Row> rows{
        {"shipped file: black on yellow, yellow stored beside the aqua index", distSettings(), 0, 11},
        {"index and colour agree", settingsFileWith(0, 4, Black, Navy), 0, 4},
        {"saved with the aqua index", settingsFileWith(0, 14, Black, Aqua), 0, 14},
        {"colours of other cells than their indexes", settingsFileWith(3, 14, Red, Navy), 9, 4},
        {"a text colour of no cell keeps its index", settingsFileWith(5, 15, 0x123456, White), 5, 15},
        {"an index past the grid", settingsFileWith(200, 15, Red, White), 9, 15},
        {"the top byte is not a colour", settingsFileWith(0, 14, 0x02000000, 0x0200ffff), 0, 11},
    };
    for (const Row &r : rows) {
        // Each case runs once for either way of closing, so seven cases give fourteen rows.
        for (bool cancel : {false, true})
            QTest::addRow("%s, %s", r.name, cancel ? "Cancel" : "OK")
                << r.file << r.textCell << r.noteCell << cancel;
    }
}

// The cells marked at opening show the colours the notes have; closing without a choice,
// either way, leaves every colour field, and so the settings file, as it was.
void TestColor::openingShowsWhatTheNotesShow()
{
    QFETCH(QByteArray, file);
    QFETCH(int, textCell);
    QFETCH(int, noteCell);
    QFETCH(bool, cancel);
    QVERIFY(!file.isEmpty());
    const SettingsRecord stored = ParseSettings(file);
    // Checks first that parsing and formatting alone keep the text, so that a difference at the
    // end can only come from the dialog.
    QCOMPARE(FormatSettings(stored), file);
    Fixture f(stored.textColorIndex, stored.noteColorIndex, stored.textColor, stored.noteColor);
    // The constructor sets four fields; this takes over the rest of the file too, and has to come
    // before open().
    f.settings = stored;
    f.open();
    ColorGrid *g = f.dialog->clgColor;
    QCOMPARE(g->foregroundIndex(), textCell);
    QCOMPARE(g->backgroundIndex(), noteCell);
    QCOMPARE(g->focusIndex(), textCell);
    const QPalette pal = f.dialog->txtSample->palette();
    // The sample uses the stored colour itself, not that of the marked cell, so 0x123456 shows
    // there although no cell has it.
    QCOMPARE(pal.color(QPalette::Text), ColorFromWindows(stored.textColor));
    QCOMPARE(pal.color(QPalette::Base), ColorFromWindows(stored.noteColor));
    QVERIFY(f.applied.isEmpty());
    QCOMPARE(f.settings, stored);
    if (cancel) {
        // Cancel after a choice puts the stored values back on the notes.
        f.clickCell(textCell == 1 ? 2 : 1, Qt::LeftButton);
        // Both clicks must land on a cell other than the marked one to count as a change, hence
        // the second choice of cell.
        f.clickCell(noteCell == 3 ? 4 : 3, Qt::RightButton);
        QCOMPARE(f.applied.size(), 2);
        QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        // The clicks left two chosen colours as the last pair, so finding the stored pair here
        // proves that Escape ran the callback again.
        QCOMPARE(f.applied.last(), (Applied{stored.textColor, stored.noteColor}));
    } else {
        // QDialog passes Enter to its default button only while that button is visible, so the
        // dialog has to be shown first.
        f.dialog->show();
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    }
    QCOMPARE(FormatSettings(f.settings), file);
}

void TestColor::choiceTakenBackRestoresStoredValues_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("text colour") << Qt::LeftButton;
    QTest::newRow("background") << Qt::RightButton;
}

// A cell chosen and then the opening cell again: the stored pair comes back, also where
// the stored index was not the cell's own; the other side is never touched.
void TestColor::choiceTakenBackRestoresStoredValues()
{
    QFETCH(Qt::MouseButton, button);
    const QByteArray file = distSettings();
    Fixture f(0, 0, 0, 0);
    f.settings = ParseSettings(file);
    f.open();
    const bool text = button == Qt::LeftButton;
    // The shipped file opens with the text on cell 0 and the background on cell 11, although the
    // stored background index is 14.
    const int opening = text ? 0 : 11;
    f.clickCell(9, button);
    QCOMPARE(text ? f.settings.textColor : f.settings.noteColor, Red);
    QCOMPARE(text ? f.settings.textColorIndex : f.settings.noteColorIndex, 9);
    // The side not clicked keeps even its mismatched pair: after a text click the note is still
    // yellow with index 14, not 11.
    QCOMPARE(text ? f.settings.noteColor : f.settings.textColor, text ? Yellow : Black);
    QCOMPARE(text ? f.settings.noteColorIndex : f.settings.textColorIndex, text ? 14 : 0);
    f.clickCell(opening, button);
    // Choosing cell 11 again must bring back index 14; writing 11 would make the file differ.
    QCOMPARE(FormatSettings(f.settings), file);
    QCOMPARE(f.applied.size(), 2);
    QCOMPARE(f.applied.last(), (Applied{Black, Yellow}));
}

// When both colours fall on one cell a joint mark replaces FG and BG, and the cell the text colour
// left has no mark.
void TestColor::sameCellMarkedFB()
{
    Fixture f(0, 15, Black, White);
    f.open();
    f.clickCell(15, Qt::LeftButton);
    QCOMPARE(f.dialog->clgColor->markOf(15), QStringLiteral("FB"));
    QCOMPARE(f.dialog->clgColor->markOf(0), QString());
    QCOMPARE(f.applied.last(), (Applied{White, White}));
}

void TestColor::rightClickChangesOnlyNoteColour()
{
    Fixture f(0, 14, Black, Aqua);
    f.open();
    f.clickCell(4, Qt::RightButton);
    QCOMPARE(f.settings.noteColorIndex, 4);
    QCOMPARE(f.settings.noteColor, Navy);
    QCOMPARE(f.settings.textColorIndex, 0);
    QCOMPARE(f.settings.textColor, Black);
    QCOMPARE(f.applied.size(), 1);
    QCOMPARE(f.dialog->clgColor->markOf(4), QStringLiteral("BG"));
    QCOMPARE(f.dialog->clgColor->markOf(14), QString());
}

void TestColor::keyboardChoosesCells()
{
    // The focus starts on the text colour's cell, 0, so Right and Down lead over 1 to 5.
    Fixture f(0, 14, Black, Aqua);
    f.open();
    ColorGrid *g = f.dialog->clgColor;
    QVERIFY(!g->accessibleDescription().isEmpty());
    QTest::keyClick(g, Qt::Key_Right);
    QTest::keyClick(g, Qt::Key_Down);      // cell 5
    QTest::keyClick(g, Qt::Key_Space);
    QCOMPARE(g->foregroundIndex(), 5);
    QTest::keyClick(g, Qt::Key_Down);      // cell 9
    QTest::keyClick(g, Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(g->backgroundIndex(), 9);
    // The focus moves to 8 without a choice, so Return must accept the dialog and leave the
    // background on 9.
    QTest::keyClick(g, Qt::Key_Left);      // cell 8
    f.dialog->show();
    QTest::keyClick(g, Qt::Key_Return);    // Enter is the dialog's OK, also from the grid
    QCOMPARE(g->backgroundIndex(), 9);
    QCOMPARE(f.settings.noteColorIndex, 9);
    QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
}

void TestColor::sampleShowsChosenColours()
{
    Fixture f(0, 15, Black, White);
    f.open();
    // No OK is pressed here: the sample has to follow each choice at once, blue from cell 12 and
    // yellow from cell 11.
    f.clickCell(12, Qt::LeftButton);
    f.clickCell(11, Qt::RightButton);
    const QPalette pal = f.dialog->txtSample->palette();
    QCOMPARE(pal.color(QPalette::Text), QColor(0, 0, 255));
    QCOMPARE(pal.color(QPalette::Base), QColor(255, 255, 0));
}

void TestColor::commandShowsAndFreesDialog()
{
    SettingsRecord s;
    s.showHints = false;
    s.textColorIndex = 0;
    s.noteColorIndex = 14;
    s.textColor = Black;
    s.noteColor = Aqua;
    int applied = 0;
    // Starts as a text no tooltip has, so the empty hint expected below also proves that the
    // timer's code reached the dialog.
    QString hint = "unset";
    QPointer<TfrmColor> shown;
    // Queued before the command, because that call does not return until its modal dialog closes;
    // the lambda runs inside the dialog's event loop and has to close it.
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<TfrmColor *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        hint = shown->btnSet->toolTip();
        QTest::mouseClick(shown->clgColor, Qt::RightButton, {}, shown->clgColor->cellRect(4).center());
        shown->btnCancel->click();
    });
    mnuColorClick(s, [&] { ++applied; });
    QCOMPARE(hint, QString());
    QCOMPARE(applied, 2);   // the click, Cancel
    QCOMPARE(s.noteColorIndex, 14);
    QCOMPARE(s.noteColor, Aqua);
    // A QPointer turns null when its object is destroyed, so this shows that the command freed the
    // dialog and did not just hide it.
    QVERIFY(shown.isNull());
}

// The tests create widgets, which need the QApplication that this macro sets up.
QTEST_MAIN(TestColor)
#include "test_color.moc"
