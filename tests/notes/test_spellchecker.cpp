// The spelling rule and the desktop's checker: which words are looked at, which
// dictionary a user gets, and that added words land in the user's personal word list
// (here a private one, never the real user's).
#include "notes/SpellChecker.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvane;

namespace {

// Cuts the words out by the start and length returned, so a wrong offset fails the comparison just
// as a wrong choice of words does.
QStringList Words(const QString &line)
{
    QStringList out;
    for (const SpellingWord &w : WordsToCheck(line))
        out << line.mid(w.start, w.length);
    return out;
}

// The user's own order of enchant's engines in the test's config folder, for as long as
// it lives; none where the order is empty.
class UsersOrder
{
public:
    // Must be made before the checker that is to follow the order. A constructor cannot return a
    // failure, so callers test written() first.
    UsersOrder(const QString &configDir, const QByteArray &order)
        : m_file(configDir + QStringLiteral("/enchant.ordering"))
    {
        // An empty order counts as written without creating a file. Otherwise the whole text must
        // be accepted and flushed, since QFile buffers what it is given.
        m_written = order.isEmpty()
                    || (m_file.open(QIODevice::WriteOnly) && m_file.write(order) == order.size() && m_file.flush());
        m_file.close();
    }
    // Runs also when a check ends the test early, so the next row does not inherit this order.
    ~UsersOrder() { m_file.remove(); }
    bool written() const { return m_written; }

private:
    QFile m_file;
    bool m_written = false;
};

} // namespace

// All the tests share one config folder, and a word added in one stays in the personal list for
// those after it. That is why the tests that add or ignore words use made-up words of their own.
class TestSpellChecker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void wordsLookedAt_data();
    void wordsLookedAt();
    void dictionaryForTheUsersLanguage_data();
    void dictionaryForTheUsersLanguage();
    void checksAndSuggests();
    void addedWordsGoToThePersonalList();
    void ignoredWordsLastTheRun();
    void engineWithMappedWordLists_data();
    void engineWithMappedWordLists();
    void dictionaryLetGoWhenUnused_data();
    void dictionaryLetGoWhenUnused();

private:
    // Removed together with the test object, so each run begins with an empty personal list and
    // the added word is unknown at first.
    QTemporaryDir m_config;
};

void TestSpellChecker::initTestCase()
{
    // enchant keeps the personal word lists here, aspell its own in the home folder; a
    // test never touches the user's.
    qputenv("ENCHANT_CONFIG_DIR", QFile::encodeName(m_config.path()));
    // Both variables are set before the first checker is made, so that none in this program looks
    // in the user's folders.
    qputenv("HOME", QFile::encodeName(m_config.path()));
    // A failure here makes QtTest skip the other tests, so a missing dictionary gives one clear
    // message and not a row of puzzling ones.
    SpellChecker probe({QStringLiteral("en-US")});
    QVERIFY2(probe.language() == u"en_US", "no English dictionary: run scripts/install-deps.sh");
}

void TestSpellChecker::wordsLookedAt_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << "Buy milk, then bread." << QStringList{"Buy", "milk", "then", "bread"};
    // Both the straight and the typographic apostrophe belong to a word when inside it, while
    // quotation marks around a word are left out.
    QTest::newRow("apostrophes") << "don't say it’s 'quoted'" << QStringList{"don't", "say", "it’s", "quoted"};
    QTest::newRow("umlauts and marks") << "Grüße, café" << QStringList{"Grüße", "café"};
    QTest::newRow("hyphen splits") << "well-known" << QStringList{"well", "known"};
    // A digit anywhere rules out the whole word: 2nd does not leave nd to be checked.
    QTest::newRow("joined to digits") << "abc123 x2y 2nd ok" << QStringList{"ok"};
    // Words all in capitals and single letters are skipped; two letters are enough to be checked.
    QTest::newRow("capitals and single letters") << "NASA a I go" << QStringList{"go"};
    // The underscore joins the parts, so neither my nor var is looked at.
    QTest::newRow("identifier") << "my_var here" << QStringList{"here"};
}

void TestSpellChecker::wordsLookedAt()
{
    QFETCH(QString, line);
    QFETCH(QStringList, words);
    QCOMPARE(Words(line), words);
}

