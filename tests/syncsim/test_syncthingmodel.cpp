#include "tests/syncsim/SyncthingModel.h"

#include "tests/support/Files.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orvane::syncsim;
using namespace orvane::testing;

namespace {

// Two devices' folders, each with a clock of its own that the test sets.
struct Pair
{
    QTemporaryDir dir;
    qint64 clockA = 1000;
    qint64 clockB = 1000;
    qint64 truth = 0;
    SyncFolder a{u'A', dir.path() + "/A", [this] { return clockA; }, [this] { return truth; }};
    SyncFolder b{u'B', dir.path() + "/B", [this] { return clockB; }, [this] { return truth; }};

    Pair()
    {
        QDir().mkpath(a.dir());
        QDir().mkpath(b.dir());
    }
    // Brings every file one way, as often as it is needed.
    void bring(SyncFolder &to, const SyncFolder &from)
    {
        for (const QString &name : to.neededFrom(from))
            to.pull(from, name);
    }
    void inStep()
    {
        a.scan();
        b.scan();
        bring(a, b);
        bring(b, a);
        a.scan();
        b.scan();
        bring(a, b);
    }
    QMap<QString, QByteArray> filesA() const { return FilesIn(a.dir()); }
    QMap<QString, QByteArray> filesB() const { return FilesIn(b.dir()); }
};

// Three devices' folders on one clock that the test sets.
struct Trio
{
    QTemporaryDir dir;
    qint64 now = 0;
    SyncFolder a{u'A', dir.path() + "/A", [this] { return now; }, [this] { return now; }};
    SyncFolder b{u'B', dir.path() + "/B", [this] { return now; }, [this] { return now; }};
    SyncFolder c{u'C', dir.path() + "/C", [this] { return now; }, [this] { return now; }};

    explicit Trio(qint64 start) : now(start)
    {
        for (const SyncFolder *f : {&a, &b, &c})
            QDir().mkpath(f->dir());
    }
};

} // namespace

class TestSyncthingModel : public QObject
{
    Q_OBJECT
private slots:
    void versionsOrder_data();
    void versionsOrder();
    void conflictKeepsOneNameAndACopy_data();
    void conflictKeepsOneNameAndACopy();
    void tieGoesByTheDeviceThatMadeIt();
    void changeAfterALostConflictIsNotTakenForSeen();
    void modificationBeatsDelete_data();
    void modificationBeatsDelete();
    void ignoredNamesStayHome();
};

void TestSyncthingModel::versionsOrder_data()
{
    QTest::addColumn<QString>("left");    // one letter per change, by device
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order");
    using O = VersionVector::Order;
    QTest::newRow("both new") << "" << "" << int(O::Equal);
    QTest::newRow("one more change") << "AA" << "A" << int(O::Greater);
    QTest::newRow("one less") << "A" << "AB" << int(O::Lesser);
    QTest::newRow("each its own") << "AB" << "AC" << int(O::Concurrent);
    QTest::newRow("same counters") << "AB" << "BA" << int(O::Equal);
}

void TestSyncthingModel::versionsOrder()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);
    VersionVector l, r;
    for (QChar c : left)
        l.bump(c);
    for (QChar c : right)
        r.bump(c);
    QCOMPARE(int(l.compare(r)), order);
    // And the other way round.
    const int mirrored = order == int(VersionVector::Order::Greater) ? int(VersionVector::Order::Lesser)
                         : order == int(VersionVector::Order::Lesser) ? int(VersionVector::Order::Greater)
                                                                       : order;
    QCOMPARE(int(r.compare(l)), mirrored);
    QCOMPARE(int(l.merged(r).compare(l)), order == int(VersionVector::Order::Lesser) || order == int(VersionVector::Order::Concurrent)
                                              ? int(VersionVector::Order::Greater) : int(VersionVector::Order::Equal));
}

