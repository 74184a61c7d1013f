/*
 * Runs the program with and without its German translation and compares what a user would read.
 * Take starts a program run with one note and copies its texts into a Snapshot; initTestCase keeps
 * the English one before a translator is installed, and mainWindowLanguage sets later snapshots
 * against it. The remaining tests check the choice of a language from a list of preferences, the
 * marked letters in the menus, the texts of the dialogs and whether German texts fit their
 * controls. The tests that need German install it through a local ProgramTranslations, declared
 * ahead of the windows it is meant for.
 */
#include "alarm/Alarm.h"
#include "app/LayoutProbe.h"
#include "tests/support/ProgramRun.h"
#include "tools/Color.h"
#include "tools/FindReplace.h"
#include "translations/Translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

using namespace orvane;

namespace {

// Every text a user meets in the main window and a note window, each with the object
// it belongs to: menu items (all levels), captions, hints and accessible names.
QStringList Texts(const QWidget *root)
{
    // An entry reads object, class, kind and text, such as "lblOnFile|QLabel|label|1 Notiz". Empty
    // texts are listed too, so the length of the list depends on the widgets and their actions and
    // not on the language. That lets mainWindowLanguage compare the sizes of two lists.
    QStringList texts;
    texts << root->objectName() + QStringLiteral("|title|") + root->windowTitle();
    // findChildren goes through all levels below root but leaves out root itself, which is why the
    // window title is added beforehand.
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        const QString who = w->objectName() + u'|' + QLatin1String(w->metaObject()->className());
        texts << who + QStringLiteral("|tip|") + w->toolTip() << who + QStringLiteral("|name|") + w->accessibleName();
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            texts << who + QStringLiteral("|text|") + b->text();
        if (auto *l = qobject_cast<const QLabel *>(w))
            texts << who + QStringLiteral("|label|") + l->text();
        if (auto *m = qobject_cast<const QMenu *>(w))
            texts << who + QStringLiteral("|title|") + m->title();
        // An action is listed under each widget that carries it, so one that sits in two places
        // gives two entries.
        for (const QAction *a : w->actions())
            texts << who + QStringLiteral("|action|") + a->text() + u'|' + a->toolTip();
    }
    return texts;
}

// What one run of the program showed, held as plain strings so that it outlives the windows it was
// read from. titles and fileItems repeat part of main without the object names, because the tests
// compare them with literal lists.
struct Snapshot
{
    QStringList titles;
    QStringList fileItems;
    QStringList main;
    QStringList note;
    QString cancelButton;
};

// Starts a program with one note, reads its texts and lets it close on return. The language is the
// one installed by the caller at that moment, so a translation has to be installed before the
// call.
Snapshot Take()
{
    testing::ProgramRun run;
    // QVERIFY leaves its function with a plain return, which does not compile in a function that
    // returns a Snapshot; the lambda gives it a void one. A failure is recorded and ends the
    // lambda, but Take goes on.
    [&] { QVERIFY(run.writeNote(1, QStringLiteral("Shopping"))); }();
    Snapshot s;
    // When the start fails the lists stay empty, and the comparison of the titles in the caller
    // then fails.
    if (!run.start())
        return s;
    const QMenuBar *bar = run.main->findChild<QMenuBar *>(QStringLiteral("mnuMain"));
    for (const QAction *a : bar->actions())
        s.titles << a->text();
    // Separators are left out because their text is empty in both languages, and
    // mainWindowLanguage demands that German and English items differ.
    for (const QAction *a : run.main->findChild<QMenu *>(QStringLiteral("mnuFile"))->actions()) {
        if (!a->isSeparator())
            s.fileItems << a->text();
    }
    s.main = Texts(run.main.get());
    s.note = Texts(run.note(1));
    // The pop-up menu is shared by the notes, not a child of one.
    s.note << QStringLiteral("popEdit|QMenu|title|") + run.note(1)->popEdit->title();
    // A standard button takes its text from Qt's own catalogue and not from the program's, so it
    // shows whether Qt was switched to the same language.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    s.cancelButton = box.button(QDialogButtonBox::Cancel)->text();
    return s;
}