void TestSpellChecker::dictionaryForTheUsersLanguage_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QStringList>("dictionaries");
    QTest::addColumn<QString>("chosen");
    const QStringList both{"en_US", "de_DE", "de_AT", "en_GB"};
    QTest::newRow("German") << QStringList{"de-DE", "de"} << both << "de_DE";
    QTest::newRow("Austrian") << QStringList{"de-AT"} << both << "de_AT";
    // There is no de_CH in the list; the answer is de_DE and not de_AT.
    QTest::newRow("Swiss takes German") << QStringList{"de-CH", "de"} << both << "de_DE";
    QTest::newRow("British") << QStringList{"en-GB"} << both << "en_GB";
    // The second wish is met before English is considered.
    QTest::newRow("language list") << QStringList{"fr-FR", "de"} << both << "de_DE";
    // A locale name works like a language tag: the underscore is accepted and the encoding after
    // the dot is dropped.
    QTest::newRow("locale name") << QStringList{"de_DE.UTF-8"} << both << "de_DE";
    QTest::newRow("none matches: English") << QStringList{"fr-FR", "fr"} << both << "en_US";
    QTest::newRow("C: English") << QStringList{"C"} << both << "en_US";
    // Without en_US, another English dictionary serves.
    QTest::newRow("other English") << QStringList{"fr"} << QStringList{"de_DE", "en_AU"} << "en_AU";
    // Empty means no dictionary; a German one is not forced on a user who asked for French.
    QTest::newRow("nothing fits") << QStringList{"fr"} << QStringList{"de_DE"} << "";
}

void TestSpellChecker::dictionaryForTheUsersLanguage()
{
    QFETCH(QStringList, languages);
    QFETCH(QStringList, dictionaries);
    QFETCH(QString, chosen);
    QCOMPARE(ChooseDictionary(languages, dictionaries), chosen);
}

void TestSpellChecker::checksAndSuggests()
{
    SpellChecker en({QStringLiteral("en-US")});
    QVERIFY(!en.loaded());   // nothing is loaded before it is needed
    QVERIFY(en.isCorrect(QStringLiteral("receive")));
    // WordsToCheck keeps the typographic apostrophe in the word, so the checker has to accept it
    // too.
    QVERIFY(en.isCorrect(QStringLiteral("it’s")));
    QVERIFY(!en.isCorrect(QStringLiteral("recieve")));
    const QStringList offered = en.suggestions(QStringLiteral("recieve"));
    QVERIFY(offered.contains(QStringLiteral("receive")));
    // The list of suggestions is capped at five.
    QVERIFY(offered.size() <= 5);

    // The English checker is still alive here, so two languages are in use side by side.
    SpellChecker de({QStringLiteral("de-DE")});
    QCOMPARE(de.language(), QStringLiteral("de_DE"));
    QVERIFY(de.isCorrect(QStringLiteral("Straße")));
    QVERIFY(!de.isCorrect(QStringLiteral("Strase")));
    QVERIFY(de.suggestions(QStringLiteral("Strase")).contains(QStringLiteral("Straße")));
}