void TestSyncthingModel::conflictKeepsOneNameAndACopy_data()
{
    QTest::addColumn<qint64>("timeA");
    QTest::addColumn<qint64>("timeB");
    QTest::addColumn<bool>("pullIntoA");    // which device finds the conflict
    QTest::addColumn<QString>("kept");      // the text that keeps the name
    QTest::addColumn<QString>("copyFrom");  // the device id in the copy's name
    QTest::newRow("newer here, found here") << qint64(5000) << qint64(4000) << true << "a" << "BX3KLMN";
    QTest::newRow("newer there, found here") << qint64(4000) << qint64(5000) << true << "b" << "AQ7RHVZ";
    QTest::newRow("newer here, found there") << qint64(5000) << qint64(4000) << false << "a" << "BX3KLMN";
    // Same time: the larger device id loses, wherever it is found.
    QTest::newRow("tie, found at A") << qint64(5000) << qint64(5000) << true << "a" << "BX3KLMN";
    QTest::newRow("tie, found at B") << qint64(5000) << qint64(5000) << false << "a" << "BX3KLMN";
}

void TestSyncthingModel::conflictKeepsOneNameAndACopy()
{
    QFETCH(qint64, timeA);
    QFETCH(qint64, timeB);
    QFETCH(bool, pullIntoA);
    QFETCH(QString, kept);
    QFETCH(QString, copyFrom);
    Pair p;
    QVERIFY(WriteFile(p.a.dir() + "1.JTN", "first"));
    p.inStep();
    QCOMPARE(p.filesB().value("1.JTN"), QByteArray("first"));

    // Both change the file before either hears of the other.
    QVERIFY(WriteFile(p.a.dir() + "1.JTN", "a"));
    QVERIFY(WriteFile(p.b.dir() + "1.JTN", "b"));
    p.clockA = timeA;
    p.clockB = timeB;
    p.a.scan();
    p.b.scan();
    // As Syncthing: the device holding the winning version needs nothing; the other
    // takes it and sets its own aside.
    SyncFolder &finder = pullIntoA ? p.a : p.b;
    SyncFolder &other = pullIntoA ? p.b : p.a;
    const bool finderWins = (kept == "a") == pullIntoA;
    QCOMPARE(finder.neededFrom(other), finderWins ? QStringList{} : QStringList{"1.JTN"});
    if (finderWins)
        QCOMPARE(finder.pull(other, "1.JTN"), QString());
    SyncFolder &loser = finderWins ? other : finder;
    QVERIFY(loser.pull(finderWins ? finder : other, "1.JTN").startsWith("conflict, theirs kept"));
    QCOMPARE(loser.conflicts.copies, 1);

    p.inStep();
    QCOMPARE(p.a.conflicts.copies + p.b.conflicts.copies, 1);
    QVERIFY(p.a.inStepWith(p.b));
    const auto files = p.filesA();
    QCOMPARE(files, p.filesB());
    QCOMPARE(files.value("1.JTN"), kept.toUtf8());
    QStringList copies;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        if (it.key() != "1.JTN")
            copies << it.key();
    QCOMPARE(copies.size(), 1);
    QVERIFY2(QRegularExpression("^1\\.sync-conflict-\\d{8}-\\d{6}-" + copyFrom + "\\.JTN$").match(copies[0]).hasMatch(),
             qPrintable(copies[0]));
    QCOMPARE(files.value(copies[0]), QByteArray(kept == "a" ? "b" : "a"));
}

