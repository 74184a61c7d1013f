#include "notes/NoteDirectoryWatcher.h"
#include "notes/NoteSession.h"
#include "notes/NoteStore.h"
#include "platform/Clock.h"
#include "platform/DriveLayer.h"
#include "platform/Prompts.h"
#include "shared/ProgramState.h"
#include "tests/support/Files.h"
#include "tests/support/NoteViews.h"
#include "tests/support/QuietPrompter.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <deque>

using namespace orvane;
using namespace orvane::testing;

namespace {

// A session on a notes directory that a synchroniser shares, with no window anywhere:
// each note the book adds gets a stand-in view.
struct Session
{
    QTemporaryDir dir;
    ManualClock clock{*DateTime::encode(2026, 12, 22, 9, 0)};
    QuietPrompter prompter;
    FakeDriveLayer drives;
    NoteBook book;
    std::deque<FakeView> views;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<NoteSession> session;

    QString path() const { return dir.path() + u'/'; }

    void start(const QStringList &texts)
    {
        QDir().mkpath(path() + ".stfolder");
        for (int n = 1; n <= texts.size(); ++n)
            QVERIFY(WriteFile(path() + QString::number(n) + ".JTN", NoteBytes(texts[n - 1])));
        QObject::connect(&book, &NoteBook::added, &book, [this](NoteId id) {
            views.emplace_back(QString());
            book.setView(id, &views.back());
        });
        state = std::make_unique<ProgramState>(path(), book, clock, prompter, drives);
        state->syncTimings.settleMs = 20;
        state->syncTimings.quietMs = 50;
        state->syncTimings.retimeWaitMs = 150;
        state->syncTimings.goneAfterMs = 0;
        state->alarmScanFile.clear();
        session = std::make_unique<NoteSession>(*state, dir.path() + "/memory");
        NoteStore &store = session->store();
        for (int n = 1, files = store.countNoteFiles(); n <= files; ++n)
            book.add(store.load(n, clock.now()).note, ChangeSource::Loaded);
        book.loading = false;
        session->keepJournal({});
        NoteDirectoryWatcher *watcher = session->follow();
        watcher->removeGone = [this](NoteId id) { book.remove(id); };
        watcher->start();
    }
    QStringList texts() const
    {
        QStringList out;
        for (int s = 1; s <= book.count(); ++s)
            out << book.text(s);
        return out;
    }
    QString fileText(int n) const
    {
        return ParseNoteFile(ReadFile(path() + QString::number(n) + ".JTN"), clock.now()).note.text;
    }
    bool takeIn() const
    {
        QSignalSpy taken(session->directory(), &NoteDirectoryWatcher::takenIn);
        return taken.wait(5000);
    }
};

} // namespace

class TestNoteSession : public QObject
{
    Q_OBJECT
private slots:
    void filesFromElsewhereReachTheBook();
    void saveServesEventsWhileItWaits();
    void changesOnBothMachinesMerge_data();
    void changesOnBothMachinesMerge();
    void overlapKeepsOneOtherVersion();
    void conflictCopyOfAWriteAtOnceMerges();
    void renumberedElsewhereWhileTypedHere_data();
    void renumberedElsewhereWhileTypedHere();
    void renumberingSetAsideAsAConflictCopy_data();
    void renumberingSetAsideAsAConflictCopy();
    void noteOnlyInAConflictCopyGetsAFileAgain();
    void renumberingArrivingOneFileAtATime();
    void noteMovedByADeleteElsewhereKeepsItsNewNumber();
    void noteGivenAnotherTextElsewhereIsNotKnownByItsOldOne();
    void oldFileRemovedOnceComesBackAsAFileOfItsOwn();
    void renumberedHereOntoAFileTypedElsewhere();
    void renumberedHereWhileTypedElsewhere_data();
    void renumberedHereWhileTypedElsewhere();
    void conflictCopyReadWithTheVersionThatWonIsKept();
    void conflictCopyOfAShortNoteIsKept_data();
    void conflictCopyOfAShortNoteIsKept();
};

