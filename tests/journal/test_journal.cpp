#include "notes/JournalRecorder.h"
#include "notes/RecoveryJournal.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvane;

namespace {

JournalNote note(quint64 id, const QString &text)
{
    JournalNote n;
    n.id = id;
    n.text = text;
    n.bounds = QRect(10 * int(id), 20, 400, 300);
    n.state = 0;
    n.updated = *DateTime::encode(2026, 12, 22, 9, int(id));
    n.repeat = QStringLiteral("00000000");
    return n;
}

// A small journal built record by record, with the state after each record.
struct Sample
{
    QByteArray bytes;
    QList<qsizetype> boundaries;        // end offset of each record
    QList<JournalState> stateAfter;     // state once that record is applied
};

Sample buildSample(const QString &dir)
{
    Sample s;
    JournalState st;
    auto add = [&](const QByteArray &rec) {
        s.bytes += rec;
        s.boundaries.append(s.bytes.size());
        s.stateAfter.append(st);
    };
    add(EncodeHeaderRecord(dir));
    st.notes.insert(1, note(1, "Buy milk"));
    add(EncodeNoteRecord(st.notes[1]));
    st.notes.insert(2, note(2, "Call Anna\nabout Friday"));
    add(EncodeNoteRecord(st.notes[2]));
    st.order = {1, 2};
    add(EncodeOrderRecord(st.order));
    st.notes[1].text = "Buy milk and bread";
    add(EncodeNoteRecord(st.notes[1]));
    st.notes.insert(3, note(3, "New note"));
    add(EncodeNoteRecord(st.notes[3]));
    st.order = {1, 2, 3};
    add(EncodeOrderRecord(st.order));
    st.order = {1, 3};
    add(EncodeOrderRecord(st.order));
    st.notes.remove(2);
    add(EncodeRemoveRecord(2));
    return s;
}

bool sameState(const JournalState &a, const JournalState &b)
{
    return a.order == b.order && a.notesInOrder() == b.notesInOrder();
}

class FakeSource : public JournalSource
{
public:
    QList<quint64> order;
    QHash<quint64, JournalNote> notes;
    QList<quint64> noteOrder() const override { return order; }
    JournalNote journalNote(quint64 id) const override { return notes.value(id); }
};

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip();
    void cutAtEveryOffsetAppliesWholeRecordsOnly();
    void flippedByteNeverAppliesPartialRecord();
    void rejectsForeignOrUnknown_data();
    void rejectsForeignOrUnknown();
    void recorderWritesAfterQuietInterval();
    void recorderCompactsGrowingJournal();
    void unwritableDirectoryReported();
};

void TestJournal::roundTrip()
{
    QTemporaryDir dir;
    const Sample s = buildSample(dir.path() + "/");
    const JournalReading r = ParseJournal(s.bytes, dir.path() + "/");
    QCOMPARE(r.status, JournalStatus::Recovered);
    QVERIFY(!r.tornTail);
    QVERIFY(sameState(r.state, s.stateAfter.last()));
    QCOMPARE(r.state.notesInOrder().at(0).text, QStringLiteral("Buy milk and bread"));
    QCOMPARE(r.state.notesInOrder().at(1).bounds, QRect(30, 20, 400, 300));
}

void TestJournal::cutAtEveryOffsetAppliesWholeRecordsOnly()
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    const Sample s = buildSample(d);
    const qsizetype firstComplete = s.boundaries.at(3); // the snapshot ends with its order
    for (qsizetype cut = 0; cut <= s.bytes.size(); ++cut) {
        const JournalReading r = ParseJournal(s.bytes.left(cut), d);
        if (cut < firstComplete) {
            QVERIFY2(r.status == JournalStatus::Damaged, qPrintable(QString::number(cut)));
            continue;
        }
        QVERIFY2(r.status == JournalStatus::Recovered, qPrintable(QString::number(cut)));
        // The state is the one after the last whole record before the cut.
        int whole = 0;
        while (whole + 1 < s.boundaries.size() && s.boundaries.at(whole + 1) <= cut)
            ++whole;
        QVERIFY2(sameState(r.state, s.stateAfter.at(whole)), qPrintable(QString::number(cut)));
        QCOMPARE(r.tornTail, cut != s.boundaries.at(whole));
    }
}

