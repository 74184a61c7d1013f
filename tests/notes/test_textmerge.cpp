/*
 * Checks how two changed versions of a note are merged against their common base, how one text is
 * turned into another by line edits, and whether a text still holds all of an older one. Most
 * tests are tables filled by a _data slot and run row by row. The state of the merge library is
 * shared by the whole process: the first test needs it not yet loaded, and the last one swaps in a
 * library name that cannot be found and puts the usual one back afterwards.
 */
#include "notes/TextMerge.h"

#include "notes/GitLibrary.h"

#include <QtTest>

using namespace orvane;

// QtTest runs the slots in the order of their declaration. With merges() moved to the top, libgit2
// could already be mapped when the first test checks that it is not.
class TestTextMerge : public QObject
{
    Q_OBJECT
private slots:
    // First: no merge has been asked for yet.
    void libraryOpenedForTheFirstMergeOnly();
    void merges_data();
    void merges();
    void resultAtTheLimit();
    void holdsAllOf_data();
    void holdsAllOf();
    void lineEditsRebuildTheText_data();
    void lineEditsRebuildTheText();
    void lineEditsLeaveOtherLinesAlone();
    void withoutTheLibraryBothTextsStay_data();
    void withoutTheLibraryBothTextsStay();
};

namespace {

// The longest merged text allowed, in QString units, line breaks included.
constexpr qsizetype Limit = 32767;

// Puts a line break after every line, the last one too, so cases without a final break are written
// as plain literals.
QString Lines(std::initializer_list<const char *> lines)
{
    QString s;
    for (const char *l : lines)
        s += QString::fromUtf8(l) + u'\n';
    return s;
}

// Reads the kernel's list of mapped files, so it sees the library however it was loaded. The slash
// ties the match to the start of a file or folder name.
bool GitMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libgit2");
}

// Kept in one place because the name is used both to make loading fail and to recognise the
// warning about it.
const QByteArray Missing = QByteArrayLiteral("libgit2-not-installed.so.0");

// The merge library as if it were not installed, for one test.
struct WithoutTheLibrary
{
    WithoutTheLibrary() { UseGitLibraryNamed(Missing); }
    // An empty name brings back the usual library. As a destructor this also runs when a failed
    // check leaves the test early.
    ~WithoutTheLibrary() { UseGitLibraryNamed({}); }
};

} // namespace

void TestTextMerge::libraryOpenedForTheFirstMergeOnly()
{
    // Fails if the program is linked against libgit2, since the library would then be mapped from
    // the start.
    QVERIFY(!GitMapped());
    const QString abc = Lines({"apples", "bread", "cheese"});
    // A side that did not change needs no library.
    QVERIFY(MergeTexts(abc, abc + "eggs\n", abc, Limit).clean);
    QVERIFY(!GitMapped());
    // Now both sides differ from the base, and only this calls for the library.
    QVERIFY(MergeTexts(abc, abc + "eggs\n", "list\n" + abc, Limit).clean);
    QVERIFY(GitMapped());
}