void TestNoteSession::filesFromElsewhereReachTheBook()
{
    Session s;
    s.start({"one", "two", "three"});
    QVERIFY(s.takeIn());   // the first reading at start
    QCOMPARE(s.texts(), (QStringList{"one", "two", "three"}));
    const NoteId two = s.book.idAt(2);
    const NoteId three = s.book.idAt(3);

    // Another machine changes note 2, adds note 4 and deletes note 1: the files that are
    // left are numbered by it.
    QVERIFY(WriteFile(s.path() + "2.JTN", NoteBytes("two, from elsewhere")));
    QVERIFY(WriteFile(s.path() + "4.JTN", NoteBytes("four")));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), (QStringList{"one", "two, from elsewhere", "three", "four"}));
    QCOMPARE(s.book.idAt(2), two);

    QVERIFY(QFile::remove(s.path() + "1.JTN"));
    QVERIFY(QFile::rename(s.path() + "2.JTN", s.path() + "1.JTN"));
    QVERIFY(QFile::rename(s.path() + "3.JTN", s.path() + "2.JTN"));
    QVERIFY(QFile::rename(s.path() + "4.JTN", s.path() + "3.JTN"));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), (QStringList{"two, from elsewhere", "three", "four"}));
    // Renumbering is no edit: the notes keep their ids.
    QCOMPARE(s.book.idAt(1), two);
    QCOMPARE(s.book.idAt(2), three);

    // And the save puts exactly these notes in their files.
    s.session->beginSave();
    QVERIFY(s.session->saveNotes());
    QCOMPARE(s.fileText(1), QStringLiteral("two, from elsewhere"));
    QCOMPARE(s.fileText(2), QStringLiteral("three"));
    QCOMPARE(s.fileText(3), QStringLiteral("four"));
    QVERIFY(!QFile::exists(s.path() + "4.JTN"));
    QVERIFY(s.prompter.said.isEmpty());
}

void TestNoteSession::saveServesEventsWhileItWaits()
{
    Session s;
    s.start({"one"});
    QVERIFY(s.takeIn());
    s.views[0].m_text = "one, changed";
    bool served = false;
    QTimer::singleShot(20, [&served] { served = true; });
    s.session->beginSave();
    QVERIFY(s.session->saveNotes());
    // The wait for the synchroniser's time setting let the timer run.
    QVERIFY(served);
    QCOMPARE(s.fileText(1), QStringLiteral("one, changed"));
}

void TestNoteSession::changesOnBothMachinesMerge_data()
{
    QTest::addColumn<bool>("writtenHere");   // this machine's change reached the file first
    QTest::addColumn<QString>("here");
    QTest::addColumn<QString>("there");
    QTest::addColumn<QString>("merged");
    // The version both had: "apples\nbread\ncheese".
    QTest::newRow("not yet written here") << false << "green apples\nbread\ncheese"
        << "apples\nbread\nblue cheese" << "green apples\nbread\nblue cheese";
    QTest::newRow("written here just before") << true << "green apples\nbread\ncheese"
        << "apples\nbread\nblue cheese" << "green apples\nbread\nblue cheese";
    // The other machine's change is one made here too: the text here stays, and still
    // has to replace the other machine's in the file.
    QTest::newRow("their change made here too") << true << "green apples\nbread\nblue cheese"
        << "green apples\nbread\ncheese" << "green apples\nbread\nblue cheese";
}

void TestNoteSession::changesOnBothMachinesMerge()
{
    QFETCH(bool, writtenHere);
    QFETCH(QString, here);
    QFETCH(QString, there);
    QFETCH(QString, merged);
    Session s;
    s.start({"apples\nbread\ncheese"});
    QVERIFY(s.takeIn());
    const NoteId id = s.book.idAt(1);
    s.views[0].m_text = here;
    if (writtenHere) {
        s.book.tellChanged(id, NoteAspect::Text, ChangeSource::Typed);
        QTRY_COMPARE(s.fileText(1), here);
    }
    // The other machine changed the version both had: when it was written here first,
    // the synchroniser replaced that write with it.
    QVERIFY(WriteFile(s.path() + "1.JTN", NoteBytes(there)));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), QStringList{merged});
    QCOMPARE(s.book.idAt(1), id);
    // The merge goes to the file, for the other machine to take in.
    QTRY_COMPARE(s.fileText(1), merged);
    QVERIFY(!QFile::exists(s.path() + "2.JTN"));
    QVERIFY(s.prompter.said.isEmpty());
}