// The letters marked with "&" in a menu's items.
QString Accelerators(const QList<QAction *> &actions)
{
    // At most one letter is taken from an item, in lower case, so that "&Datei" and "ö&ffnen" give
    // "df". Items without a mark add nothing.
    QString letters;
    for (const QAction *a : actions) {
        const QString t = a->text();
        // "&&" stands for a literal ampersand, so the search jumps over both characters. In "A &&
        // &B" the hit at 2 is skipped, the search resumes at 4, finds the mark at 5 and yields
        // "b". An "&" at the very end has no letter after it and ends the loop.
        for (qsizetype i = t.indexOf(u'&'); i >= 0 && i + 1 < t.size(); i = t.indexOf(u'&', i + 2)) {
            if (t.at(i + 1) != u'&') {
                letters += t.at(i + 1).toLower();
                break;
            }
        }
    }
    return letters;
}

// Gives the first letter that occurs again further on, or an empty string when all differ. "nfld"
// gives nothing, "nfdn" gives "n".
QString FirstRepeated(const QString &letters)
{
    for (qsizetype i = 0; i < letters.size(); ++i) {
        // The search starts behind position i, so a hit is at 1 or later and "> 0" is the same as
        // "found"; a miss is -1.
        if (letters.indexOf(letters.at(i), i + 1) > 0)
            return letters.at(i);
    }
    return {};
}

} // namespace

// Qt Test runs initTestCase before the other slots, and they rely on that: the English snapshot
// has to exist, and it has to be taken while no translation is installed.
class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void chooseTranslation_data();
    void chooseTranslation();
    void mainWindowLanguage_data();
    void mainWindowLanguage();
    void acceleratorsUniqueInEachMenu();
    void dialogsInGerman();
    void germanTextsFitTheirControls_data();
    void germanTextsFitTheirControls();

private:
    // The untranslated texts, written once in initTestCase and only read afterwards.
    Snapshot m_english;
};

void TestTranslations::initTestCase()
{
    QVERIFY(ShippedTranslations().contains(QStringLiteral("de")));
    m_english = Take();
    // Also proves that the start in Take succeeded, since a failed one leaves titles empty.
    // Without this, two empty snapshots could later pass as equal.
    QCOMPARE(m_english.titles, (QStringList{"&File", "&Setup", "&Help"}));
}

// The wanted languages come in order of preference with hyphens, as in "de-DE", while the shipped
// names use underscores, as in "pt_BR". An empty result stands for the program's built-in English.
void TestTranslations::chooseTranslation_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QStringList>("shipped");
    QTest::addColumn<QString>("chosen");
    const QStringList de{"de"};
    QTest::newRow("German") << QStringList{"de-DE", "de"} << de << "de";
    QTest::newRow("Austrian German falls back to German") << QStringList{"de-AT"} << de << "de";
    QTest::newRow("letter case of the name") << QStringList{"DE-de"} << de << "de";
    QTest::newRow("second choice when the first is not shipped") << QStringList{"fr-FR", "fr", "de"} << de << "de";
    // English needs no shipped translation, so it has to end the search; if it were passed over as
    // not shipped, this user would get German.
    QTest::newRow("English first wins over a later German") << QStringList{"en-US", "de-DE"} << de << "";
    QTest::newRow("British English") << QStringList{"en-GB"} << de << "";
    QTest::newRow("C locale") << QStringList{"C"} << de << "";
    QTest::newRow("POSIX locale") << QStringList{"POSIX"} << de << "";
    QTest::newRow("no languages") << QStringList{} << de << "";
    QTest::newRow("nothing shipped") << QStringList{"de-DE"} << QStringList{} << "";
    // The longer name is preferred: "pt-BR" matches both "pt" and "pt_BR", and the one with the
    // region is expected.
    QTest::newRow("region before language") << QStringList{"pt-BR"} << QStringList{"pt", "pt_BR"} << "pt_BR";
    // Shortening goes one way only. "pt" may serve a user who asks for "pt-BR", but "pt_BR" does
    // not serve one who asks for "pt-PT" or plain "pt".
    QTest::newRow("another region is not taken") << QStringList{"pt-PT", "pt"} << QStringList{"pt_BR"} << "";
    // With no "sr_Latn_RS" shipped, the region is dropped first, which leaves "sr_Latn"; plain
    // "sr" would lose the script as well.
    QTest::newRow("script and region") << QStringList{"sr-Latn-RS"} << QStringList{"sr", "sr_Latn"} << "sr_Latn";
}

void TestTranslations::chooseTranslation()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QStringList, shipped);
    QFETCH(QString, chosen);
    QCOMPARE(ChooseTranslation(uiLanguages, shipped), chosen);
}