void TestSpellChecker::addedWordsGoToThePersonalList()
{
    const QString word = QStringLiteral("Orvanity");
    {
        SpellChecker en({QStringLiteral("en-US")});
        QVERIFY(!en.isCorrect(word));
        // The spy has to exist before the word is added, or the signal would be missed.
        QSignalSpy changed(&en, &SpellChecker::changed);
        const quint64 before = en.generation();
        en.addToDictionary(word);
        QCOMPARE(changed.size(), 1);
        // Only a difference is asked for, not by how much the number grows.
        QVERIFY(en.generation() != before);
        QVERIFY(en.isCorrect(word));
    }
    QFile list(m_config.filePath(QStringLiteral("en_US.dic")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    // Compared line by line, so the word must stand alone and not merely inside a longer one.
    QVERIFY(list.readAll().split('\n').contains(word.toUtf8()));
    // Another checker, as another program, reads it from there.
    SpellChecker again({QStringLiteral("en-US")});
    QVERIFY(again.isCorrect(word));
}

void TestSpellChecker::ignoredWordsLastTheRun()
{
    // Not the word that the test before has put into the personal list, which would be correct
    // from the start.
    const QString word = QStringLiteral("Zrbqwe");
    {
        SpellChecker en({QStringLiteral("en-US")});
        QVERIFY(!en.isCorrect(word));
        en.ignore(word);
        QVERIFY(en.isCorrect(word));
    }
    // Same process but a new checker: an ignored word belongs to the checker that was told to
    // ignore it.
    SpellChecker later({QStringLiteral("en-US")});
    QVERIFY(!later.isCorrect(word));
    QFile list(m_config.filePath(QStringLiteral("en_US.dic")));
    // The file may not exist, for example when this test runs alone, and then nothing was saved
    // either.
    if (list.open(QIODevice::ReadOnly))
        QVERIFY(!list.readAll().contains(word.toUtf8()));
}

void TestSpellChecker::engineWithMappedWordLists_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("usersOrder");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("correct");
    QTest::newRow("English") << "en-US" << QByteArray() << "aspell" << "receive";
    QTest::newRow("German") << "de-DE" << QByteArray() << "aspell" << "Straße";
    // Names the language as well as the wildcard, so the user's choice has to win over the aspell
    // expected in the rows above.
    QTest::newRow("the user's order") << "de-DE" << QByteArray("*:hunspell\nde_DE:hunspell\n") << "hunspell"
                                      << "Straße";
}

void TestSpellChecker::engineWithMappedWordLists()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, usersOrder);
    QFETCH(QString, engine);
    QFETCH(QString, correct);
    // Declared before the checker, so the file is there when the checker is made and is removed
    // after it is gone.
    const UsersOrder order(m_config.path(), usersOrder);
    QVERIFY(order.written());
    SpellChecker checker({language});
    QCOMPARE(checker.engine(), engine);
    QVERIFY(checker.isCorrect(correct));
}

namespace {
// Whether this process maps a file whose name holds the given text.
bool Mapped(const QString &name)
{
    // Linux lists the mapped files here. A failed open also gives false, but the test asks for a
    // mapped engine first, so that would show.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && QString::fromUtf8(maps.readAll()).contains(name);
}
} // namespace

void TestSpellChecker::dictionaryLetGoWhenUnused_data()
{
    QTest::addColumn<QByteArray>("usersOrder");
    QTest::addColumn<QString>("engineFile");
    QTest::newRow("aspell") << QByteArray() << "enchant_aspell.so";
    QTest::newRow("hunspell") << QByteArray("*:hunspell\nen_US:hunspell\n") << "enchant_hunspell.so";
}

void TestSpellChecker::dictionaryLetGoWhenUnused()
{
    QFETCH(QByteArray, usersOrder);
    QFETCH(QString, engineFile);
    const UsersOrder order(m_config.path(), usersOrder);
    QVERIFY(order.written());
    {
        SpellChecker en({QStringLiteral("en-US")});
        // Short, so that the release falls within the time QTRY_VERIFY waits, five seconds by
        // default.
        en.setReleaseAfter(100);
        QVERIFY(!en.isCorrect(QStringLiteral("recieve")));
        // Ignored while the dictionary is open, to show further down that the word outlives its
        // release.
        en.ignore(QStringLiteral("Qwzxyt"));
        QVERIFY(en.holdsDictionary());
        QVERIFY(Mapped(engineFile));

        // Unused: let go, its engine unmapped; the verdicts given stay.
        QTRY_VERIFY(!en.holdsDictionary());
        QVERIFY(!Mapped(engineFile));
        // Letting go of the dictionary must not look like having none.
        QVERIFY(en.available());
        // Judged before the release, so the answer has to come from memory; the check of
        // holdsDictionary() below shows that asking did not open the dictionary again.
        QVERIFY(!en.isCorrect(QStringLiteral("recieve")));
        QVERIFY(en.isCorrect(QStringLiteral("Qwzxyt")));
        QVERIFY(!en.holdsDictionary());

        // A word not judged yet opens it again; suggestions come from it as before.
        QVERIFY(en.isCorrect(QStringLiteral("garden")));
        QVERIFY(en.holdsDictionary());
        QVERIFY(Mapped(engineFile));
        QVERIFY(en.suggestions(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
        // The release has to work a second time, after a reopening, and not just once per checker.
        QTRY_VERIFY(!en.holdsDictionary());
    }
}

// No windows are needed, but QTRY_VERIFY has to process events while it waits, so an application
// object is.
QTEST_GUILESS_MAIN(TestSpellChecker)
#include "test_spellchecker.moc"