void TestNoteSession::overlapKeepsOneOtherVersion()
{
    Session s;
    s.start({"list"});
    QVERIFY(s.takeIn());
    QSignalSpy kept(s.session->directory(), &NoteDirectoryWatcher::conflictKept);
    // Both machines go on typing into the same line, reading after reading.
    for (int round = 1; round <= 4; ++round) {
        s.views[0].m_text = QStringLiteral("list here %1").arg(round);
        QVERIFY(WriteFile(s.path() + "1.JTN", NoteBytes(QStringLiteral("list there %1").arg(round))));
        QVERIFY(s.takeIn());
        QCOMPARE(s.texts(), (QStringList{QStringLiteral("list here %1").arg(round),
                                         QStringLiteral("(other machine) list there %1").arg(round)}));
    }
    QTRY_COMPARE(kept.size(), 1);
    QCOMPARE(kept.at(0).at(0).value<NoteId>(), s.book.idAt(2));
    // The note keeps this machine's text for its file; no copy of the copy came in.
    s.session->beginSave();
    QVERIFY(s.session->saveNotes());
    QCOMPARE(s.fileText(1), QStringLiteral("list here 4"));
    QCOMPARE(s.fileText(2), QStringLiteral("(other machine) list there 4"));
    QVERIFY(!QFile::exists(s.path() + "3.JTN"));
    QVERIFY(s.prompter.said.isEmpty());
}

void TestNoteSession::conflictCopyOfAWriteAtOnceMerges()
{
    // Both machines wrote the note at once; the synchroniser kept ours in the file and
    // set the other machine's write aside as a conflict copy.
    Session s;
    s.start({"apples\nbread\ncheese"});
    QVERIFY(s.takeIn());
    const NoteId id = s.book.idAt(1);
    s.views[0].m_text = "green apples\nbread\ncheese";
    s.book.tellChanged(id, NoteAspect::Text, ChangeSource::Typed);
    QTRY_COMPARE(s.fileText(1), QStringLiteral("green apples\nbread\ncheese"));
    const QString copy = s.path() + "1.sync-conflict-20261222-100249-WJS6BIW.JTN";
    QVERIFY(WriteFile(copy, NoteBytes("apples\nbread\nblue cheese")));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), QStringList{"green apples\nbread\nblue cheese"});
    QTRY_VERIFY(!QFile::exists(copy));
    QTRY_COMPARE(s.fileText(1), QStringLiteral("green apples\nbread\nblue cheese"));
    QCOMPARE(s.book.count(), 1);
}

void TestNoteSession::renumberedElsewhereWhileTypedHere_data()
{
    QTest::addColumn<bool>("writtenHere");   // the typing reached note 3's file
    QTest::addColumn<bool>("oldFileGone");   // the other machine's removal of 3.JTN came in too
    QTest::newRow("written, 3.JTN kept by our write") << true << false;
    QTest::newRow("written, 3.JTN gone") << true << true;
    QTest::newRow("not yet written, 3.JTN not yet gone") << false << false;
    QTest::newRow("not yet written, 3.JTN gone") << false << true;
}

