/*
 * Compares the shipped data files with what the reading and writing code produces, so a change to
 * either format makes a stale file fail here. The settings check goes one way, from a default
 * record to bytes; the note checks parse each sample, look at its fields and format it again. The
 * tests share no state and can run in any order.
 */
#include "shared/Settings.h"
#include "install/FileUtils.h"
#include "notes/NoteFile.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::testing;

// The data files shipped in the distribution set are what the program itself
// would write: a fresh settings file, and note files it reads and writes back
// unchanged.
class TestDistFiles : public QObject
{
    Q_OBJECT

private slots:
    void settingsAreTheDefaults()
    {
        QTemporaryDir tmp;
        QVERIFY(SaveSettings(tmp.path() + "/", SettingsRecord{}));
        const QStringList written = QDir(tmp.path()).entryList(QDir::Files);
        QCOMPARE(written.size(), 1);
        // The name is taken from the directory listing, so only the content is compared, not what
        // SaveSettings calls its file.
        QCOMPARE(ReadFile(tmp.path() + "/" + written.first()), ReadFile(ORVANE_DIST_DIR "/JOTPAD.INI"));
    }

    void sampleNotes_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("1") << 1 << "Welcome to Orvane Notes!";
        QTest::newRow("2") << 2 << "Keys worth knowing";
        QTest::newRow("3") << 3 << "Alarms";
        QTest::newRow("4") << 4 << "Tips";
    }
    void sampleNotes()
    {
        QFETCH(int, n);
        QFETCH(QString, firstLine);
        const QByteArray bytes = ReadFile(QString(ORVANE_DIST_DIR "/") + SampleNoteFileName(n));
        QVERIFY(bytes.endsWith("*}"));
        const NoteParse parse = ParseNoteFile(bytes, DateTime::noAlarm());
        QVERIFY2(parse.ok, qPrintable(parse.error));
        QCOMPARE(parse.note.text.section('\n', 0, 0), firstLine);
        QCOMPARE(parse.note.state, 0);
        QCOMPARE(parse.note.alarm, DateTime::noAlarm());
        QCOMPARE(parse.note.repeat, QString("00000000"));
        // Formatting must give back identical bytes, which also catches differences in spacing or
        // field order that the parsed values would hide.
        QCOMPARE(FormatNoteFile(parse.note), bytes);
    }

    void sampleNotesDoNotCoverEachOther()
    {
        // A set drops equal entries: two samples with the same left and top would leave it one
        // short of SampleNoteCount.
        QSet<QPair<int, int>> corners;
        for (int n = 1; n <= SampleNoteCount; ++n) {
            const NoteParse p = ParseNoteFile(ReadFile(QString(ORVANE_DIST_DIR "/") + SampleNoteFileName(n)),
                                              DateTime::noAlarm());
            QVERIFY(p.ok);
            corners.insert({p.note.bounds.left(), p.note.bounds.top()});
        }
        QCOMPARE(corners.size(), SampleNoteCount);
    }
};

QTEST_GUILESS_MAIN(TestDistFiles)
#include "test_distfiles.moc"
