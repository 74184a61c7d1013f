/*
 * Checks how the argument list selects the installer or the help mode, and how the help viewer and
 * the setup window behave when run. Both windows block in an event loop, so what ends them has to
 * be prepared beforehand: a zero timer closes the help viewer, and a reply queued in the scripted
 * prompter brings the setup flow to its end.
 */
#include "app/CommandLine.h"
#include "install/Setup.h"
#include "platform/DriveLayer.h"
#include "platform/Prompter.h"
#include "tests/support/Files.h"

#include <QApplication>
#include <QLabel>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace orvane;
using namespace orvane::testing;

class TestSetupWindow : public QObject
{
    Q_OBJECT

private slots:
    void installationMode_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("installer");
        QTest::newRow("SETUP") << QStringList{"jotpad", "SETUP"} << true;
        QTest::newRow("small letters") << QStringList{"jotpad", "setup"} << true;
        // The word counts as the first parameter, in any letter case; what follows it is ignored.
        QTest::newRow("mixed, more after") << QStringList{"jotpad", "SeTuP", "x"} << true;
        QTest::newRow("second parameter") << QStringList{"jotpad", "x", "SETUP"} << false;
        QTest::newRow("none") << QStringList{"jotpad"} << false;
        QTest::newRow("longer word") << QStringList{"jotpad", "SETUPX"} << false;
        QTest::newRow("dotless i is no i") << QStringList{"jotpad", QString::fromUtf8("setup\u0131")} << false;
    }
    void installationMode()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, installer);
        QCOMPARE(IsInstallationMode(args), installer);
    }

    void showHelpMode_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("help");
        QTest::newRow("option") << QStringList{"jotpad", "--show-help"} << true;
        QTest::newRow("second parameter") << QStringList{"jotpad", "x", "--show-help"} << false;
        QTest::newRow("installer") << QStringList{"jotpad", "SETUP"} << false;
    }
    void showHelpMode()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, help);
        QCOMPARE(IsShowHelpMode(args), help);
    }

    void helpModeShowsTheHelpFileUntilClosed()
    {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.path() + "/JOTPAD.HLP", "<html><body><a name=\"HLP_MAIN\"></a><h1>Contents</h1></body></html>"));
        bool shown = false;
        // Fires once RunShowHelpMode runs its event loop. That call does not return while the
        // viewer is open, so the viewer has to be found and closed from inside the loop.
        QTimer::singleShot(0, [&shown] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == "HelpViewer" && w->isVisible()) {
                    shown = true;
                    w->close();
                }
            }
            // Without a visible viewer the loop is ended here, so the test fails on the check of
            // shown instead of hanging.
            if (!shown)
                QApplication::quit();
        });
        QCOMPARE(RunShowHelpMode(dir.path() + "/"), 0);
        QVERIFY(shown);
    }

    // The window draws its title, runs the flow once on showing, and closes with 0.
    void windowRunsTheFlowOnce()
    {
        QTemporaryDir home;
        // Set before the window is built, so the flow sees the temporary directory as the home
        // directory.
        qputenv("HOME", home.path().toUtf8());
        ScriptedPrompter prompter;
        // An empty optional is an input box left without an answer. It leads the flow to its
        // cancel question, so one input and two messages are expected below.
        prompter.queueInput(std::nullopt);
        FakeDriveLayer drives;
        TfrmSetup w(prompter, drives, home.path());
        QCOMPARE(w.windowTitle(), QString("Orvane Notes Pro Setup"));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QVERIFY(!(w.windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!(w.windowFlags() & Qt::WindowMinMaxButtonsHint));
        QCOMPARE(w.titleLabels().size(), 12);
        int notesLabels = 0;
        for (QLabel *l : w.titleLabels()) {
            if (l->objectName().startsWith("lbl_")) {
                QCOMPARE(l->text(), QString("Notes Pro "));
                ++notesLabels;
            } else {
                QCOMPARE(l->text(), QString("V "));
            }
            // The title labels are drawn for Arial: they are shown exactly when that font is
            // installed.
            QCOMPARE(l->isHidden(), !ArialInstalled());
        }
        QCOMPARE(notesLabels, 10);
        auto *front = w.findChild<QLabel *>("lbl_1f");
        auto *shadow = w.findChild<QLabel *>("lbl_1b");
        QVERIFY(front && shadow);
        // The shadow label lies three pixels right of and below the front one.
        QCOMPARE(shadow->pos() - front->pos(), QPoint(3, 3));

        const int code = w.exec();
        QCOMPARE(code, 0);
        QCOMPARE(prompter.messages.size(), 2);   // welcome, cancel question
        QCOMPARE(prompter.inputProposals.size(), 1);
        QVERIFY(!w.lblCopyright->isHidden());
        // QRect::right() is left + width - 1, hence the extra 1: in a window 1000 wide, a margin
        // of 20 puts the right edge at 979. bottom() works the same way.
        QCOMPARE(w.lblCopyright->geometry().right(), w.width() - 20 - 1);
        QCOMPARE(w.lblCopyright->geometry().bottom(), w.height() - 7 - 1);
        // A wait cursor set during the flow must have been taken back by its end.
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestSetupWindow)
#include "test_setupwindow.moc"