void TestTextMerge::merges_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("clean");
    QTest::addColumn<QString>("text");

    const QString abc = Lines({"apples", "bread", "cheese"});
    // The unchanged line between the two changes keeps them apart, so both can be taken.
    QTest::newRow("different lines both stay") << abc << Lines({"green apples", "bread", "cheese"})
        << Lines({"apples", "bread", "blue cheese"}) << true << Lines({"green apples", "bread", "blue cheese"});
    QTest::newRow("same line changed alike") << abc << Lines({"apples", "rye bread", "cheese"})
        << Lines({"apples", "rye bread", "cheese"}) << true << Lines({"apples", "rye bread", "cheese"});
    // A conflict yields our text unchanged, with no conflict markers in it.
    QTest::newRow("same line changed apart") << abc << Lines({"apples", "rye bread", "cheese"})
        << Lines({"apples", "white bread", "cheese"}) << false << Lines({"apples", "rye bread", "cheese"});
    QTest::newRow("only theirs changed") << abc << abc << Lines({"apples", "cheese"}) << true
        << Lines({"apples", "cheese"});
    QTest::newRow("only ours changed") << abc << Lines({"apples"}) << abc << true << Lines({"apples"});
    QTest::newRow("empty base, both wrote") << QString() << QStringLiteral("here") << QStringLiteral("there")
        << false << QStringLiteral("here");
    QTest::newRow("empty base, the same written") << QString() << QStringLiteral("same\n")
        << QStringLiteral("same\n") << true << QStringLiteral("same\n");
    // Deleting a line and changing it contradict each other; our text stays, here the one without
    // the line.
    QTest::newRow("one deletes a line the other changed") << abc << Lines({"apples", "cheese"})
        << Lines({"apples", "brown bread", "cheese"}) << false << Lines({"apples", "cheese"});
    QTest::newRow("one deletes a line, the other changes another") << Lines({"a", "b", "c", "d", "e"})
        << Lines({"a", "c", "d", "e"}) << Lines({"a", "b", "c", "d", "E"}) << true << Lines({"a", "c", "d", "E"});
    // Both additions belong at the same place and nothing tells which comes first, so this is a
    // conflict.
    QTest::newRow("both add at the end") << abc << abc + "eggs\n" << abc + "milk\n" << false << abc + "eggs\n";
    QTest::newRow("both add the same at the end") << abc << abc + "eggs\n" << abc + "eggs\n" << true
        << abc + "eggs\n";
    QTest::newRow("one adds at the end, the other at the start") << abc << "list\n" + abc << abc + "milk\n"
        << true << "list\n" + abc + "milk\n";
    // The result ends as the changed last line does, with no line break added.
    QTest::newRow("last line without a line break") << QStringLiteral("one\ntwo\nthree")
        << QStringLiteral("ONE\ntwo\nthree") << QStringLiteral("one\ntwo\nthree and more") << true
        << QStringLiteral("ONE\ntwo\nthree and more");
    // Lines next to each other count as one place, as in any line merge.
    QTest::newRow("neighbouring lines overlap") << QStringLiteral("one\ntwo") << QStringLiteral("ONE\ntwo")
        << QStringLiteral("one\ntwo and more") << false << QStringLiteral("ONE\ntwo");
    // Line breaks are made alike before comparing. Otherwise each of their lines would count as
    // changed and collide with our first line.
    QTest::newRow("CR LF from the other machine") << abc << Lines({"green apples", "bread", "cheese"})
        << QStringLiteral("apples\r\nbread\r\nblue cheese\r\n") << true
        << Lines({"green apples", "bread", "blue cheese"});
    // Apart from the line breaks their text is the base, so ours is taken as the only change.
    QTest::newRow("CR LF alone is no change") << abc << Lines({"apples", "bread", "old cheese"})
        << QStringLiteral("apples\r\nbread\r\ncheese\r\n") << true << Lines({"apples", "bread", "old cheese"});
    QTest::newRow("not ASCII") << Lines({"Äpfel", "Brot", "Käse"}) << Lines({"grüne Äpfel", "Brot", "Käse"})
        << Lines({"Äpfel", "Brot", "Käse 🧀"}) << true << Lines({"grüne Äpfel", "Brot", "Käse 🧀"});
}

void TestTextMerge::merges()
{
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    QFETCH(bool, clean);
    QFETCH(QString, text);
    const TextMerge m = MergeTexts(base, ours, theirs, Limit);
    QCOMPARE(m.clean, clean);
    QCOMPARE(m.text, text);
}

void TestTextMerge::resultAtTheLimit()
{
    // Each side stays within the limit; together they would not.
    const QString middle = QString(Limit - 50, u'x') + u'\n';
    // Lengths: the middle has 32718 characters, our text 15 + 32718 + 4 = 32737 and theirs 4 +
    // 32718 + 38 = 32760. Merged they give 15 + 32718 + 38 = 32771, four over the limit.
    const QString base = "top\n" + middle + "end\n";
    const QString ours = "top, more here\n" + middle + "end\n";
    const QString theirs = "top\n" + middle + "end, and there is more from elsewhere\n";
    QVERIFY(ours.size() <= Limit && theirs.size() <= Limit);
    const TextMerge over = MergeTexts(base, ours, theirs, Limit);
    // The lines would merge without conflict, so only the length can be the reason for this
    // refusal.
    QVERIFY(!over.clean);
    QCOMPARE(over.text, ours);

    // Exactly at the limit it is merged.
    const QString exact = "top, more here\n" + middle + "end, and there is more from elsewhere\n";
    // The limit itself is still allowed: the merged text has exactly this length.
    const TextMerge at = MergeTexts(base, ours, theirs, exact.size());
    QVERIFY(at.clean);
    QCOMPARE(at.text, exact);
}

