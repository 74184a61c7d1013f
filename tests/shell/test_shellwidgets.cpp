/*
 * Checks the dialog look, the help viewer with its files, and the drawn pictures, mostly by
 * sending rows of data through one test body. Look tests build a SampleDialog, pass it to
 * ApplyLook and read back frames, roles and grabbed pixels. Help tests take paths from HelpFile or
 * HelpFiles, then search the raw HTML or open it in a HelpViewer and read the QTextBrowser inside.
 * Anchors, Links and AsInHelp bring texts into forms that can be compared between languages. Each
 * test makes its own windows, so none depends on what an earlier one left open.
 */
#include "shared/Pictures.h"
#include "platform/HelpViewer.h"
#include "platform/Look.h"
#include "tests/support/Files.h"

#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTranslator>
#include <QtTest>

using namespace orvane;
using namespace orvane::testing;

namespace {

// A dialog of the kinds of frames the windows use.
struct SampleDialog
{
    QDialog dialog;
    QListWidget *list = new QListWidget(&dialog);
    QFrame *panel = new QFrame(&dialog);
    QFrame *line = new QFrame(&dialog);
    QFrame *kept = new QFrame(&dialog);
    QPushButton *button = new QPushButton(QStringLiteral("OK"), &dialog);

    SampleDialog()
    {
        panel->setFrameShape(QFrame::StyledPanel);
        line->setFrameShape(QFrame::HLine);
        kept->setFrameShape(QFrame::Box);
        kept->setFrameShadow(QFrame::Plain);
        // The mark has to be there before ApplyLook runs. It matters in the 3D row, where the
        // other frames must turn Sunken while this one stays Plain; in the flat row Plain is the
        // result either way.
        kept->setProperty(kLookKeepsFrame, true);
    }
};

// ORVANE_SOURCE_DIR has to be a string literal, as it is joined with "/dist/" at compile time. The
// files read are thus those in the source tree, not installed ones.
QString HelpFile(const QString &name = QStringLiteral("JOTPAD.HLP"))
{
    return QStringLiteral(ORVANE_SOURCE_DIR "/dist/") + name;
}

// Every help file the program ships: the English one and one per translation.
const QStringList &HelpFiles()
{
    // A name added here is picked up by the topic and link tests. The comparison with the English
    // help has rows of its own and needs one more for each translation.
    static const QStringList files{QStringLiteral("JOTPAD.HLP"), QStringLiteral("JOTPAD_DE.HLP")};
    return files;
}

// The topics of a help file: its anchors, in order.
QStringList Anchors(const QString &html)
{
    QStringList out;
    static const QRegularExpression anchor(QStringLiteral("<a name=\"([^\"]+)\""));
    for (const auto &m : anchor.globalMatch(html))
        out << m.captured(1);
    return out;
}

QStringList Links(const QString &html)
{
    QStringList out;
    static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
    for (const auto &m : link.globalMatch(html))
        out << m.captured(1);
    return out;
}

// A menu text as the help writes it: no accelerator, no trailing dots.
QString AsInHelp(QString text)
{
    // The dots go before the trim, because a space may stand in front of them: "&Color ..."
    // becomes "Color ...", then "Color " and at last "Color". "Restore from Bac&kup..." gives
    // "Restore from Backup".
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name plus _data. QFETCH
// finds a column by its name and type, so a column renamed or retyped in one of the pair has to
// change in the other too.
class TestShellWidgets : public QObject
{
    Q_OBJECT
private slots:
    void looksDiffer_data()
    {
        QTest::addColumn<bool>("style3D");
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("shadow");
        QTest::newRow("3D") << true << int(QPalette::Button) << int(QFrame::Sunken);
        QTest::newRow("flat") << false << int(QPalette::Base) << int(QFrame::Plain);
    }

    void looksDiffer()
    {
        QFETCH(bool, style3D);
        QFETCH(int, background);
        QFETCH(int, shadow);
        SampleDialog sample;
        // Switching from the other look must leave nothing of it behind.
        ApplyLook(&sample.dialog, !style3D);
        ApplyLook(&sample.dialog, style3D);
        QCOMPARE(int(sample.dialog.backgroundRole()), background);
        QVERIFY(sample.dialog.autoFillBackground());
        QCOMPARE(int(sample.list->frameShadow()), shadow);
        QCOMPARE(int(sample.panel->frameShadow()), shadow);
        QCOMPARE(int(sample.line->frameShadow()), shadow);
        QCOMPARE(sample.line->frameShape(), QFrame::HLine);
        QCOMPARE(sample.kept->frameShadow(), QFrame::Plain);
        QCOMPARE(sample.kept->frameShape(), QFrame::Box);
        QVERIFY(!sample.button->isFlat());
        QCOMPARE(sample.dialog.property(kLookIs3D).toBool(), style3D);
    }

    void looksDrawDifferently()
    {
        SampleDialog sample;
        sample.dialog.resize(200, 200);
        sample.list->setGeometry(0, 0, 90, 90);
        sample.panel->setGeometry(100, 100, 80, 80);
        ApplyLook(&sample.dialog, true);
        // The panel covers rows 100 to 179 (100 + 80 - 1), and column 140 is its middle, away from
        // the corners. The two pixels compared later are therefore on its top and bottom edges.
        // The positions count image pixels, which equal widget coordinates at a device pixel ratio
        // of 1.
        const QImage raised = sample.dialog.grab().toImage();
        ApplyLook(&sample.dialog, false);
        const QImage flat = sample.dialog.grab().toImage();
        QVERIFY(raised != flat);
        // Flat: the panel's border is one colour all round; 3D: top and bottom edges differ.
        QCOMPARE(flat.pixelColor(140, 100), flat.pixelColor(140, 179));
        QVERIFY(raised.pixelColor(140, 100) != raised.pixelColor(140, 179));
    }

    void helpAnswersEveryTopic_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("context");
        for (const QString &name : HelpFiles()) {
            for (const char *context : {"HLP_MAIN", "10", "20"})
                QTest::addRow("%s %s", qPrintable(name), context) << name << QString::fromLatin1(context);
        }
    }

    void helpAnswersEveryTopic()
    {
        QFETCH(QString, name);
        QFETCH(QString, context);
        const QString html = ReadText(HelpFile(name));
        // Looks in the file itself first, so a topic missing from the text fails here and not as a
        // viewer that did not scroll. Either a name or an id will do as the target.
        QVERIFY(html.contains(QStringLiteral("name=\"%1\"").arg(context))
                || html.contains(QStringLiteral("id=\"%1\"").arg(context)));

        HelpViewer viewer;
        viewer.resize(500, 300);
        QVERIFY(viewer.showTopic(HelpFile(name), context));
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        // The viewer stands at the topic: its anchor is at the top of the view.
        auto *shown = viewer.findChild<QTextBrowser *>();
        QCOMPARE(shown->source().fragment(), context);
        // The contents topic may stand at the very top, where the scroll value is 0, so only the
        // other topics must have moved the bar. The window is kept at 500 by 300 so that there is
        // something to scroll, and the check is repeated while the layout settles.
        if (context != QLatin1String("HLP_MAIN"))
            QTRY_VERIFY(shown->verticalScrollBar()->value() > 0);
        QVERIFY(viewer.isVisible());
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Orvane Notes Help"));
        auto *browser = viewer.findChild<QTextBrowser *>();
        QVERIFY(browser->toPlainText().contains(QStringLiteral("Orvane Notes Pro")));
        viewer.quit();
        QVERIFY(!viewer.isVisible());
    }

    void helpMovesToTopicAndFollowsLinks()
    {
        HelpViewer viewer;
        viewer.resize(500, 300);
        QVERIFY(viewer.showTopic(HelpFile(), QStringLiteral("HLP_MAIN")));
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        auto *browser = viewer.findChild<QTextBrowser *>();
        QScrollBar *bar = browser->verticalScrollBar();
        // Until the text is laid out the bar has no range and its value stays 0. Waiting for a
        // range gives atContents a meaning; the later comparisons need only the order of the
        // positions, not exact pixels.
        QTRY_VERIFY(bar->maximum() > 0);
        const int atContents = bar->value();
        QVERIFY(viewer.showTopic(HelpFile(), QStringLiteral("20")));
        QTRY_VERIFY(bar->value() > atContents);
        const int atToolBar = bar->value();
        // A link inside the help, as a click on it does.
        browser->setSource(QUrl(QStringLiteral("#HLP_MAIN")));
        QTRY_VERIFY(bar->value() < atToolBar);
        QVERIFY(browser->toPlainText().contains(QStringLiteral("Orvane Notes Pro")));
    }

    void helpLinksLandOnTopics_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : HelpFiles())
            QTest::newRow(qPrintable(name)) << name;
    }

    void helpLinksLandOnTopics()
    {
        QFETCH(QString, name);
        const QString html = ReadText(HelpFile(name));
        const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        int links = 0;
        for (const auto &m : link.globalMatch(html)) {
            ++links;
            QVERIFY2(html.contains(QStringLiteral("name=\"%1\"").arg(m.captured(1))), qPrintable(m.captured(1)));
        }
        // Without a lower limit, a file with no links, or one the expression no longer matches,
        // would pass the loop untested.
        QVERIFY(links > 10);
    }

    // A translated help is the same help: the same topics in the same order, linked
    // the same way, in its own language.
    void translatedHelpCoversTheSameTopics_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("contents");
        QTest::newRow("German") << "JOTPAD_DE.HLP" << "de" << "Inhalt";
    }

    void translatedHelpCoversTheSameTopics()
    {
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(QString, contents);
        const QString english = ReadText(HelpFile());
        const QString translated = ReadText(HelpFile(name));
        QVERIFY2(!translated.isEmpty(), qPrintable(name));
        // Two empty lists are equal, so the English one must first be shown to hold something. The
        // comparisons after it take order and repeats into account: a topic moved, doubled or left
        // out in the translation fails.
        QVERIFY(Anchors(english).size() > 15);
        QCOMPARE(Anchors(translated), Anchors(english));
        QCOMPARE(Links(translated), Links(english));
        QVERIFY(translated.contains(QStringLiteral("<html lang=\"%1\">").arg(language)));

        HelpViewer viewer;
        QVERIFY(viewer.showTopic(HelpFile(name), QStringLiteral("10")));
        const QString text = viewer.findChild<QTextBrowser *>()->toPlainText();
        QVERIFY(text.contains(contents));
        // Read as UTF-8, as the file says it is.
        QVERIFY(text.contains(QStringLiteral("Gelöschte Notizen zurückholen")));
    }

    // The help names each command as the menus, in that language, do.
    void helpNamesTheCommandsAsTheMenusDo_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        const char *main = "orvane::TfrmMain";
        const char *rows[][2] = {
            {main, "&New Note"}, {main, "&Open a File"}, {main, "&Set Alarm"}, {main, "&Hide All"},
            {main, "&Show All"}, {main, "&Cascade All"}, {main, "&Bring All Notes Here"},
            {main, "De&lete All"}, {main, "Restore from Bac&kup..."}, {main, "E&xit"},
            {main, "&Windows Default"}, {main, "&3D Style"}, {main, "&Vertical Only"},
            {main, "&Horizontal Only"}, {main, "Show &Hints"}, {main, "Show &Date/Time/Alarm"},
            {main, "Start at &Login"}, {main, "&Color ..."}, {main, "&Font ..."},
            {main, "&Help Contents"}, {main, "Copy &Program for a Friend"}, {main, "&About Orvane Notes"},
            {"orvane::DeletedNotesCommands", "Deleted No&tes..."},
            {"orvane::TfrmNote", "&Main Window"}, {"orvane::TfrmNote", "Select &All"},
            {"orvane::TfrmNote", "Cu&t"}, {"orvane::TfrmNote", "&Paste"},
            {"orvane::TrayIcon", "&Main Window"},
            {"orvane::BackupDialog", "&Restore"}, {"orvane::BackupDialog", "&Close"},
        };
        // The text goes in as an argument of %s, so nothing in it is taken for a format. The pair
        // must match the translation's key exactly, with ampersands and dots: the class is the
        // context, the text the source.
        for (const auto &row : rows)
            QTest::addRow("%s", row[1]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }

    void helpNamesTheCommandsAsTheMenusDo()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QTranslator german;
        QVERIFY(german.load(QStringLiteral("jotpad_de"), QStringLiteral(":/translations")));
        // The translator is asked directly and never installed, so the texts of the widgets stay
        // as they are. translate() gives an empty string for a pair it does not know, which the
        // next check reports.
        const QString germanText = german.translate(qPrintable(context), qPrintable(source));
        QVERIFY2(!germanText.isEmpty(), "not translated");
        // The command is looked for in both files in the form AsInHelp makes: "De&lete All" must
        // be found as "Delete All" in the English text, and its German translation in the German
        // text.
        const struct { QString file; QString term; } cases[] = {
            {HelpFile(), AsInHelp(source)},
            {HelpFile(QStringLiteral("JOTPAD_DE.HLP")), AsInHelp(germanText)},
        };
        for (const auto &c : cases) {
            HelpViewer viewer;
            QVERIFY(viewer.showTopic(c.file, QStringLiteral("HLP_MAIN")));
            QVERIFY2(viewer.findChild<QTextBrowser *>()->toPlainText().contains(c.term),
                     qPrintable(c.file + QStringLiteral(": ") + c.term));
        }
    }

    // What the program no longer does is not in the help.
    void helpSaysNothingOutdated_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outdated");
        QTest::newRow("deleted notes are kept") << "JOTPAD.HLP" << "cannot be brought back";
        QTest::newRow("Alt+F4 in a note hides it") << "JOTPAD.HLP" << "<td>Alt+F4</td><td>End the program";
        QTest::newRow("Exit has Ctrl+Q") << "JOTPAD.HLP" << "<b>Exit</b> (Alt+F4)";
    }

    void helpSaysNothingOutdated()
    {
        QFETCH(QString, name);
        QFETCH(QString, outdated);
        // simplified() turns line breaks and runs of spaces into single spaces, so a phrase
        // wrapped over two lines is still found.
        const QString html = ReadText(HelpFile(name)).simplified();
        // An empty text contains no outdated phrase and would pass, hence the minimum length.
        QVERIFY(html.size() > 1000);
        QVERIFY2(!html.contains(outdated), qPrintable(outdated));
    }

    // The help file the program opens for its language.
    void helpFileForTheLanguage_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("opened");
        const QStringList both{"JOTPAD.HLP", "JOTPAD_DE.HLP"};
        // An empty language opens the English file, and a region falls back to its language:
        // "de_AT" gives the German file. Where that file does not exist, the English one is
        // opened.
        QTest::newRow("English") << both << "" << "JOTPAD.HLP";
        QTest::newRow("German") << both << "de" << "JOTPAD_DE.HLP";
        QTest::newRow("German of a region") << both << "de_AT" << "JOTPAD_DE.HLP";
        QTest::newRow("a language without its help") << both << "fr" << "JOTPAD.HLP";
        QTest::newRow("German help missing") << QStringList{"JOTPAD.HLP"} << "de" << "JOTPAD.HLP";
        QTest::newRow("names in small letters") << QStringList{"jotpad.hlp", "jotpad_de.hlp"} << "de"
                                                << "jotpad_de.hlp";
    }

    void helpFileForTheLanguage()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, language);
        QFETCH(QString, opened);
        QTemporaryDir dir;
        for (const QString &name : present)
            QVERIFY(WriteFile(dir.filePath(name), {}));
        // The directory is handed over with its closing slash. The result has to carry the name as
        // it is written on disk, so for "de" with small-letter files the path ends in
        // jotpad_de.hlp.
        QCOMPARE(HelpFileFor(dir.path() + QLatin1Char('/'), language), dir.filePath(opened));
    }

    void helpExplainsEveryCommand_data()
    {
        QTest::addColumn<QString>("term");
        for (const char *term : {"Ctrl+N", "Ctrl+O", "Ctrl+D", "Ctrl+P", "Ctrl+A", "Ctrl+F", "Ctrl+R",
                                 "Ctrl+M", "Ctrl+Up", "Ctrl+Down", "F10", "Esc", "Alt+F4", "F1", "Enter",
                                 "Space", "Hide All", "Show All", "Cascade All", "Delete All", "Exit",
                                 "Windows Default", "3D Style", "Vertical Only", "Horizontal Only",
                                 "Show Hints", "Show Date/Time/Alarm", "Color ...", "Font ...",
                                 "Help Contents", "Copy Program for a Friend", "About Orvane Notes",
                                 "Main Window", "Select All", "Replace All", "Repeat Settings",
                                 ".JTN", "JotPad.INI", "setup", "Orvane Technology", "Ctrl+Q", "Ctrl+Z",
                                 "tray", "Start at Login", "Bring All Notes Here", "Restore from Backup",
                                 "Deleted Notes", "several computers", "Syncthing"})
            QTest::newRow(term) << QString::fromLatin1(term);
    }

    void helpExplainsEveryCommand()
    {
        QFETCH(QString, term);
        HelpViewer viewer;
        QVERIFY(viewer.showTopic(HelpFile(), QStringLiteral("HLP_MAIN")));
        QVERIFY(viewer.findChild<QTextBrowser *>()->toPlainText().contains(term));
    }

    void helpFileMissing()
    {
        QTemporaryDir dir;
        HelpViewer viewer;
        // The new directory is empty. A failed showTopic must report false and also leave the
        // window closed, not open it without text.
        QVERIFY(!viewer.showTopic(dir.filePath(QStringLiteral("JOTPAD.HLP")), QStringLiteral("HLP_MAIN")));
        QVERIFY(!viewer.isVisible());
    }

    void picturesAreDrawn_data()
    {
        QTest::addColumn<QPixmap>("picture");
        QTest::addColumn<QSize>("size");
        QTest::newRow("New") << ToolbarPicture(ToolPicture::New, 32) << QSize(32, 32);
        QTest::newRow("Open") << ToolbarPicture(ToolPicture::Open, 32) << QSize(32, 32);
        QTest::newRow("Delete") << ToolbarPicture(ToolPicture::Delete, 24) << QSize(24, 24);
        QTest::newRow("Print") << ToolbarPicture(ToolPicture::Print, 32) << QSize(32, 32);
        QTest::newRow("Help") << ToolbarPicture(ToolPicture::Help, 48) << QSize(48, 48);
        QTest::newRow("Exit") << ToolbarPicture(ToolPicture::Exit, 32) << QSize(32, 32);
        QTest::newRow("list") << NoteListPicture() << QSize(16, 16);
        QTest::newRow("logo") << OrvaneLogo() << QSize(176, 50);
        QTest::newRow("done") << DonePicture() << QSize(24, 24);
        QTest::newRow("icon 16") << ProgramIcon().pixmap(16, 16) << QSize(16, 16);
        QTest::newRow("icon 48") << ProgramIcon().pixmap(48, 48) << QSize(48, 48);
    }

    // One icon a run, whoever asks for it.
    void programIconDrawnOnce()
    {
        const QIcon first = ProgramIcon();
        QCOMPARE(ProgramIcon().cacheKey(), first.cacheKey());
        QCOMPARE(first.availableSizes().size(), 7);
    }

    void picturesAreDrawn()
    {
        QFETCH(QPixmap, picture);
        QFETCH(QSize, size);
        QCOMPARE(picture.size(), size);
        const QImage image = picture.toImage();
        // A pixel counts when its alpha is above 128, each comparison adding 0 or 1. For 32 by 32
        // the count must lie between 103 and 1023, for 16 by 16 between 26 and 255.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        // Something is drawn, and it is a picture rather than a filled square.
        QVERIFY(opaque > image.width() * image.height() / 10);
        QVERIFY(opaque < image.width() * image.height());
    }

    void disabledPictureIsGreyButVisible()
    {
        const QImage normal = ToolbarPicture(ToolPicture::Delete, 32).toImage();
        const QImage disabled = DisabledPicture(ToolbarPicture(ToolPicture::Delete, 32)).toImage();
        int visible = 0;
        int darkest = 255;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb c = disabled.pixel(x, y);
                // Grey means equal red, green and blue, and for such a colour qGray() returns that
                // same value, so darkest is the real tone. Starting at 255, it fails its limit
                // when nothing visible was found.
                QCOMPARE(qRed(c), qGreen(c));
                QCOMPARE(qGreen(c), qBlue(c));
                if (qAlpha(c) > 100) {
                    ++visible;
                    darkest = qMin(darkest, qGray(c));
                }
                // Where the coloured picture is fully transparent the disabled one must be too, or
                // its background would show as a grey square.
                if (qAlpha(normal.pixel(x, y)) == 0)
                    QCOMPARE(qAlpha(c), 0);
            }
        QVERIFY(visible > 100);
        QVERIFY(darkest < 140); // the outline still reads against a grey button
    }
};

// QTEST_MAIN makes a QApplication before the tests run, which the widgets and pixmaps need. The
// moc file is included because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestShellWidgets)
#include "test_shellwidgets.moc"