void TestNoteSession::renumberedElsewhereWhileTypedHere()
{
    QFETCH(bool, writtenHere);
    QFETCH(bool, oldFileGone);
    Session s;
    s.start({"one", "two", "three"});
    QVERIFY(s.takeIn());
    const QByteArray three = ReadFile(s.path() + "3.JTN");
    const NoteId id = s.book.idAt(3);
    s.views[2].m_text = "three, typed here";
    s.book.tellChanged(id, NoteAspect::Text, ChangeSource::Typed);
    if (writtenHere)
        QTRY_COMPARE(s.fileText(3), QStringLiteral("three, typed here"));
    // Another machine deleted note 2: its 3.JTN came here as 2.JTN, with the bytes it had.
    QVERIFY(WriteFile(s.path() + "2.JTN", three));
    if (oldFileGone)
        QVERIFY(QFile::remove(s.path() + "3.JTN"));
    QVERIFY(s.takeIn());
    // One note, with what was typed, in the file the other machine gave it.
    QCOMPARE(s.texts(), (QStringList{"one", "three, typed here"}));
    QCOMPARE(s.book.idAt(2), id);
    QTRY_COMPARE(s.fileText(2), QStringLiteral("three, typed here"));
    QTRY_VERIFY(!QFile::exists(s.path() + "3.JTN"));
    s.session->beginSave();
    QVERIFY(s.session->saveNotes());
    QCOMPARE(s.fileText(1), QStringLiteral("one"));
    QCOMPARE(s.fileText(2), QStringLiteral("three, typed here"));
    QVERIFY(!QFile::exists(s.path() + "3.JTN"));
}

void TestNoteSession::renumberingSetAsideAsAConflictCopy_data()
{
    QTest::addColumn<bool>("copyFirst");
    QTest::newRow("with the rest of the renumbering") << false;
    // The copy is then the other machine's only version of note 4, though 4.JTN here still
    // holds it.
    QTest::newRow("before the rest of the renumbering") << true;
}

void TestNoteSession::renumberingSetAsideAsAConflictCopy()
{
    QFETCH(bool, copyFirst);
    Session s;
    s.start({"one", "two", "three", "four"});
    QVERIFY(s.takeIn());
    const QByteArray three = ReadFile(s.path() + "3.JTN");
    const QByteArray four = ReadFile(s.path() + "4.JTN");
    const NoteId id = s.book.idAt(4);
    s.views[2].m_text = "three, typed here";
    s.book.tellChanged(s.book.idAt(3), NoteAspect::Text, ChangeSource::Typed);
    QTRY_COMPARE(s.fileText(3), QStringLiteral("three, typed here"));
    // Another machine deleted note 2 and moved 4.JTN onto 3.JTN; the synchroniser kept the
    // typing in 3.JTN and set the move aside.
    const QString copy = s.path() + "3.sync-conflict-20270101-012050-2NH2G6N.JTN";
    QVERIFY(WriteFile(copy, four));
    if (copyFirst) {
        QVERIFY(s.takeIn());
        QVERIFY(QFile::exists(copy));
        QCOMPARE(s.texts(), (QStringList{"one", "two", "three, typed here", "four"}));
    }
    QVERIFY(WriteFile(s.path() + "2.JTN", three));
    QVERIFY(QFile::remove(s.path() + "4.JTN"));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), (QStringList{"one", "three, typed here", "four"}));
    QCOMPARE(s.book.idAt(3), id);
    QTRY_VERIFY(!QFile::exists(copy));
    QCOMPARE(s.fileText(2), QStringLiteral("three, typed here"));
    QCOMPARE(s.fileText(3), QStringLiteral("four"));
    QVERIFY(!QFile::exists(s.path() + "4.JTN"));
    QVERIFY(s.prompter.said.isEmpty());
}

void TestNoteSession::noteOnlyInAConflictCopyGetsAFileAgain()
{
    Session s;
    s.start({"one", "two", "three"});
    QVERIFY(s.takeIn());
    // The synchroniser set note 3's file aside as a conflict copy and took 3.JTN away.
    const QString copy = s.path() + "3.sync-conflict-20270101-023449-GD7JKVM.JTN";
    QVERIFY(QFile::rename(s.path() + "3.JTN", copy));
    QVERIFY(s.takeIn());
    // The note is written to a file of its own again, under the number its old file had,
    // before the copy goes.
    QTRY_VERIFY(!QFile::exists(copy));
    QCOMPARE(s.fileText(3), QStringLiteral("three"));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), (QStringList{"one", "two", "three"}));
}