void TestTranslations::mainWindowLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("fileItems");
    QTest::addColumn<QString>("cancelButton");
    const QStringList german{"&Datei", "&Einstellungen", "&Hilfe"};
    // The letter after "&" is part of the expected text, so moving a mark in the translation means
    // changing it here too.
    const QStringList germanFile{"&Neue Notiz", "Datei ö&ffnen", "&Löschen", "&Drucken", "&Alarm stellen",
                                 "&Bearbeiten", "Alle a&usblenden", "Alle an&zeigen",
                                 "Alle überlappend an&ordnen", "Alle lö&schen", "Be&enden"};
    QTest::newRow("de_DE") << "de_DE" << "de" << german << germanFile << "Abbrechen";
    // No "de_CH" is expected to be installed; the Swiss locale is served by "de".
    QTest::newRow("de_CH") << "de_CH" << "de" << german << germanFile << "Abbrechen";
    // Without a translation of the program's own, Qt's dialogs stay English as well.
    for (const char *english : {"C", "en_US", "en_GB", "fr_FR", "ja_JP"})
        QTest::newRow(english) << english << "" << QStringList() << QStringList() << "";
}

// Every text of the main window and a note window in the user's language; where the
// program has no translation for it, exactly the English of an untranslated run.
void TestTranslations::mainWindowLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, installed);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, fileItems);
    QFETCH(QString, cancelButton);

    // Has to come before Take, because the windows pick up their texts while they are built.
    ProgramTranslations translations;
    QCOMPARE(translations.install(QLocale(locale)), installed);
    const Snapshot s = Take();
    // An empty name means that nothing was installed. The whole lists are compared then, so a
    // single text that changed its language is enough to fail, the Cancel button of Qt included.
    if (installed.isEmpty()) {
        QCOMPARE(s.titles, m_english.titles);
        QCOMPARE(s.fileItems, m_english.fileItems);
        QCOMPARE(s.main, m_english.main);
        QCOMPARE(s.note, m_english.note);
        QCOMPARE(s.cancelButton, m_english.cancelButton);
        return;
    }
    QCOMPARE(s.titles, titles);
    // The File menu grows; each item is in the language, the known ones as written here.
    for (const QString &item : fileItems)
        QVERIFY2(s.fileItems.contains(item), qPrintable(item));
    // With equal counts the items can be compared position by position. One that reads the same in
    // both languages counts as untranslated, so a new item whose German equals its English would
    // fail here.
    QCOMPARE(s.fileItems.size(), m_english.fileItems.size());
    for (int i = 0; i < s.fileItems.size(); ++i)
        QVERIFY2(s.fileItems.at(i) != m_english.fileItems.at(i), qPrintable(s.fileItems.at(i)));
    // Only the number is compared, since many entries, such as empty tips, are rightly the same in
    // both languages.
    QCOMPARE(s.main.size(), m_english.main.size());
    // One note is counted in the singular.
    QVERIFY(s.main.contains(u"lblOnFile|QLabel|label|1 Notiz"_qs));
    // The note's menus are translated too.
    QVERIFY(s.note.contains(u"popEdit|QMenu|title|&Bearbeiten"_qs));
    // Left to the end so that the program's own texts have already been checked when the test is
    // skipped; only the Cancel button depends on Qt's catalogue.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
        QSKIP("Qt's own translations are not installed (Debian package qt6-translations-l10n)");
    QCOMPARE(s.cancelButton, cancelButton);
}

// In German, the letter marked in each menu's items picks one item only.
void TestTranslations::acceleratorsUniqueInEachMenu()
{
    ProgramTranslations translations;
    QCOMPARE(translations.install(QLocale(QStringLiteral("de_DE"))), u"de"_qs);
    testing::ProgramRun run;
    QVERIFY(run.writeNote(1, QStringLiteral("Shopping")));
    QVERIFY(run.start());
    // The bar is a menu of its own for this purpose, as its titles share one set of letters, but
    // it is no QMenu and the searches below would not find it.
    QList<const QWidget *> menus{run.main->findChild<QMenuBar *>(QStringLiteral("mnuMain"))};
    for (const QMenu *m : run.main->findChildren<QMenu *>())
        menus << m;
    for (const QMenu *m : run.note(1)->findChildren<QMenu *>())
        menus << m;
    // A lower bound, so that the loop cannot pass because the searches found next to nothing.
    QVERIFY(menus.size() >= 9);
    for (const QWidget *m : menus) {
        // Letters are compared within one menu only; two different menus may use the same one.
        const QString letters = Accelerators(m->actions());
        QVERIFY2(FirstRepeated(letters).isEmpty(),
                 qPrintable(m->objectName() + QStringLiteral(": \"") + FirstRepeated(letters) + QStringLiteral("\" twice in ") + letters));
    }
}