void TestJournal::flippedByteNeverAppliesPartialRecord()
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    const Sample s = buildSample(d);
    for (qsizetype at = 0; at < s.bytes.size(); ++at) {
        QByteArray damaged = s.bytes;
        damaged[at] = char(damaged[at] ^ 0x20);
        const JournalReading r = ParseJournal(damaged, d);
        if (r.status != JournalStatus::Recovered)
            continue;
        // Only a flip inside the final record can pass, read as a torn end.
        QVERIFY2(at >= s.boundaries.at(s.boundaries.size() - 2), qPrintable(QString::number(at)));
        QVERIFY(sameState(r.state, s.stateAfter.at(s.stateAfter.size() - 2)));
    }
}

void TestJournal::rejectsForeignOrUnknown_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QByteArray foreign = EncodeHeaderRecord(QStringLiteral("/elsewhere/notes/"))
        + EncodeOrderRecord({});
    QTest::newRow("other directory") << foreign << int(JournalStatus::OtherDirectory);
    QTest::newRow("newer layout") << QByteArray() << int(JournalStatus::UnknownLayout);
    QTest::newRow("empty file") << QByteArray() << int(JournalStatus::Damaged);
    QTest::newRow("garbage") << QByteArray("not a journal at all, just text") << int(JournalStatus::Damaged);
}

void TestJournal::rejectsForeignOrUnknown()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QTemporaryDir dir;
    if (status == int(JournalStatus::UnknownLayout))
        bytes = EncodeHeaderRecord(dir.path() + "/", JournalLayoutVersion + 1) + EncodeOrderRecord({});
    QCOMPARE(int(ParseJournal(bytes, dir.path() + "/").status), status);
}

void TestJournal::recorderWritesAfterQuietInterval()
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    FakeSource src;
    src.order = {7};
    src.notes.insert(7, note(7, "first"));
    JournalRecorder rec(d, src);
    QVERIFY(rec.start());

    src.notes[7].text = "first, then more";
    rec.noteChanged(7);
    auto readBack = [&] {
        QFile f(rec.journalPath());
        if (!f.open(QIODevice::ReadOnly))
            return JournalReading{};
        return ParseJournal(f.readAll(), d);
    };
    // Written by the timer, without any flush.
    QTRY_COMPARE_WITH_TIMEOUT(readBack().state.notes.value(7).text,
                              QStringLiteral("first, then more"), 3000);

    src.notes.insert(8, note(8, "created"));
    src.order = {8, 7};
    rec.noteChanged(8);
    rec.orderChanged();
    rec.flush();
    const JournalReading r = readBack();
    QCOMPARE(r.status, JournalStatus::Recovered);
    QCOMPARE(r.state.order, (QList<quint64>{8, 7}));

    rec.finish();
    QVERIFY(!QFile::exists(rec.journalPath()));
}

void TestJournal::recorderCompactsGrowingJournal()
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    FakeSource src;
    src.order = {1};
    src.notes.insert(1, note(1, QString(30000, QLatin1Char('x'))));
    JournalRecorder rec(d, src);
    QVERIFY(rec.start());
    for (int i = 0; i < 200; ++i) {
        src.notes[1].text = QString(30000, QLatin1Char('a' + i % 26));
        rec.noteChanged(1);
        rec.flush();
    }
    const qint64 size = QFileInfo(rec.journalPath()).size();
    QVERIFY2(size < 2 * 1024 * 1024, qPrintable(QString::number(size)));
    QFile f(rec.journalPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const JournalReading r = ParseJournal(f.readAll(), d);
    QCOMPARE(r.status, JournalStatus::Recovered);
    QCOMPARE(r.state.notes.value(1).text, QString(30000, QLatin1Char('a' + 199 % 26)));
}

void TestJournal::unwritableDirectoryReported()
{
    // A program directory that cannot take files (here: a path below a plain
    // file, which fails for every user, root included).
    QTemporaryDir dir;
    QFile blocker(dir.path() + "/plain");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FakeSource src;
    JournalRecorder rec(dir.path() + "/plain/", src);
    QVERIFY(!rec.start());
    QVERIFY(!rec.isActive());
    rec.noteChanged(1);   // ignored, no crash
    rec.flush();
    QVERIFY(!QFile::exists(rec.journalPath()));
}

QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