void TestNoteSession::renumberingArrivingOneFileAtATime()
{
    Session s;
    s.start({"one", "two", "three", "four"});
    QVERIFY(s.takeIn());
    s.state->syncTimings.goneAfterMs = 600;
    const QByteArray three = ReadFile(s.path() + "3.JTN");
    const QByteArray four = ReadFile(s.path() + "4.JTN");
    // Another machine deleted note 2; its removal of 4.JTN comes in before its moves.
    QVERIFY(QFile::remove(s.path() + "4.JTN"));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), (QStringList{"one", "two", "three", "four"}));
    const NoteId id = s.book.idAt(4);
    QVERIFY(WriteFile(s.path() + "2.JTN", three));
    QVERIFY(WriteFile(s.path() + "3.JTN", four));
    QVERIFY(s.takeIn());
    // Note 2, deleted there, goes in its time; note 4 never went.
    QCOMPARE(s.book.count(), 4);
    s.clock.advance(1000);
    QTRY_COMPARE(s.texts(), (QStringList{"one", "three", "four"}));
    QCOMPARE(s.book.idAt(3), id);
    // A note deleted elsewhere goes once it has stayed in no file for that long.
    QVERIFY(QFile::remove(s.path() + "3.JTN"));
    QVERIFY(s.takeIn());
    QCOMPARE(s.book.count(), 3);
    s.clock.advance(1000);
    QTRY_COMPARE(s.texts(), (QStringList{"one", "three"}));
}

void TestNoteSession::noteMovedByADeleteElsewhereKeepsItsNewNumber()
{
    Session s;
    s.start({"one", "two", "three", "four", "five"});
    QVERIFY(s.takeIn());
    s.state->syncTimings.goneAfterMs = 60000;
    const QByteArray five = ReadFile(s.path() + "5.JTN");
    const NoteId id = s.book.idAt(5);
    s.views[4].m_text = "five, typed here";
    s.book.tellChanged(id, NoteAspect::Text, ChangeSource::Typed);
    QTRY_COMPARE(s.fileText(5), QStringLiteral("five, typed here"));
    // Another machine deleted note 4 and moved 5.JTN down: the note takes 4.JTN, and
    // note 4, in no file now, waits out its time.
    QVERIFY(WriteFile(s.path() + "4.JTN", five));
    QVERIFY(s.takeIn());
    QTRY_COMPARE(s.fileText(4), QStringLiteral("five, typed here"));
    QCOMPARE(s.book.count(), 5);
    // A third machine wrote its own version of the moved note to 4.JTN, and the
    // synchroniser set the one written here aside for it. The number is the moved
    // note's now, not that of note 4, which had it before.
    NoteRecord there;
    there.text = "five";
    there.updated = *DateTime::encode(2021, 5, 6, 7, 8);
    const QString copy = s.path() + "4.sync-conflict-20270104-085900-BX3KLMN.JTN";
    QVERIFY(QFile::rename(s.path() + "4.JTN", copy));
    QVERIFY(WriteFile(s.path() + "4.JTN", FormatNoteFile(there)));
    QVERIFY(s.takeIn());
    QCOMPARE(s.book.idAt(5), id);
    QCOMPARE(s.texts().value(4), QStringLiteral("five, typed here"));
    s.clock.advance(61000);
    s.session->directory()->lookAgain();
    QTRY_COMPARE(s.texts(), (QStringList{"one", "two", "three", "five, typed here"}));
    QTRY_COMPARE(s.fileText(4), QStringLiteral("five, typed here"));
    QVERIFY(!QFile::exists(copy));
}

