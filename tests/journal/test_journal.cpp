/*
 * Tests the recovery journal at two levels. The parser tests build journals in memory from the
 * Encode functions, or by hand for the previous layout, then cut, damage or alter the bytes and
 * check which state ParseJournal gives back. The recorder tests let a JournalRecorder write to a
 * temporary directory from a FakeSource whose notes the test changes; a change has to be reported
 * with noteChanged or orderChanged and is then written by flush or by the timer. The rule behind
 * most checks is that a record counts as a whole or not at all.
 */
#include "notes/JournalRecorder.h"
#include "notes/RecoveryJournal.h"
#include "tests/support/Files.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvane;

namespace {

// Position and update time follow from the id, so mixed-up notes show: id 3 gives QRect(30, 20,
// 400, 300) and the time 09:03.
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
    // The two lists below run in step: entry i of both belongs to record i, with the header as
    // record 0.
    QByteArray bytes;
    QList<qsizetype> boundaries;        // end offset of each record
    QList<JournalState> stateAfter;     // state once that record is applied
};

Sample buildSample(const QString &dir)
{
    Sample s;
    JournalState st;
    // Copies st as it is at the call, so the change to st has to come before the record that
    // describes it.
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
    // The note leaves the order first and is removed afterwards, so the order does not name a
    // missing note at any record boundary.
    st.order = {1, 3};
    add(EncodeOrderRecord(st.order));
    st.notes.remove(2);
    add(EncodeRemoveRecord(2));
    return s;
}

// Compares notes as reached through the order. A note whose record has been read but which no
// order names yet makes no difference here.
bool sameState(const JournalState &a, const JournalState &b)
{
    return a.order == b.order && a.notesInOrder() == b.notesInOrder();
}

// Gives the recorder its notes straight from public containers. The test edits these and then
// reports the change itself, as nothing here notifies the recorder.
class FakeSource : public JournalSource
{
public:
    QList<quint64> order;
    QHash<quint64, JournalNote> notes;
    QHash<quint64, JournalFileRef> files;
    mutable int textReads = 0;
    QList<quint64> noteOrder() const override { return order; }
    JournalNote journalNote(quint64 id) const override
    {
        ++textReads;
        return notes.value(id);
    }
    // No value means that the note cannot be named by a file, so the recorder has to write its
    // text.
    std::optional<JournalFileRef> loadedFile(quint64 id) const override
    {
        if (!files.contains(id))
            return std::nullopt;
        return files.value(id);
    }
};

// A file that cannot be opened gives a default reading instead of a failure, so the function can
// be polled while the journal is being written.
JournalReading readJournal(const QString &path, const QString &dir)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return JournalReading{};
    return ParseJournal(f.readAll(), dir);
}

// A text of the given length in UTF-16 units, with characters of one to four
// bytes in UTF-8, so that record boundaries fall inside characters.
QString mixedText(qsizetype length)
{
    // Seven UTF-16 units, as the last character but one takes two, and twelve bytes in UTF-8 (1 +
    // 1 + 2 + 3 + 4 + 1).
    static const QString pattern = QStringLiteral("ab\u00e4\u20ac\U0001F600\n");
    QString t;
    t.reserve(length + pattern.size());
    while (t.size() < length)
        t += pattern;
    t.truncate(length);
    // Cutting may split the surrogate pair, and half a pair does not survive UTF-8. Length 5 would
    // end on the high surrogate, so its last unit becomes z and the length stays 5.
    if (t.size() && t.back().isHighSurrogate())
        t.back() = u'z';
    return t;
}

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
    void longTextsReadBack_data();
    void longTextsReadBack();
    void longTextCutShortKeepsEarlierState_data();
    void longTextCutShortKeepsEarlierState();
    void snapshotNamesLoadedNotesByFile();
    void readsPreviousLayout();
    void crcKnownValues_data();
    void crcKnownValues();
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
    // Index 1 is note 3, since note 2 has left the order; its x is 10 * 3.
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
        // Before the first order record is whole there is no complete snapshot to go back to, so
        // any shorter journal counts as damaged, the empty one included.
        if (cut < firstComplete) {
            QVERIFY2(r.status == JournalStatus::Damaged, qPrintable(QString::number(cut)));
            continue;
        }
        QVERIFY2(r.status == JournalStatus::Recovered, qPrintable(QString::number(cut)));
        // The state is the one after the last whole record before the cut.
        int whole = 0;
        // Finds the last boundary at or before the cut. One byte past boundary 4 gives whole = 4:
        // the state with "Buy milk and bread", and a torn tail.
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
        // Flips one bit, so the byte is certain to differ from the original.
        damaged[at] = char(damaged[at] ^ 0x20);
        const JournalReading r = ParseJournal(damaged, d);
        if (r.status != JournalStatus::Recovered)
            continue;
        // Only a flip inside the final record can pass, read as a torn end.
        QVERIFY2(at >= s.boundaries.at(s.boundaries.size() - 2), qPrintable(QString::number(at)));
        // The torn final record is dropped, which leaves the state after the last record but one.
        QVERIFY(sameState(r.state, s.stateAfter.at(s.stateAfter.size() - 2)));
    }
}