// Texts kept in tables and translated where they are used, in the dialogs of their own.
void TestTranslations::dialogsInGerman()
{
    ProgramTranslations translations;
    QCOMPARE(translations.install(QLocale(QStringLiteral("de_DE"))), u"de"_qs);

    NoteEntry slot;
    // A fixed moment, 22 December 2026 at 15:42, keeps the dialog independent of the day the test
    // runs.
    ManualClock clock(*DateTime::encode(2026, 12, 22, 15, 42));
    TfrmAlarm alarm(slot, QStringLiteral("Einkauf"), clock, {});
    QCOMPARE(alarm.windowTitle(), u"Alarm [Einkauf]"_qs);
    QCOMPARE(alarm.findChild<QPushButton *>(QStringLiteral("btnSet"))->text(), u"&Stellen"_qs);
    QCOMPARE(alarm.findChild<QPushButton *>(QStringLiteral("btnToday"))->text(), u"Heute"_qs);
    QCOMPARE(alarm.findChild<QPushButton *>(QStringLiteral("btnYearBack"))->toolTip(), u"Ein Jahr zurück"_qs);
    // The list begins with Sunday, so item 0 is "Sonntag" and not "Montag".
    QCOMPARE(alarm.findChild<QListWidget *>(QStringLiteral("lstWeekdays"))->item(0)->text(), u"Sonntag"_qs);

    SettingsRecord settings;
    // Index 0 is the colour that the accessible name below is expected to report as "schwarz".
    settings.textColorIndex = 0;
    TfrmColor colour(settings, [] {});
    QVERIFY(colour.findChild<QLabel *>(QStringLiteral("lblInfo"))->text().startsWith(u"Linksklick"_qs));
    QVERIFY2(colour.findChild<QWidget *>(QStringLiteral("clgColor"))->accessibleName().startsWith(u"Farben: schwarz"_qs),
             qPrintable(colour.findChild<QWidget *>(QStringLiteral("clgColor"))->accessibleName()));
}

// In German every label, button and group box of a dialog is as large as its text needs.
void TestTranslations::germanTextsFitTheirControls_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("alarm") << u"alarm"_qs;
    QTest::newRow("colour") << u"colour"_qs;
    QTest::newRow("find") << u"find"_qs;
    QTest::newRow("replace") << u"replace"_qs;
}

void TestTranslations::germanTextsFitTheirControls()
{
    QFETCH(QString, window);
    ProgramTranslations translations;
    QCOMPARE(translations.install(QLocale(QStringLiteral("de_DE"))), u"de"_qs);
    // The slot, the clock and the settings are declared before the dialog. Locals are destroyed in
    // reverse order, so they outlive it.
    NoteEntry slot;
    ManualClock clock(*DateTime::encode(2026, 12, 22, 15, 42));
    SettingsRecord settings;
    std::unique_ptr<QWidget> dialog;
    if (window == u"alarm")
        dialog = std::make_unique<TfrmAlarm>(slot, QStringLiteral("Einkauf"), clock, std::function<void()>{});
    else if (window == u"colour")
        dialog = std::make_unique<TfrmColor>(settings, [] {});
    else
        dialog = std::make_unique<FindReplaceDialog>(window == u"find" ? FindReplaceDialog::Kind::Find
                                                                       : FindReplaceDialog::Kind::Replace,
                                                    nullptr);
    // The dialog is not shown, so it has to be given the size its contents ask for before anything
    // is measured.
    dialog->adjustSize();
    int measured = 0;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        const QSize need = LayoutProbe::textNeed(w);
        // Skips widgets for which the probe reports no size and those hidden inside the dialog.
        // isVisibleTo is needed because isVisible is false for every child of a window that is not
        // shown.
        if (need.isEmpty() || !w->isVisibleTo(dialog.get()))
            continue;
        ++measured;
        QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
                 qPrintable(QStringLiteral("%1 \"%2\" is %3x%4, its text needs %5x%6")
                                .arg(w->objectName(), w->property(qobject_cast<QGroupBox *>(w) ? "title" : "text").toString())
                                .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height())));
    }
    // Guards against a probe or a search that finds nothing, which would let the loop pass without
    // a check.
    QVERIFY(measured >= 3);
}

// The tests build widgets, so they need the full application object that this macro creates.
QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