void TestTextMerge::holdsAllOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("older");
    QTest::addColumn<bool>("holds");
    // Each line may have grown by itself: a2 was added to the first and b2 to the last.
    QTest::newRow("typed since on two lines") << "Shopping a1 a2\n\nend b1 b2" << "Shopping a1\n\nend b1" << true;
    QTest::newRow("same") << "milk" << "milk" << true;
    QTest::newRow("nothing older") << "milk" << "" << true;
    QTest::newRow("a word the text lacks") << "Shopping a1\n\nend" << "Shopping\n\nend b1" << false;
    // Both lines are present but the other way round, and order counts.
    QTest::newRow("order differs") << "bread\nmilk" << "milk\nbread" << false;
    // The older CR is ignored, and bread is found at the end of the longer line.
    QTest::newRow("CR LF") << "milk\nand bread" << "milk\r\nbread" << true;
    QTest::newRow("longer") << "milk" << "milk and bread" << false;
    // One insertion within a line is fine: the older line is its beginning, Shopping, plus its
    // end, a1.
    QTest::newRow("typed into the middle of a line") << "Shopping and more a1" << "Shopping a1" << true;
    // Another text whose letters happen to come in the same order.
    QTest::newRow("letters of another text in order") << "make it look kind" << "milk" << false;
    // The opening words agree, but nA3 and wA51 are nowhere in the text.
    QTest::newRow("another note's lines")
        << "(conflict copy) nI5\nwB65\nwA43\nwI25 wI26 wA35\nwB66\nwI27 wI28 wA31 wA46\nwI29 wI30"
        << "(conflict copy) nA3\nwA51" << false;
    // The older line would have to be cut into three pieces, around x and around y; one insertion
    // per line is the most that counts.
    QTest::newRow("typed at two places of one line") << "a1 x a2 y a3" << "a1 a2 a3" << false;
}

void TestTextMerge::holdsAllOf()
{
    QFETCH(QString, text);
    QFETCH(QString, older);
    QFETCH(bool, holds);
    QCOMPARE(HoldsAllOf(text, older), holds);
}

void TestTextMerge::lineEditsRebuildTheText_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("same") << Lines({"a", "b"}) << Lines({"a", "b"});
    QTest::newRow("from nothing") << QString() << Lines({"a", "b"});
    QTest::newRow("to nothing") << Lines({"a", "b"}) << QString();
    // Several changes at once, the last with an added line, so positions have to stay right across
    // edits of different lengths.
    QTest::newRow("lines apart") << Lines({"a", "b", "c", "d", "e"}) << Lines({"A", "b", "c", "d", "E", "f"});
    QTest::newRow("insert in the middle") << Lines({"a", "b"}) << Lines({"a", "x", "y", "b"});
    QTest::newRow("delete in the middle") << Lines({"a", "x", "y", "b"}) << Lines({"a", "b"});
    // The old last line has no break, so it must gain one before the new line can follow.
    QTest::newRow("no final line break") << QStringLiteral("a\nb") << QStringLiteral("a\nb\nc");
    QTest::newRow("final line break taken") << QStringLiteral("a\nb\n") << QStringLiteral("a\nb");
    QTest::newRow("not ASCII") << Lines({"Äpfel", "Brot"}) << Lines({"Äpfel 🍎", "Brot", "Käse"});
}

void TestTextMerge::lineEditsRebuildTheText()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QString text = from;
    const QList<TextSpanEdit> edits = LineEditsBetween(from, to);
    // Positions refer to the text before any edit. Applying them one after another works only
    // because the list runs from the end to the start: an edit near the top would shift everything
    // below it.
    for (const TextSpanEdit &e : edits)
        text.replace(e.position, e.length, e.with);
    QCOMPARE(text, to);
    // Equal texts must give no edits at all, not one that replaces a text with itself.
    if (from == to)
        QVERIFY(edits.isEmpty());
}