void TestNoteSession::noteGivenAnotherTextElsewhereIsNotKnownByItsOldOne()
{
    Session s;
    s.start({"one", "two", "three", "four", "five", "six", "seven", "eight"});
    QVERIFY(s.takeIn());
    s.state->syncTimings.goneAfterMs = 60000;
    const QByteArray six = ReadFile(s.path() + "6.JTN");
    // Another machine deleted notes 4 and 5, and its renumbering comes one file at a
    // time: first 6.JTN, now holding a note changed there, then "six" moved to 4.JTN.
    QVERIFY(WriteFile(s.path() + "6.JTN", NoteBytes("eight, edited there")));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts().value(5), QStringLiteral("eight, edited there"));
    QVERIFY(WriteFile(s.path() + "4.JTN", six));
    QVERIFY(s.takeIn());
    // The note at 6 shows another note's text now: "six" is the note of 4.JTN, not an
    // older version of it to be written over.
    QTRY_COMPARE(s.fileText(4), QStringLiteral("six"));
    QVERIFY(s.texts().contains(QStringLiteral("six")));
    QCOMPARE(s.fileText(6), QStringLiteral("eight, edited there"));
    QVERIFY(s.texts().contains(QStringLiteral("eight, edited there")));
}

void TestNoteSession::oldFileRemovedOnceComesBackAsAFileOfItsOwn()
{
    Session s;
    s.start({"one", "two", "three", "four", "five"});
    QVERIFY(s.takeIn());
    const QByteArray five = ReadFile(s.path() + "5.JTN");
    // Another machine deleted note 4 and moved 5.JTN down: the note takes 4.JTN and
    // its old file goes.
    QVERIFY(WriteFile(s.path() + "4.JTN", five));
    QVERIFY(s.takeIn());
    QTRY_VERIFY(!QFile::exists(s.path() + "5.JTN"));
    const QByteArray written = ReadFile(s.path() + "4.JTN");
    // A third machine, which took 4.JTN for a leftover of its own, writes the note to
    // 5.JTN again and removes 4.JTN.
    QVERIFY(WriteFile(s.path() + "5.JTN", written));
    QVERIFY(s.takeIn());
    QVERIFY(QFile::remove(s.path() + "4.JTN"));
    QVERIFY(s.takeIn());
    QVERIFY(s.texts().contains(QStringLiteral("five")));
    QTRY_COMPARE(s.fileText(5), QStringLiteral("five"));
}

void TestNoteSession::renumberedHereOntoAFileTypedElsewhere()
{
    Session s;
    s.start({"one", "two", "three", "four"});
    QVERIFY(s.takeIn());
    const NoteId three = s.book.idAt(3);
    const NoteId four = s.book.idAt(4);
    // Delete note 2 here: 3.JTN becomes 2.JTN, 4.JTN 3.JTN.
    s.session->store().deleteAndRenumber(2, 4);
    s.book.remove(s.book.idAt(2));
    QVERIFY(s.takeIn());
    const QByteArray fourHere = ReadFile(s.path() + "3.JTN");
    // The other machine typed into note 3 before it saw the delete; the synchroniser kept
    // its 3.JTN and set our move of note 4 onto it aside.
    const QByteArray typed = NoteBytes("three, typed there");
    const QString copy = s.path() + "3.sync-conflict-20270101-012807-UUCTX5G.JTN";
    QVERIFY(QFile::rename(s.path() + "3.JTN", copy));
    QVERIFY(WriteFile(s.path() + "3.JTN", typed));
    QVERIFY(s.takeIn());
    // Nothing is taken for an edit of note 4, nor a note of its own, meanwhile.
    QCOMPARE(s.texts(), (QStringList{"one", "three", "four"}));
    // Once it sees the delete, the other machine puts both in their new files.
    QVERIFY(WriteFile(s.path() + "2.JTN", typed));
    QVERIFY(WriteFile(s.path() + "3.JTN", fourHere));
    QVERIFY(QFile::remove(copy));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), (QStringList{"one", "three, typed there", "four"}));
    QCOMPARE(s.book.idAt(2), three);
    QCOMPARE(s.book.idAt(3), four);
}

void TestNoteSession::renumberedHereWhileTypedElsewhere_data()
{
    QTest::addColumn<bool>("movedThere");   // the typing machine moved its text to 2.JTN
    QTest::newRow("the other machine moves its text") << true;
    QTest::newRow("nobody moves it: a note of its own") << false;
}