void TestJournal::rejectsForeignOrUnknown_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    // A well-formed journal with an order, so that the directory is the sole reason to refuse it.
    QByteArray foreign = EncodeHeaderRecord(QStringLiteral("/elsewhere/notes/"))
        + EncodeOrderRecord({});
    QTest::newRow("other directory") << foreign << int(JournalStatus::OtherDirectory);
    // The bytes stay empty here because the header has to name the test's own temporary directory,
    // which does not exist yet. The test fills them in.
    QTest::newRow("newer layout") << QByteArray() << int(JournalStatus::UnknownLayout);
    QTest::newRow("empty file") << QByteArray() << int(JournalStatus::Damaged);
    QTest::newRow("garbage") << QByteArray("not a journal at all, just text") << int(JournalStatus::Damaged);
}

void TestJournal::rejectsForeignOrUnknown()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QTemporaryDir dir;
    // The directory matches and just the version is one too high, so the status can come from the
    // layout alone.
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
    // Parses the file afresh at each call, as the polling below needs. Until the change is on
    // disk, value(7) gives the old text or a default note.
    auto readBack = [&] { return readJournal(rec.journalPath(), d); };
    // Written by the timer, without any flush.
    QTRY_COMPARE_WITH_TIMEOUT(readBack().state.notes.value(7).text,
                              QStringLiteral("first, then more"), 3000);

    src.notes.insert(8, note(8, "created"));
    // The new note goes in front of the old one, so an order built from ids or from the time of
    // creation would not pass.
    src.order = {8, 7};
    rec.noteChanged(8);
    rec.orderChanged();
    rec.flush();
    const JournalReading r = readBack();
    QCOMPARE(r.status, JournalStatus::Recovered);
    QCOMPARE(r.state.order, (QList<quint64>{8, 7}));

    // A regular end takes the journal away, as there is nothing left to recover.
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
        // Flushing in the loop makes each change a write of its own; otherwise the quiet interval
        // would merge them and the journal would hardly grow.
        rec.flush();
    }
    const qint64 size = QFileInfo(rec.journalPath()).size();
    // 200 texts of 30000 characters come to about 6 MB when merely appended. Staying below 2 MiB
    // takes a rewrite of the journal along the way.
    QVERIFY2(size < 2 * 1024 * 1024, qPrintable(QString::number(size)));
    const JournalReading r = readJournal(rec.journalPath(), d);
    QCOMPARE(r.status, JournalStatus::Recovered);
    // 199 % 26 is 17, so the last text consists of the letter r.
    QCOMPARE(r.state.notes.value(1).text, QString(30000, QLatin1Char('a' + 199 % 26)));
}

void TestJournal::unwritableDirectoryReported()
{
    // A program directory that cannot take files (here: a path below a plain
    // file, which fails for every user, root included).
    QTemporaryDir dir;
    QVERIFY(testing::WriteFile(dir.path() + "/plain", {}));
    FakeSource src;
    JournalRecorder rec(dir.path() + "/plain/", src);
    QVERIFY(!rec.start());
    QVERIFY(!rec.isActive());
    rec.noteChanged(1);   // ignored, no crash
    rec.flush();
    // With the recorder inactive, neither the report nor the flush may bring a file into being.
    QVERIFY(!QFile::exists(rec.journalPath()));
}

