// The window frame kept from one run for the next: read back as written, a file that is
// not one of ours taken for none, and a start with the same frame writing nothing.
#include "platform/FrameMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvane;

class TestFrameMemory : public QObject
{
    Q_OBJECT
private slots:
    void keptForTheNextRun();
    void notOneOfOurs_data();
    void notOneOfOurs();
    void theSameFrameIsNotWrittenAgain();
    void aCacheThatCannotBeWrittenCostsOnlyTheMemory();
};

void TestFrameMemory::keptForTheNextRun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cache/app/window-frame"));   // folders made as needed
    FrameMemory first(path);
    QVERIFY(first.recalled().isNull());
    first.remember(QMargins(1, 20, 1, 5));
    QCOMPARE(FrameMemory(path).recalled(), QMargins(1, 20, 1, 5));

    // Another window manager: the frame it gives replaces the one remembered.
    FrameMemory second(path);
    second.remember(QMargins(4, 28, 4, 4));
    QCOMPARE(FrameMemory(path).recalled(), QMargins(4, 28, 4, 4));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".new")));

    // No frame (no window manager) is nothing to remember.
    second.remember(QMargins());
    QCOMPARE(FrameMemory(path).recalled(), QMargins(4, 28, 4, 4));
}

void TestFrameMemory::notOneOfOurs_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("three figures") << QByteArray("1 20 1\n");
    QTest::newRow("five figures") << QByteArray("1 20 1 5 7\n");
    QTest::newRow("words") << QByteArray("left top right bottom\n");
    QTest::newRow("negative") << QByteArray("-1 20 1 5\n");
    QTest::newRow("too wide") << QByteArray("1 20 1 5000\n");
    QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01", 7);
}

void TestFrameMemory::notOneOfOurs()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("window-frame"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QVERIFY(FrameMemory(path).recalled().isNull());
}

void TestFrameMemory::theSameFrameIsNotWrittenAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("window-frame"));
    FrameMemory(path).remember(QMargins(1, 20, 1, 5));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
    f.close();

    FrameMemory again(path);
    again.remember(QMargins(1, 20, 1, 5));
    QCOMPARE(QFileInfo(path).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

void TestFrameMemory::aCacheThatCannotBeWrittenCostsOnlyTheMemory()
{
    // A file where the folder should be: no permission stops root, this does.
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("cache")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir.filePath(QStringLiteral("cache/app/window-frame"));
    FrameMemory memory(path);
    memory.remember(QMargins(1, 20, 1, 5));
    QVERIFY(FrameMemory(path).recalled().isNull());
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"cache"});
}

QTEST_GUILESS_MAIN(TestFrameMemory)
#include "test_framememory.moc"
