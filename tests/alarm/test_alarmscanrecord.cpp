/*
 * Checks the record of the last alarm scan: a moment written to disk comes back equal, and a later
 * one takes its place. Reading gives nothing unless the file is whole, holds a real date and names
 * the notes directory the record was made for. The byte table fixes the file format, and the other
 * tests look at the permissions and the choice of file. Every test has a temporary directory of
 * its own, so they can run in any order.
 */
#include "alarm/AlarmScanRecord.h"
#include "tests/support/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace orvane;
using namespace orvane::testing;

// QTest keeps table columns by meta-type, and the table of file contents has a column of this
// type.
Q_DECLARE_METATYPE(std::optional<orvane::DateTime>)

class TestAlarmScanRecord : public QObject
{
    Q_OBJECT
private slots:
    void readsWhatItWrote();
    void readsNothingUntrusted_data();
    void readsNothingUntrusted();
    void privateToTheUser();
    void oneRecordPerNotesDirectory();
};

void TestAlarmScanRecord::readsWhatItWrote()
{
    QTemporaryDir dir;
    // The "state" directory does not exist yet, so write() has to make it, and the read before
    // that must give nothing.
    const AlarmScanRecord record(dir.filePath("state/alarms.scan"), QStringLiteral("/home/me/notes/"));
    QCOMPARE(record.read(), std::optional<DateTime>());
    const DateTime moment = *DateTime::encode(2026, 12, 22, 9, 5, 41);
    QVERIFY(record.write(moment));
    QCOMPARE(record.read(), std::optional<DateTime>(moment));
    // A later scan replaces it.
    const DateTime later = *DateTime::encode(2027, 1, 2, 23, 59, 0);
    QVERIFY(record.write(later));
    QCOMPARE(record.read(), std::optional<DateTime>(later));
}

void TestAlarmScanRecord::readsNothingUntrusted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<DateTime>>("read");
    // The one good row shows the format: 2026-12-22 09:05:41 becomes the digits 20261222090541,
    // then the directory on a line of its own.
    QTest::newRow("as written") << QByteArray("20261222090541\n/home/me/notes/\n")
                                << std::optional<DateTime>(*DateTime::encode(2026, 12, 22, 9, 5, 41));
    QTest::newRow("another directory's") << QByteArray("20261222090541\n/home/me/other/\n") << std::optional<DateTime>();
    QTest::newRow("no directory") << QByteArray("20261222090541\n") << std::optional<DateTime>();
    // Twelve digits instead of fourteen: the seconds are missing.
    QTest::newRow("cut short") << QByteArray("202612220905\n/home/me/notes/\n") << std::optional<DateTime>();
    // The month is 13, while length and directory are right, so only the date check can refuse
    // this row.
    QTest::newRow("no such day") << QByteArray("20261332090541\n/home/me/notes/\n") << std::optional<DateTime>();
    QTest::newRow("empty") << QByteArray() << std::optional<DateTime>();
}

void TestAlarmScanRecord::readsNothingUntrusted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<DateTime>, read);
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath("alarms.scan"), bytes));
    QCOMPARE(AlarmScanRecord(dir.filePath("alarms.scan"), QStringLiteral("/home/me/notes/")).read(), read);
}

void TestAlarmScanRecord::privateToTheUser()
{
    QTemporaryDir dir;
    const AlarmScanRecord record(dir.filePath("orvane-notes/alarms.scan"), QStringLiteral("/home/me/notes/"));
    // Under this umask a plainly made file would get 0644 and a directory 0755, so 0600 and 0700
    // show that the record sets them itself. The mask belongs to the whole process and is put back
    // before the first check, because a failing QVERIFY returns at once.
    const mode_t old = ::umask(0022);
    const bool written = record.write(*DateTime::encode(2026, 12, 22, 9, 5));
    ::umask(old);
    QVERIFY(written);
    struct stat st{};
    QCOMPARE(::stat(QFile::encodeName(record.file()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QCOMPARE(::stat(QFile::encodeName(dir.filePath("orvane-notes")).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
    // Nothing is left beside it.
    QCOMPARE(QDir(dir.filePath("orvane-notes")).entryList(QDir::Files | QDir::Hidden), QStringList{"alarms.scan"});
    // Without a file name nothing is kept.
    QVERIFY(!AlarmScanRecord(QString()).write(*DateTime::encode(2026, 12, 22, 9, 5)));
    QCOMPARE(AlarmScanRecord(QString()).read(), std::optional<DateTime>());
}

void TestAlarmScanRecord::oneRecordPerNotesDirectory()
{
    QTemporaryDir state;
    // Puts the state directory inside the temporary one, so the user's own record is not touched.
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    const AlarmScanRecord a = AlarmScanRecord::forNotesDirectory(QStringLiteral("/home/me/notes/"));
    const AlarmScanRecord b = AlarmScanRecord::forNotesDirectory(QStringLiteral("/media/stick/JOTPAD/"));
    QVERIFY(a.file().startsWith(state.path() + QStringLiteral("/orvane-notes/")));
    QVERIFY(a.file() != b.file());
    QVERIFY(a.write(*DateTime::encode(2026, 12, 22, 9, 5)));
    QCOMPARE(b.read(), std::optional<DateTime>());
    // A new object for the same directory must find the file again, as the next run of the program
    // has to.
    QCOMPARE(AlarmScanRecord::forNotesDirectory(QStringLiteral("/home/me/notes/")).read(),
             std::optional<DateTime>(*DateTime::encode(2026, 12, 22, 9, 5)));
    qunsetenv("XDG_STATE_HOME");
}

QTEST_GUILESS_MAIN(TestAlarmScanRecord)
#include "test_alarmscanrecord.moc"