void TestSyncthingModel::tieGoesByTheDeviceThatMadeIt()
{
    // A's version reaches B through C, whose id is the largest: at the same time, B's
    // own version is still the copy, as B's id is larger than A's.
    Trio t(5000);
    SyncFolder &a = t.a, &b = t.b, &c = t.c;
    QVERIFY(WriteFile(a.dir() + "1.JTN", "a"));
    QVERIFY(WriteFile(b.dir() + "1.JTN", "b"));
    a.scan();
    b.scan();
    QCOMPARE(c.pull(a, "1.JTN"), QStringLiteral("new"));
    QVERIFY(b.pull(c, "1.JTN").startsWith("conflict, theirs kept"));
    QCOMPARE(ReadFile(b.dir() + "1.JTN"), QByteArray("a"));
    const QStringList copies = QDir(b.dir()).entryList({"1.sync-conflict-*-BX3KLMN.JTN"}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(ReadFile(b.dir() + copies[0]), QByteArray("b"));
}

void TestSyncthingModel::changeAfterALostConflictIsNotTakenForSeen()
{
    // C's version loses a conflict and C takes the winner's version vector, whose counter
    // for C is an older one; C's next change must not reuse the counter C gave a version
    // that A saw, or B's later change, made from A's, would seem to have seen it too.
    Trio t(10 * 1000);
    SyncFolder &a = t.a, &b = t.b, &c = t.c;
    qint64 &now = t.now;
    QVERIFY(WriteFile(c.dir() + "1.JTN", "first"));
    c.scan();
    QCOMPARE(a.pull(c, "1.JTN"), QStringLiteral("new"));
    QCOMPARE(b.pull(c, "1.JTN"), QStringLiteral("new"));
    now += 60 * 1000;
    QVERIFY(WriteFile(c.dir() + "1.JTN", "c, seen by A"));
    c.scan();
    QCOMPARE(a.pull(c, "1.JTN"), QStringLiteral("updated"));
    now += 60 * 1000;
    QVERIFY(WriteFile(b.dir() + "1.JTN", "b, newer"));
    b.scan();
    QVERIFY(c.pull(b, "1.JTN").startsWith("conflict, theirs kept"));
    now += 60 * 1000;
    QVERIFY(WriteFile(a.dir() + "1.JTN", "a, after c"));
    a.scan();
    QVERIFY(b.pull(a, "1.JTN").startsWith("conflict, theirs kept"));
    now += 60 * 1000;
    QVERIFY(WriteFile(b.dir() + "1.JTN", "b again"));
    b.scan();
    QVERIFY(WriteFile(c.dir() + "1.JTN", "c, typed since"));
    c.scan();
    // Made without knowing of each other: a conflict, and C's text stays in a copy.
    c.pull(b, "1.JTN");
    b.pull(c, "1.JTN");
    QStringList texts;
    for (const QString &name : QDir(c.dir()).entryList(QDir::Files))
        texts << QString::fromUtf8(ReadFile(c.dir() + name));
    QVERIFY2(texts.contains("c, typed since"), qPrintable(texts.join(" / ")));
}

void TestSyncthingModel::modificationBeatsDelete_data()
{
    QTest::addColumn<bool>("deletedAtA");
    QTest::addColumn<bool>("pullIntoA");
    QTest::newRow("deleted here, modified there, found here") << true << true;
    QTest::newRow("deleted here, modified there, found there") << true << false;
    QTest::newRow("modified here, deleted there, found here") << false << true;
    QTest::newRow("modified here, deleted there, found there") << false << false;
}

void TestSyncthingModel::modificationBeatsDelete()
{
    QFETCH(bool, deletedAtA);
    QFETCH(bool, pullIntoA);
    Pair p;
    QVERIFY(WriteFile(p.a.dir() + "2.JTN", "old"));
    p.inStep();
    SyncFolder &deleter = deletedAtA ? p.a : p.b;
    SyncFolder &editor = deletedAtA ? p.b : p.a;
    QVERIFY(QFile::remove(deleter.dir() + "2.JTN"));
    QVERIFY(WriteFile(editor.dir() + "2.JTN", "new"));
    // The delete is the newer change: it still loses.
    (deletedAtA ? p.clockA : p.clockB) = 9000;
    p.a.scan();
    p.b.scan();
    SyncFolder &finder = pullIntoA ? p.a : p.b;
    finder.pull(pullIntoA ? p.b : p.a, "2.JTN");
    p.inStep();
    QVERIFY(p.a.inStepWith(p.b));
    const QMap<QString, QByteArray> expected{{"2.JTN", "new"}};
    QCOMPARE(p.filesA(), expected);
    QCOMPARE(p.filesB(), expected);
    QCOMPARE(p.a.conflicts.modifiedOverDelete + p.b.conflicts.modifiedOverDelete, 1);
}

void TestSyncthingModel::ignoredNamesStayHome()
{
    Pair p;
    QVERIFY(WriteFile(p.a.dir() + ".stignore", "(?i)JOTPAD.JRN\n/Deleted\n.jotpad-saving-*.tmp\n"));
    QVERIFY(WriteFile(p.a.dir() + "jotpad.jrn", "journal"));
    QVERIFY(WriteFile(p.a.dir() + ".jotpad-saving-3.tmp", "half"));
    QVERIFY(WriteFile(p.a.dir() + "3.JTN", "three"));
    QVERIFY(WriteFile(p.a.dir() + ".syncthing.4.JTN.tmp", "coming"));
    p.inStep();
    QCOMPARE(p.filesB(), (QMap<QString, QByteArray>{{"3.JTN", "three"}}));
}

QTEST_GUILESS_MAIN(TestSyncthingModel)
#include "test_syncthingmodel.moc"