void TestNoteSession::renumberedHereWhileTypedElsewhere()
{
    QFETCH(bool, movedThere);
    Session s;
    s.start({"one", "two", "three"});
    QVERIFY(s.takeIn());
    s.state->syncTimings.renumberHoldMs = 400;
    const NoteId id = s.book.idAt(3);
    // Delete note 2 here: 3.JTN becomes 2.JTN.
    s.session->store().deleteAndRenumber(2, 3);
    s.book.remove(s.book.idAt(2));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), (QStringList{"one", "three"}));
    // The other machine typed into note 3 before it saw the delete: its edit wins over
    // the removal and brings 3.JTN back.
    const QByteArray typed = NoteBytes("three, typed there");
    QVERIFY(WriteFile(s.path() + "3.JTN", typed));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), (QStringList{"one", "three"}));
    QVERIFY(QFile::exists(s.path() + "3.JTN"));
    s.clock.advance(100);
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), (QStringList{"one", "three"}));
    if (!movedThere) {
        // Its time up, the file is a note of its own rather than lost.
        s.clock.advance(500);
        QTRY_COMPARE(s.texts(), (QStringList{"one", "three", "three, typed there"}));
        return;
    }
    // Once it sees the delete, it writes the note to 2.JTN; its removal of 3.JTN may come later.
    QVERIFY(WriteFile(s.path() + "2.JTN", typed));
    QVERIFY(s.takeIn());
    QCOMPARE(s.texts(), (QStringList{"one", "three, typed there"}));
    QCOMPARE(s.book.idAt(2), id);
    // Its removal is the other machine's to make; when it has not come in its time, the
    // file, holding what the note holds, goes.
    QVERIFY(QFile::exists(s.path() + "3.JTN"));
    s.clock.advance(500);
    QTRY_VERIFY(!QFile::exists(s.path() + "3.JTN"));
    QCOMPARE(s.book.count(), 2);
}

void TestNoteSession::conflictCopyReadWithTheVersionThatWonIsKept()
{
    // The other machine's version, made from the one both had, is newer by its clock:
    // Syncthing renames this machine's last write to a conflict copy and puts the other
    // version in its place, long after that write; one reading finds both.
    Session s;
    s.start({"apples\nbread\ncheese"});
    QVERIFY(s.takeIn());
    s.state->syncTimings.sameTimeMs = 0;
    const NoteId id = s.book.idAt(1);
    s.views[0].m_text = "apples\nbread\ncheese\ndates";
    s.book.tellChanged(id, NoteAspect::Text, ChangeSource::Typed);
    QTRY_COMPARE(s.fileText(1), QStringLiteral("apples\nbread\ncheese\ndates"));
    const QString copy = s.path() + "1.sync-conflict-20261222-100249-WJS6BIW.JTN";
    QVERIFY(QFile::rename(s.path() + "1.JTN", copy));
    QVERIFY(WriteFile(s.path() + "1.JTN", NoteBytes("green apples\nbread\ncheese")));
    QVERIFY(s.takeIn());
    // Both changes stay: merged into the note, or the copy as a note of its own.
    const QString all = s.texts().join(u'\n');
    QVERIFY(all.contains("green apples"));
    QVERIFY(all.contains("dates"));
}

void TestNoteSession::conflictCopyOfAShortNoteIsKept_data()
{
    QTest::addColumn<QStringList>("notes");
    // A note holds the copy's letters in order, but not its text.
    QTest::newRow("another note has its letters") << QStringList{"tea", "mild kale"};
    QTest::newRow("the note it was made from has its letters") << QStringList{"make it look kind"};
}

void TestNoteSession::conflictCopyOfAShortNoteIsKept()
{
    QFETCH(QStringList, notes);
    Session s;
    s.start(notes);
    QVERIFY(s.takeIn());
    const QString copy = s.path() + "1.sync-conflict-20261222-100249-WJS6BIW.JTN";
    QVERIFY(WriteFile(copy, NoteBytes("milk")));
    QVERIFY(s.takeIn());
    QVERIFY(s.texts().join(u'\n').contains("milk"));
}

QTEST_GUILESS_MAIN(TestNoteSession)
#include "test_notesession.moc"