void TestJournal::longTextsReadBack_data()
{
    QTest::addColumn<qsizetype>("length");
    // Characters of the text; the payload limit is in bytes of UTF-8.
    const qsizetype limit = JournalMaxPayload;
    QTest::newRow("2.1 M characters") << qsizetype(2'100'000);
    QTest::newRow("4.5 M characters") << qsizetype(4'500'000);
    QTest::newRow("one record's payload") << limit / 2;
    QTest::newRow("just over one record") << limit / 2 + 7;
    // mixedText takes 12 bytes for 7 units, so this text needs about 2.57 times the payload limit
    // and has to be split more than once.
    QTest::newRow("several records") << 3 * limit / 2 + 11;
}

void TestJournal::longTextsReadBack()
{
    QFETCH(qsizetype, length);
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    FakeSource src;
    src.order = {1, 2};
    src.notes.insert(1, note(1, mixedText(length)));
    src.notes.insert(2, note(2, QStringLiteral("small")));
    JournalRecorder rec(d, src);
    QVERIFY(rec.start());
    // The same text once more as a change, then a note after it.
    src.notes[1].text += u'!';
    // A small change right after the long text shows that the reader finds the end of the pieces
    // and goes on with the next note.
    src.notes[2].text = QStringLiteral("small, changed");
    rec.noteChanged(1);
    rec.noteChanged(2);
    rec.flush();
    const JournalReading r = readJournal(rec.journalPath(), d);
    QCOMPARE(r.status, JournalStatus::Recovered);
    QVERIFY(!r.tornTail);
    QVERIFY(r.state.notes.value(1).text == src.notes[1].text);
    QCOMPARE(r.state.notes.value(2).text, QStringLiteral("small, changed"));
    rec.finish();
}

void TestJournal::longTextCutShortKeepsEarlierState_data()
{
    // Zero or more is the number of bytes dropped from the end; 0x7fffffff marks the cut right
    // after the second record's frame; a negative value counts back from the end of the first
    // record.
    QTest::addColumn<int>("cutFromEnd");
    QTest::addColumn<bool>("complete");
    QTest::newRow("whole") << 0 << true;
    QTest::newRow("last piece cut") << 100 << false;
    QTest::newRow("last piece's frame only") << 0x7fffffff << false;
    QTest::newRow("first piece cut") << -100 << false;
}

void TestJournal::longTextCutShortKeepsEarlierState()
{
    QFETCH(int, cutFromEnd);
    QFETCH(bool, complete);
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    JournalState st;
    st.order = {1};
    st.notes.insert(1, note(1, QStringLiteral("before")));
    const QByteArray base = EncodeHeaderRecord(d) + EncodeNoteRecord(st.notes[1]) + EncodeOrderRecord(st.order);
    // The letter q takes one byte in UTF-8, so the text is 5000 bytes over the limit and spills
    // into a second record.
    const QByteArray longNote = EncodeNoteRecord(note(1, QString(JournalMaxPayload + 5000, u'q')));
    // Two records: the note with the first piece, then the rest of the text.
    const qsizetype firstRecord = 14 + qsizetype(quint8(longNote[2]) | quint8(longNote[3]) << 8
                                                  | quint8(longNote[4]) << 16 | quint8(longNote[5]) << 24);
    QVERIFY(firstRecord < longNote.size());
    qsizetype keep = longNote.size() - cutFromEnd;
    if (cutFromEnd == 0x7fffffff)
        keep = firstRecord + 14;
    else if (cutFromEnd < 0)
        keep = firstRecord + cutFromEnd;
    const JournalReading r = ParseJournal(base + longNote.left(keep), d);
    QCOMPARE(r.status, JournalStatus::Recovered);
    QCOMPARE(r.tornTail, !complete);
    // Until its last piece is whole, the long text must not replace the earlier one, even if the
    // first piece is intact. 6 is the length of "before".
    QCOMPARE(r.state.notes.value(1).text.size(), complete ? JournalMaxPayload + 5000 : 6);
}

