/*
 * Checks the shared look of the windows, the help viewer and the drawn pictures. The look tests
 * apply ApplyLook to a sample dialog and compare both the frame properties and the rendered
 * pixels. The help tests open the real help file from the source tree, partly through HelpViewer
 * and partly as raw HTML, so a topic or link missing from the file fails here as well as a fault
 * in the viewer. The picture tests count pixels by their transparency and colour instead of
 * comparing with stored images.
 */
#include "shared/Pictures.h"
#include "platform/HelpViewer.h"
#include "platform/Look.h"

#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

using namespace orvane;

namespace {

// A dialog of the kinds of frames the windows use.
struct SampleDialog
{
    // Declared first because members are initialised in order and the widgets below take its
    // address as parent. As their parent it also deletes them, so the struct needs no destructor.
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
        // Marks this frame as one whose own shape and shadow ApplyLook must leave alone.
        kept->setProperty(kLookKeepsFrame, true);
    }
};

// ORVANE_SOURCE_DIR has to be defined by the build as a string literal, since it is joined to the
// rest of the path at compile time.
QString HelpFile()
{
    return QStringLiteral(ORVANE_SOURCE_DIR "/dist/JOTPAD.HLP");
}

} // namespace

class TestShellWidgets : public QObject
{
    Q_OBJECT
private slots:
    void looksDiffer_data()
    {
        QTest::addColumn<bool>("style3D");
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("shadow");
        // The palette role and the shadow are stored as plain int, and the test converts the
        // actual values to int to match.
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
        // The 3D row is the telling one: there the other frames turn Sunken, and only the property
        // keeps this one Plain.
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
        // The panel covers y = 100 to 179, so the pixels read below at x = 140 lie on its top and
        // bottom edges, well away from the corners.
        sample.panel->setGeometry(100, 100, 80, 80);
        ApplyLook(&sample.dialog, true);
        // grab() renders the dialog without showing it, so no window has to appear for this test.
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
        QTest::addColumn<QString>("context");
        QTest::newRow("HLP_MAIN") << "HLP_MAIN";
        QTest::newRow("10") << "10";
        QTest::newRow("20") << "20";
    }

