/*
 * Checks the font command: what it presets the font dialog with, which sizes it accepts and what
 * it writes to the settings. ScriptedFonts takes the dialog's place, handing out prepared answers
 * and keeping each preset it was given. Two further groups of checks cover the installed face that
 * stands for a stored family name, and a run with the real font dialog, which a timer answers
 * while the command waits in it.
 */
#include "shared/Settings.h"
#include "platform/Prompter.h"
#include "tools/FontChoice.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QTest>
#include <QTimer>

using namespace orvane;

namespace {

// Answers the dialog from a list; records what each ask was preset with.
class ScriptedFonts final : public FontAsker
{
public:
    // Answers are used up from the front, and an empty list means Cancel. A command that asks
    // again after a refused size therefore comes to an end.
    std::optional<QFont> ask(const QFont &initial) override
    {
        presets.append(initial);
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    }
    QList<std::optional<QFont>> answers;
    QList<QFont> presets;
};

QFont font(const QString &family, int points, bool bold = false, bool italic = false)
{
    QFont f(family);
    f.setPointSize(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

} // namespace

class TestFontChoice : public QObject
{
    Q_OBJECT
private slots:
    void sizes_data();
    void sizes();
    void presetFromSettings();
    void classicFamilies_data();
    void classicFamilies();
    void confirmingTheMappedFaceKeepsTheStoredName();
    void confirmedStyleAndName();
    void cancelChangesNothing();
    void realDialogRefusesSize_data();
    void realDialogRefusesSize();
};

void TestFontChoice::sizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");
    // Both limits belong to the accepted range, so each is tested together with its neighbour
    // outside.
    QTest::newRow("7 refused") << 7 << false;
    QTest::newRow("8 accepted") << 8 << true;
    QTest::newRow("40 accepted") << 40 << true;
    QTest::newRow("41 refused") << 41 << false;
}

void TestFontChoice::sizes()
{
    QFETCH(int, size);
    QFETCH(bool, accepted);
    SettingsRecord s;
    ScriptedFonts fonts;
    ScriptedPrompter prompter;
    fonts.answers = {font("Serif", size)};   // refused: asked again, then cancelled
    QCOMPARE(mnuFontClick(s, fonts, prompter), accepted);
    // A refused size never reaches the settings: after the following cancel the default of 12 is
    // still there.
    QCOMPARE(s.fontSize, accepted ? size : 12);
    QCOMPARE(prompter.messages.size(), accepted ? 0 : 1);
    QCOMPARE(fonts.presets.size(), accepted ? 1 : 2);
    if (!accepted) {
        QCOMPARE(prompter.messages[0].text, QStringLiteral("Size must be between 8 and 40."));
        QCOMPARE(fonts.presets[1].pointSize(), size);   // asked again with the user's choice
    }
}

void TestFontChoice::presetFromSettings()
{
    // An installed family is needed here, as a missing one would be replaced by another and the
    // name could not be compared.
    const QString family = QFontDatabase::families().value(0);
    QVERIFY(!family.isEmpty());
    SettingsRecord s;
    s.fontName = family;
    s.fontSize = 20;
    s.bold = false;
    s.italic = true;
    ScriptedFonts fonts;
    ScriptedPrompter prompter;
    // With no answers the dialog counts as cancelled; only the preset matters here.
    mnuFontClick(s, fonts, prompter);
    QCOMPARE(fonts.presets.size(), 1);
    const QFont &p = fonts.presets[0];
    QCOMPARE(p.family(), family);
    QCOMPARE(p.pointSize(), 20);
    QVERIFY(!p.bold());
    QVERIFY(p.italic());
}

void TestFontChoice::classicFamilies_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("metricCompatible");
    // An empty second column means that no particular face is expected, only one that is
    // installed.
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << "";
    QTest::newRow("MS Serif") << "MS Serif" << "";
    QTest::newRow("System") << "System" << "";
    QTest::newRow("Courier") << "Courier" << "";
    QTest::newRow("Arial") << "Arial" << "Liberation Sans";
    QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif";
    QTest::newRow("Courier New") << "Courier New" << "Liberation Mono";
    QTest::newRow("arial in lower case") << "arial" << "Liberation Sans";
    QTest::newRow("a name of no font at all") << "Orvane No Such Face" << "";
}