void TestJournal::snapshotNamesLoadedNotesByFile()
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    FakeSource src;
    for (quint64 id = 1; id <= 99; ++id) {
        src.order.append(id);
        // 99 texts of 32000 characters are over 3 MB, so a snapshot below 8 KiB leaves room for
        // references but not for the texts.
        src.notes.insert(id, note(id, QString(32000, QLatin1Char('a' + id % 26))));
        src.files.insert(id, JournalFileRef{int(id), 32060, quint32(id * 7919)});
    }
    src.notes.insert(100, note(100, QStringLiteral("not from a file")));
    src.order.append(100);
    JournalRecorder rec(d, src);
    QVERIFY(rec.start());
    const qint64 started = QFileInfo(rec.journalPath()).size();
    QVERIFY2(started < 8 * 1024, qPrintable(QString::number(started)));

    // Reports of notes that are as journalled write nothing.
    for (quint64 id = 1; id <= 100; ++id)
        rec.noteChanged(id);
    rec.flush();
    QCOMPARE(QFileInfo(rec.journalPath()).size(), started);

    src.notes[5].text = QStringLiteral("typed");
    src.notes[100].bounds.translate(4, 0);
    // Reports all hundred notes although two have changed: the recorder itself has to find out
    // which ones differ from the journal.
    for (quint64 id = 1; id <= 100; ++id)
        rec.noteChanged(id);
    rec.flush();
    const JournalReading r = readJournal(rec.journalPath(), d);
    QCOMPARE(r.status, JournalStatus::Recovered);
    // Note 5 was written whole and so lost its file reference, and note 100 had none: 99 - 1
    // leaves 98.
    QCOMPARE(r.state.files.size(), 98);
    QCOMPARE(r.state.files.value(7), src.files.value(7));
    QCOMPARE(r.state.notes.keys().size(), 2);
    QCOMPARE(r.state.notes.value(5).text, QStringLiteral("typed"));
    QCOMPARE(r.state.notes.value(100).bounds, src.notes[100].bounds);
    QCOMPARE(r.state.order, src.order);
}

void TestJournal::readsPreviousLayout()
{
    // The previous layout: UTF-16 texts in the note records, no file references.
    QTemporaryDir dir;
    const QString d = QFileInfo(dir.path()).canonicalFilePath() + "/";
    // Puts the frame before a payload: the two letters, then size, inverted size and CRC-32 with
    // the low byte first. A size of 5 is written 05 00 00 00 and FA FF FF FF.
    const auto framed = [](const QByteArray &payload) {
        QByteArray out("OJ");
        const auto put = [&out](quint32 v) {
            for (int i = 0; i < 4; ++i)
                out.append(char(v >> (8 * i)));
        };
        put(quint32(payload.size()));
        put(~quint32(payload.size()));
        put(Crc32(payload));
        return out + payload;
    };
    // Stream version and byte order are fixed because they decide how strings and numbers lie in
    // the payload; with other settings the reader would see a different layout.
    const auto record = [&](auto write) {
        QByteArray payload;
        QDataStream s(&payload, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_4);
        s.setByteOrder(QDataStream::LittleEndian);
        write(s);
        return framed(payload);
    };
    const JournalNote n = note(4, QStringLiteral("Written by the last version"));
    // The first byte is the kind of record: 1 for the header, 2 for a note, 3 for the order with
    // its count. The header takes the directory without its closing slash, and the reader still
    // has to match it with d.
    const QByteArray old = record([&](QDataStream &s) { s << quint8(1) << quint32(1) << d.chopped(1); })
        + record([&](QDataStream &s) {
              s << quint8(2) << n.id << n.text << qint32(n.bounds.x()) << qint32(n.bounds.y())
                << qint32(n.bounds.width()) << qint32(n.bounds.height()) << qint32(n.state)
                << n.updated.msecs() << n.alarm.msecs() << n.repeat;
          })
        + record([&](QDataStream &s) { s << quint8(3) << quint32(1) << n.id; });
    const JournalReading r = ParseJournal(old, d);
    QCOMPARE(r.status, JournalStatus::Recovered);
    QCOMPARE(r.state.notesInOrder(), QList<JournalNote>{n});
}

void TestJournal::crcKnownValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("crc");
    QByteArray all;
    // Three rounds of all byte values and the three letters make 771 bytes, a length that is no
    // multiple of 4 or 8.
    for (int i = 0; i < 3 * 256; ++i)
        all.append(char(i % 256));
    QTest::newRow("empty") << QByteArray() << 0u;
    // The widely published check value of CRC-32 for these nine digits.
    QTest::newRow("check value") << QByteArray("123456789") << 0xCBF43926u;
    QTest::newRow("odd length") << QByteArray(1003, 'a') << 0xa19458e5u;
    QTest::newRow("every byte") << all + "xyz" << 0x43906281u;
}

void TestJournal::crcKnownValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, crc);
    QCOMPARE(Crc32(bytes), crc);
}

QTEST_GUILESS_MAIN(TestJournal)
#include "test_journal.moc"