    void helpAnswersEveryTopic()
    {
        QFETCH(QString, context);
        QFile file(HelpFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw file is searched first, so that a topic missing from the help text is told apart
        // from a viewer that fails to open it.
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY(html.contains(QStringLiteral("name=\"%1\"").arg(context))
                || html.contains(QStringLiteral("id=\"%1\"").arg(context)));

        HelpViewer viewer;
        // showTopic brings the window up itself; the test never calls show().
        QVERIFY(viewer.showTopic(HelpFile(), context));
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
        // The window is made small so that the text does not fit and the scroll bar has a range;
        // without one, no jump could be measured.
        viewer.resize(500, 300);
        QVERIFY(viewer.showTopic(HelpFile(), QStringLiteral("HLP_MAIN")));
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        auto *browser = viewer.findChild<QTextBrowser *>();
        QScrollBar *bar = browser->verticalScrollBar();
        // The text is laid out while events are processed, so the range is waited for rather than
        // read at once.
        QTRY_VERIFY(bar->maximum() > 0);
        const int atContents = bar->value();
        // The same viewer is used again, so this tests moving within an open document. Topic 20
        // must lie further down than HLP_MAIN.
        QVERIFY(viewer.showTopic(HelpFile(), QStringLiteral("20")));
        QTRY_VERIFY(bar->value() > atContents);
        const int atToolBar = bar->value();
        // A link inside the help, as a click on it does.
        browser->setSource(QUrl(QStringLiteral("#HLP_MAIN")));
        QTRY_VERIFY(bar->value() < atToolBar);
        QVERIFY(browser->toPlainText().contains(QStringLiteral("Orvane Notes Pro")));
    }

    void helpLinksLandOnTopics()
    {
        QFile file(HelpFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        // Captures the target without its hash sign: href="#20" gives 20, and an anchor with
        // name="20" must then exist.
        const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        int links = 0;
        for (const auto &m : link.globalMatch(html)) {
            ++links;
            // Only a name attribute counts here, while helpAnswersEveryTopic also accepts an id.
            QVERIFY2(html.contains(QStringLiteral("name=\"%1\"").arg(m.captured(1))), qPrintable(m.captured(1)));
        }
        // Guards the loop above, which would pass without checking anything if the expression
        // matched no link.
        QVERIFY(links > 10);
    }

    void helpExplainsEveryCommand_data()
    {
        QTest::addColumn<QString>("term");
        // Each term becomes a row of its own, so a failure names the missing term. The search is
        // case sensitive, so the spelling here has to be that of the help text.
        for (const char *term : {"Ctrl+N", "Ctrl+O", "Ctrl+D", "Ctrl+P", "Ctrl+A", "Ctrl+F", "Ctrl+R",
                                 "Ctrl+M", "Ctrl+Up", "Ctrl+Down", "F10", "Esc", "Alt+F4", "F1", "Enter",
                                 "Space", "Hide All", "Show All", "Cascade All", "Delete All", "Exit",
                                 "Windows Default", "3D Style", "Vertical Only", "Horizontal Only",
                                 "Show Hints", "Show Date/Time/Alarm", "Color ...", "Font ...",
                                 "Help Contents", "Copy Program for a Friend", "About Orvane Notes",
                                 "Main Window", "Select All", "Replace All", "Repeat Settings",
                                 ".JTN", "JotPad.INI", "setup", "Orvane Technology"})
            QTest::newRow(term) << QString::fromLatin1(term);
    }

    void helpExplainsEveryCommand()
    {
        QFETCH(QString, term);
        HelpViewer viewer;
        QVERIFY(viewer.showTopic(HelpFile(), QStringLiteral("HLP_MAIN")));
        // The rendered text is searched, not the HTML, so a term that occurs only inside a tag
        // does not count.
        QVERIFY(viewer.findChild<QTextBrowser *>()->toPlainText().contains(term));
    }

    void helpFileMissing()
    {
        QTemporaryDir dir;
        HelpViewer viewer;
        // The directory is new and empty. showTopic has to report the failure by returning false,
        // and must not leave an empty window open.
        QVERIFY(!viewer.showTopic(dir.filePath(QStringLiteral("JOTPAD.HLP")), QStringLiteral("HLP_MAIN")));
        QVERIFY(!viewer.isVisible());
    }

    void picturesAreDrawn_data()
    {
        QTest::addColumn<QPixmap>("picture");
        QTest::addColumn<QSize>("size");
        // The pictures are made while the rows are built. QPixmap needs a GUI application by then,
        // which QTEST_MAIN provides.
        QTest::newRow("New") << ToolbarPicture(ToolPicture::New, 32) << QSize(32, 32);
        QTest::newRow("Open") << ToolbarPicture(ToolPicture::Open, 32) << QSize(32, 32);
        QTest::newRow("Delete") << ToolbarPicture(ToolPicture::Delete, 24) << QSize(24, 24);
        QTest::newRow("Print") << ToolbarPicture(ToolPicture::Print, 32) << QSize(32, 32);
        QTest::newRow("Help") << ToolbarPicture(ToolPicture::Help, 48) << QSize(48, 48);
        QTest::newRow("Exit") << ToolbarPicture(ToolPicture::Exit, 32) << QSize(32, 32);
        QTest::newRow("list") << NoteListPicture() << QSize(16, 16);
        QTest::newRow("logo") << OrvaneLogo() << QSize(176, 50);
        QTest::newRow("done") << DonePicture() << QSize(24, 24);
        // QIcon may return a smaller pixmap than asked for, so the size check shows that the icon
        // really offers 16 and 48 pixels.
        QTest::newRow("icon 16") << ProgramIcon().pixmap(16, 16) << QSize(16, 16);
        QTest::newRow("icon 48") << ProgramIcon().pixmap(48, 48) << QSize(48, 48);
    }

    void picturesAreDrawn()
    {
        QFETCH(QPixmap, picture);
        QFETCH(QSize, size);
        QCOMPARE(picture.size(), size);
        const QImage image = picture.toImage();
        // Counts pixels that are more than half opaque. A 16 by 16 picture has 256, so at least 26
        // and at most 255 of them must be.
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
        // Starts at the lightest grey, so with no visible pixel the check at the end fails.
        int darkest = 255;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb c = disabled.pixel(x, y);
                QCOMPARE(qRed(c), qGreen(c));
                QCOMPARE(qGreen(c), qBlue(c));
                // Nearly transparent pixels are left out, because their colour could be black and
                // would satisfy the darkness check without anything being seen.
                if (qAlpha(c) > 100) {
                    ++visible;
                    darkest = qMin(darkest, qGray(c));
                }
                // What is fully transparent in the normal picture must stay so, which means the
                // disabled form may not add a shadow outside the outline.
                if (qAlpha(normal.pixel(x, y)) == 0)
                    QCOMPARE(qAlpha(c), 0);
            }
        QVERIFY(visible > 100);
        QVERIFY(darkest < 140); // the outline still reads against a grey button
    }
};

QTEST_MAIN(TestShellWidgets)
#include "test_shellwidgets.moc"