// A classic name that is not installed stands for an installed face that can be bold and
// italic; the same face for the settings' font and for the font dialog.
void TestFontChoice::classicFamilies()
{
    QFETCH(QString, stored);
    QFETCH(QString, metricCompatible);
    if (QFontDatabase::hasFamily(stored))
        QSKIP("the classic family itself is installed here");
    const QString family = InstalledFamily(stored);
    QVERIFY2(QFontDatabase::hasFamily(family), qPrintable(family));
    // The face with the same letter widths is demanded only where the system has it; elsewhere
    // another installed face will do.
    if (!metricCompatible.isEmpty() && QFontDatabase::hasFamily(metricCompatible))
        QCOMPARE(family, metricCompatible);
    for (bool bold : {false, true}) {
        SettingsRecord s;
        s.fontName = stored;
        s.bold = bold;
        // Bold and italic are set in turn, never together, so each style has to work by itself in
        // the chosen face.
        s.italic = !bold;
        const QFont f = FontFromSettings(s);
        QCOMPARE(f.family(), family);
        // QFont holds only what was asked for. QFontInfo tells what the system really uses, so a
        // silent change of family or a missing style shows up here.
        const QFontInfo drawn(f);
        QCOMPARE(drawn.family(), family);
        QCOMPARE(drawn.bold(), bold);
        QCOMPARE(drawn.italic(), !bold);
    }
}

void TestFontChoice::confirmingTheMappedFaceKeepsTheStoredName()
{
    SettingsRecord s;
    s.fontName = QStringLiteral("MS Sans Serif");
    const SettingsRecord before = s;
    ScriptedFonts fonts;
    ScriptedPrompter prompter;
    fonts.answers = {font(InstalledFamily(s.fontName), 12, true)};
    QVERIFY(mnuFontClick(s, fonts, prompter));
    QCOMPARE(s, before);

    // Another face is another name.
    const QString other = InstalledFamily(QStringLiteral("Courier New"));
    // The next step proves something only if the two names lead to different faces.
    QVERIFY(other != InstalledFamily(s.fontName));
    fonts.answers = {font(other, 12, true)};
    QVERIFY(mnuFontClick(s, fonts, prompter));
    QCOMPARE(s.fontName, other);
}

void TestFontChoice::confirmedStyleAndName()
{
    SettingsRecord s;
    ScriptedFonts fonts;
    ScriptedPrompter prompter;
    // The name of 50 letters must be cut to the 40 that the settings keep. Underline and strikeout
    // are set to show that they get lost on the way through the settings.
    QFont chosen = font(QString(50, QLatin1Char('F')), 14, false, true);
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    fonts.answers = {chosen};
    QVERIFY(mnuFontClick(s, fonts, prompter));
    QCOMPARE(s.fontName, QString(40, QLatin1Char('F')));
    QCOMPARE(s.fontSize, 14);
    QVERIFY(!s.bold);
    QVERIFY(s.italic);
    const QFont back = FontFromSettings(s);
    QVERIFY(!back.underline());
    QVERIFY(!back.strikeOut());
}

void TestFontChoice::cancelChangesNothing()
{
    SettingsRecord s;
    s.fontName = "Serif";
    const SettingsRecord before = s;
    ScriptedFonts fonts;
    ScriptedPrompter prompter;
    QVERIFY(!mnuFontClick(s, fonts, prompter));
    QCOMPARE(s, before);
}

void TestFontChoice::realDialogRefusesSize_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("expected");
    // The first size is refused with a message and the second ends the command. In the last row
    // the first size is already accepted, so no message may appear.
    QTest::newRow("7 then 8") << 7 << 8;
    QTest::newRow("41 then 40") << 41 << 40;
    QTest::newRow("40 at once") << 40 << 40;
}

void TestFontChoice::realDialogRefusesSize()
{
    QFETCH(int, first);
    QFETCH(int, expected);
    const QString family = QFontDatabase::families().value(0);
    QVERIFY(!family.isEmpty());
    QList<int> sizes{first, expected};
    bool effectsShown = false;
    // Answers each real font dialog as a user would: pick a size, press OK.
    std::function<void()> answer = [&] {
        auto *d = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        // No dialog is open yet, or the next one has not come up after a refusal, so look again in
        // 10 milliseconds.
        if (!d) {
            QTimer::singleShot(10, answer);
            return;
        }
        // The check boxes in Qt's font dialog are those for strikeout and underline, which the
        // settings do not keep. The flag gathers over all dialogs of the run, and none may show
        // them.
        for (QCheckBox *c : d->findChildren<QCheckBox *>())
            effectsShown |= c->isVisible();
        d->setCurrentFont(font(family, sizes.takeFirst()));
        d->accept();
        if (!sizes.isEmpty())
            QTimer::singleShot(10, answer);
    };
    // Set before the command starts, because mnuFontClick returns only after the dialog has been
    // answered.
    QTimer::singleShot(10, answer);
    SettingsRecord s;
    FontDialogAsker asker;
    ScriptedPrompter prompter;
    QVERIFY(mnuFontClick(s, asker, prompter));
    QCOMPARE(s.fontSize, expected);
    QCOMPARE(prompter.messages.size(), first == expected ? 0 : 1);
    QVERIFY(!effectsShown);
}

QTEST_MAIN(TestFontChoice)
#include "test_fontchoice.moc"
