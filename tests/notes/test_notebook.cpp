/*
 * Tests how NoteBook numbers, limits and updates its notes. Each note has an id that stays with it
 * and a slot, counted from 1, that shifts when an earlier note is removed, so the tests act
 * through ids and then compare slots. QSignalSpy objects are connected before the call under test,
 * and their counts show both the signals sent and the silence after refused or stale calls.
 */
#include "notes/NoteBook.h"
#include "tests/support/NoteViews.h"

#include <QSignalSpy>
#include <QtTest>

#include <deque>

using namespace orvane;
using namespace orvane::testing;

namespace {

const DateTime Then = *DateTime::encode(2026, 12, 22, 5, 0);

// A book of notes "a", "b", "c", ... each held by a stand-in view.
struct Book
{
    NoteBook book;
    // A deque keeps its elements in place when emplace_back grows it, so a view handed to AddNote
    // stays where it was while later ones are built.
    std::deque<FakeView> views;
    QList<NoteId> ids;

    explicit Book(const QStringList &texts)
    {
        for (const QString &t : texts) {
            views.emplace_back(t);
            ids << AddNote(book, views.back(), Then);
        }
    }
    QStringList texts() const
    {
        QStringList out;
        for (int s = 1; s <= book.count(); ++s)
            out << book.text(s);
        return out;
    }
};

} // namespace

class TestNoteBook : public QObject
{
    Q_OBJECT
private slots:
    void idsOutliveRenumbering_data();
    void idsOutliveRenumbering();
    void addStopsAtTheLimit();
    void applyPutsTheRecordThroughTheView();
};

void TestNoteBook::idsOutliveRenumbering_data()
{
    QTest::addColumn<int>("removedSlot");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("first") << 1 << QStringList{"b", "c", "d"};
    QTest::newRow("middle") << 2 << QStringList{"a", "c", "d"};
    QTest::newRow("last") << 4 << QStringList{"a", "b", "c"};
}

void TestNoteBook::idsOutliveRenumbering()
{
    QFETCH(int, removedSlot);
    QFETCH(QStringList, left);
    Book b({"a", "b", "c", "d"});
    QSignalSpy removed(&b.book, &NoteBook::removed);
    QSignalSpy order(&b.book, &NoteBook::orderChanged);
    const NoteId gone = b.ids[removedSlot - 1];

    b.book.remove(gone);

    QCOMPARE(b.texts(), left);
    QCOMPARE(b.book.slotOf(gone), 0);
    QVERIFY(!b.book.find(gone));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][0].toULongLong(), gone);
    QCOMPARE(removed[0][1].toInt(), removedSlot);
    // One orderChanged comes with each removal in the table, even that of the last slot, where no
    // other note changes its place.
    QCOMPARE(order.size(), 1);
    // Every other note keeps its id; those after the removed one stand a slot higher.
    for (int i = 0; i < 4; ++i) {
        if (i + 1 == removedSlot)
            continue;
        // With slot 2 removed, i = 0 stays in slot 1, while i = 2 and i = 3 move from slots 3 and
        // 4 to 2 and 3.
        const int expected = i + 1 > removedSlot ? i : i + 1;
        QCOMPARE(b.book.slotOf(b.ids[i]), expected);
        QCOMPARE(b.book.idAt(expected), b.ids[i]);
    }
    // A new note never takes an id that was given out before.
    const NoteId fresh = b.book.add(Then);
    QVERIFY(!b.ids.contains(fresh));
    // Three notes are left, so the new one goes to the end, slot 4, whichever slot was removed.
    QCOMPARE(b.book.slotOf(fresh), 4);
    // Removing what is gone already changes nothing.
    b.book.remove(gone);
    QCOMPARE(removed.size(), 1);
}

void TestNoteBook::addStopsAtTheLimit()
{
    NoteBook book;
    QSignalSpy added(&book, &NoteBook::added);
    for (int i = 0; i < MaxNotes; ++i)
        QVERIFY(book.add(Then) != 0);
    QVERIFY(book.isFull());
    // A reference taken early stays good: the book never moves its notes while adding.
    NoteEntry &first = book.slot(1);
    // Id 0 stands for no note: both add overloads return it when the book is full, and neither
    // sends added, as the count below shows.
    QCOMPARE(book.add(Then), NoteId(0));
    QCOMPARE(book.add(NoteRecord{}, ChangeSource::Elsewhere), NoteId(0));
    QCOMPARE(book.count(), MaxNotes);
    QCOMPARE(added.size(), MaxNotes);
    QCOMPARE(&first, &book.slot(1));
    book.removeAll();
    QCOMPARE(book.count(), 0);
    QVERIFY(!book.inUse(1));
    QCOMPARE(book.text(1), QString());
}

void TestNoteBook::applyPutsTheRecordThroughTheView()
{
    Book b({"old"});
    QSignalSpy changed(&b.book, &NoteBook::changed);
    NoteRecord r;
    r.text = "from elsewhere";
    r.updated = *DateTime::encode(2025, 1, 2, 3, 4);
    r.alarm = *DateTime::encode(2027, 1, 1, 9, 0);
    r.repeat = "10000010";

    b.book.apply(b.ids[0], r, ChangeSource::Elsewhere);

    QCOMPARE(b.views[0].m_text, QStringLiteral("from elsewhere"));
    const NoteRecord back = b.book.record(1);
    QCOMPARE(back.text, r.text);
    QCOMPARE(back.updated, r.updated);
    QCOMPARE(back.alarm, r.alarm);
    QCOMPARE(back.repeat, r.repeat);
    // r.bounds is not set in this test; the bounds read back must be those the view reports.
    QCOMPARE(back.bounds, b.views[0].restoredBounds());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toULongLong(), b.ids[0]);
    QCOMPARE(changed[0][2].value<ChangeSource>(), ChangeSource::Elsewhere);

    // A note that is gone takes nothing and tells nothing.
    b.book.remove(b.ids[0]);
    b.book.apply(b.ids[0], r, ChangeSource::Elsewhere);
    b.book.tellChanged(b.ids[0], NoteAspect::Text, ChangeSource::Typed);
    QCOMPARE(changed.size(), 1);
}

QTEST_GUILESS_MAIN(TestNoteBook)
#include "test_notebook.moc"
