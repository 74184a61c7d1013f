/*
 * Tests the menu item that starts the program at login, by running the program inside the test
 * process and comparing the item's mark with the autostart entry on disk. Both sides meet only in
 * that file: the program writes or removes it when the item is triggered, and the tests reach it
 * through a separate AutostartEntry. The configuration folder is shared by the tests, so it is
 * emptied before each one. The mark is refreshed by the menu's aboutToShow, which the tests emit
 * before relying on it.
 */
#include "install/AutostartEntry.h"
#include "platform/Prompter.h"
#include "tests/support/ProgramRun.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

using namespace orvane;

class TestStartAtLogin : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;

    static QAction *item(testing::ProgramRun &p) { return p.main->findChild<QAction *>("mnuStartAtLogin"); }
    static void openSetupMenu(testing::ProgramRun &p) { emit p.main->findChild<QMenu *>("mnuSetup")->aboutToShow(); }
    // Names the test binary itself, since the program under test runs in this process and has the
    // same application path.
    AutostartEntry entry() const { return AutostartEntry(QCoreApplication::applicationFilePath()); }

private slots:
    void init()
    {
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        // The path may hold a folder with an entry or, after the "write" row, a plain file. This
        // call leaves a plain file alone, so the next line removes that case.
        QDir(m_config.path() + "/autostart").removeRecursively();
        QFile::remove(m_config.path() + "/autostart");
    }

    // The mark is what the file says each time the menu opens, whoever changed the file.
    void markReadFromTheFileWhenTheMenuOpens()
    {
        testing::ProgramRun p;
        QVERIFY(p.start());
        QAction *a = item(p);
        QVERIFY(a);
        QVERIFY(a->isCheckable());
        openSetupMenu(p);
        QVERIFY(!a->isChecked());
        QVERIFY(entry().enable());
        // Still unmarked although the entry now exists: the mark changes only once the menu is
        // about to show.
        QVERIFY(!a->isChecked());
        openSetupMenu(p);
        QVERIFY(a->isChecked());
        QVERIFY(QFile::remove(entry().file()));
        openSetupMenu(p);
        QVERIFY(!a->isChecked());
    }

    // Chosen, it writes the entry for this program; chosen again, it removes it. The
    // settings file is the same as in a run that never chose it.
    void choosingWritesThenRemoves()
    {
        QByteArray plainSettings;
        {
            testing::ProgramRun p;
            QVERIFY(p.start());
            p.main->FormCloseQuery();
            plainSettings = p.file("JotPad.INI");
        }
        testing::ProgramRun p;
        QVERIFY(p.start());
        QAction *a = item(p);
        openSetupMenu(p);
        a->trigger();
        QVERIFY(a->isChecked());
        QVERIFY(entry().isEnabled());
        QVERIFY(p.prompter.messages.isEmpty());
        p.main->FormCloseQuery();
        QCOMPARE(p.file("JotPad.INI"), plainSettings);
        // Equality alone would also pass if both runs had left no settings, so the line count
        // shows that there is real content.
        QCOMPARE(p.file("JotPad.INI").count("\r\n"), 16);

        openSetupMenu(p);
        a->trigger();
        QVERIFY(!a->isChecked());
        QVERIFY(!QFile::exists(entry().file()));
    }

    // A write or a removal that fails is told with the file's path, and the mark stays
    // what the file says.
    void failureTold_data()
    {
        // Serves both as the starting state and as the expected one, since a failed choice must
        // leave mark and entry as they were.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        QTest::newRow("write") << false << "The entry to start at login could not be written:\n";
        QTest::newRow("removal") << true << "The entry to start at login could not be removed:\n";
    }
    void failureTold()
    {
        QFETCH(bool, present);
        QFETCH(QString, text);
        if (present && ::geteuid() == 0) {
            // Permissions stop nothing for root: this case runs again as an ordinary user.
            const QString setpriv = QStandardPaths::findExecutable("setpriv");
            if (setpriv.isEmpty())
                QSKIP("setpriv is not installed");
            QProcess child;
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(setpriv, {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                                  QCoreApplication::applicationFilePath(), "failureTold:removal"});
            QVERIFY(child.waitForFinished(120000));
            const QByteArray out = child.readAll();
            // A skipped test exits with 0 too, so the PASS line is needed to show that the removal
            // row really ran.
            QVERIFY2(child.exitCode() == 0 && out.contains("PASS   : TestStartAtLogin::failureTold(removal)"),
                     out.constData());
            return;
        }
        const QString folder = m_config.path() + "/autostart";
        if (present) {
            QVERIFY(entry().enable());
            // Removing a file needs write permission on its folder, so the entry stays readable
            // but cannot be deleted. It has to be enabled first, while the folder is still
            // writable.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            QVERIFY(testing::WriteFile(folder, {}));   // a file where the folder should be
        }
        testing::ProgramRun p;
        QVERIFY(p.start());
        QAction *a = item(p);
        openSetupMenu(p);
        QCOMPARE(a->isChecked(), present);
        // Triggering a checkable action flips its mark by itself, so after a failure the program
        // has to set it back.
        a->trigger();
        // Restored before the checks, because a failing QCOMPARE returns at once and would leave a
        // folder that init() cannot empty.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(p.prompter.messages.size(), 1);
        QCOMPARE(p.prompter.messages.first().kind, MessageKind::Error);
        QCOMPARE(p.prompter.messages.first().text, text + entry().file());
        QCOMPARE(a->isChecked(), present);
        QCOMPARE(entry().isEnabled(), present);
    }

    // A screen reader reads it as a check box with its mark.
    void readAsACheckBox()
    {
        testing::ProgramRun p;
        QVERIFY(p.start());
        QAction *a = item(p);
        QMenu *menu = p.main->findChild<QMenu *>("mnuSetup");
        QAccessibleInterface *m = QAccessible::queryAccessibleInterface(menu);
        QAccessibleInterface *iface = nullptr;
        for (int i = 0; i < m->childCount(); ++i)
            if (m->child(i)->object() == a)
                iface = m->child(i);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Start at Login"));
        QVERIFY(iface->state().checkable);
        QVERIFY(!iface->state().checked);
        a->trigger();
        QVERIFY(iface->state().checked);
    }
};

QTEST_MAIN(TestStartAtLogin)
#include "test_startatlogin.moc"