void TestTextMerge::lineEditsLeaveOtherLinesAlone()
{
    // The user types on line 3 while lines 1 and 5 come from elsewhere: no edit touches
    // line 3, so a caret there stays.
    const QString from = Lines({"one", "two", "three, typing", "four", "five"});
    const QString to = Lines({"ONE", "two", "three, typing", "four", "FIVE"});
    const QList<TextSpanEdit> edits = LineEditsBetween(from, to);
    QCOMPARE(edits.size(), 2);
    const qsizetype line3 = from.indexOf(u"three");
    for (const TextSpanEdit &e : edits)
        QVERIFY(e.position + e.length <= line3 || e.position >= line3 + 15);
    QCOMPARE(edits.first().position, from.indexOf(u"five"));   // the last first
}

void TestTextMerge::withoutTheLibraryBothTextsStay_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("theirs");
    const QString abc = Lines({"apples", "bread", "cheese"});
    QTest::newRow("different lines") << abc << Lines({"green apples", "bread", "cheese"})
        << Lines({"apples", "bread", "blue cheese"});
    QTest::newRow("start and end") << abc << "list\n" + abc << abc + "milk\n";
    QTest::newRow("CR LF from the other machine") << abc << Lines({"green apples", "bread", "cheese"})
        << QStringLiteral("apples\r\nbread\r\nblue cheese\r\n");
    QTest::newRow("empty base") << QString() << QStringLiteral("here") << QStringLiteral("there");
}

void TestTextMerge::withoutTheLibraryBothTextsStay()
{
    QFETCH(QString, base);
    QFETCH(QString, ours);
    QFETCH(QString, theirs);
    // Made before the first merge of the row, so that no call here can reach the real library.
    const WithoutTheLibrary missing;
    const QRegularExpression said(QStringLiteral("cannot load ") + QString::fromLatin1(Missing));
    // Said once, not for every note.
    QTest::ignoreMessage(QtWarningMsg, said);
    // Any further warning of this kind fails the test. The loop below merges twice to provoke one.
    QTest::failOnWarning(said);

    // Both changed: this machine's text stays, the other's is kept apart by the caller.
    for (int time = 0; time < 2; ++time) {
        const TextMerge m = MergeTexts(base, ours, theirs, Limit);
        QVERIFY(!m.clean);
        // Our text comes back with LF line breaks even without the library. The copy is needed
        // because replace() changes the string it is called on.
        QCOMPARE(m.text, QString(ours).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    // One side changed needs no library.
    const TextMerge one = MergeTexts(base, base, theirs, Limit);
    QVERIFY(one.clean);
    // Theirs is the only change, so it is taken whole, again with its CR LF turned into LF.
    QCOMPARE(one.text, QString(theirs).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // A text shown from elsewhere still comes in whole, as one replacement of the lines
    // between those both begin and end with.
    for (const auto &[from, to] : {std::pair{ours, theirs}, std::pair{theirs, ours}, std::pair{base, ours},
                                   std::pair{ours, base}}) {
        // Unlike a merge, this keeps line breaks as they are: the edits have to lead to the target
        // exactly, CR LF included.
        const QList<TextSpanEdit> edits = LineEditsBetween(from, to);
        // One edit covers everything between the first and the last difference, in place of one
        // for each changed line.
        QCOMPARE(edits.size(), from == to ? 0 : 1);
        QString text = from;
        for (const TextSpanEdit &e : edits) {
            // An edit starts at the beginning of a line, never in the middle of one.
            QVERIFY(e.position == 0 || from.at(e.position - 1) == u'\n');
            text.replace(e.position, e.length, e.with);
        }
        QCOMPARE(text, to);
    }
    const QString from = Lines({"one", "two", "three", "four"});
    const QList<TextSpanEdit> edits = LineEditsBetween(from, Lines({"one", "TWO", "three", "four"}));
    // The line one takes 4 characters with its break, so the edit starts at 4 and replaces the 4
    // characters of two and its break. The equal lines around it are left out.
    QCOMPARE(edits, (QList<TextSpanEdit>{{4, 4, QStringLiteral("TWO\n")}}));
}

// Texts need no windows, so a core application is enough.
QTEST_GUILESS_MAIN(TestTextMerge)
#include "test_textmerge.moc"
