// Which parts of a note's line are addresses that open, and what they open.
#include "notes/NoteLinks.h"

#include <QtTest>

using namespace orvane;

namespace {

// "text|url" per link found, in order: what the user sees underlined and what opens.
QStringList Shown(const QString &line)
{
    QStringList out;
    // The underlined part is cut from the line by start and length, so a wrong range shows up as
    // well as a wrong address. FullyEncoded keeps escapes such as %20, which the default form
    // would turn into a space.
    for (const NoteLink &l : FindNoteLinks(line))
        out << line.mid(l.start, l.length) + u'|' + l.url.toString(QUrl::FullyEncoded);
    return out;
}

} // namespace

class TestNoteLinks : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this with addresses() by the _data suffix and runs that once per row, so the
    // two names must change together.
    void addresses_data();
    void addresses();
    void positionFindsTheLinkUnderIt();
};

void TestNoteLinks::addresses_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("https") << "see https://example.org/a?b=1#c now"
                           << QStringList{"https://example.org/a?b=1#c|https://example.org/a?b=1#c"};
    QTest::newRow("http at the start") << "http://example.org" << QStringList{"http://example.org|http://example.org"};
    // QUrl lowers the case of scheme and host but not of the path, while the underlined text stays
    // as typed.
    QTest::newRow("scheme in capitals") << "HTTP://Example.org/X" << QStringList{"HTTP://Example.org/X|http://example.org/X"};
    QTest::newRow("www opens as http") << "at www.example.org." << QStringList{"www.example.org|http://www.example.org"};
    QTest::newRow("mailto") << "write mailto:anna@example.org, thanks"
                            << QStringList{"mailto:anna@example.org|mailto:anna@example.org"};
    QTest::newRow("two on a line") << "http://a.org and https://b.org/x"
                                   << QStringList{"http://a.org|http://a.org", "https://b.org/x|https://b.org/x"};
    QTest::newRow("sentence end") << "Go to https://example.org/page!" << QStringList{"https://example.org/page|https://example.org/page"};
    // Two closing characters go here, first the quote and then the question mark.
    QTest::newRow("question and quote") << "'http://example.org/x?'" << QStringList{"http://example.org/x|http://example.org/x"};
    QTest::newRow("in brackets") << "(see http://example.org/a)" << QStringList{"http://example.org/a|http://example.org/a"};
    // The closing bracket stays because its partner is inside the address; in the row above, the
    // partner stands before it.
    QTest::newRow("brackets of its own") << "http://en.wikipedia.org/wiki/Tea_(drink)."
                                         << QStringList{"http://en.wikipedia.org/wiki/Tea_(drink)|http://en.wikipedia.org/wiki/Tea_(drink)"};
    QTest::newRow("angle brackets") << "<https://example.org/>" << QStringList{"https://example.org/|https://example.org/"};
    QTest::newRow("tab ends it") << "http://example.org\tnext" << QStringList{"http://example.org|http://example.org"};
    QTest::newRow("spaces encoded") << "http://example.org/a%20b" << QStringList{"http://example.org/a%20b|http://example.org/a%20b"};

    // From here on the expected list is empty: nothing in these lines may open.
    QTest::newRow("file stays text") << "file:///etc/passwd" << QStringList();
    QTest::newRow("javascript stays text") << "javascript:alert(1)" << QStringList();
    QTest::newRow("unknown scheme") << "ftp://example.org smb://host/share" << QStringList();
    QTest::newRow("http inside file") << "file:///http://example.org" << QStringList();
    QTest::newRow("javascript hiding http") << "javascript://http://example.org" << QStringList();
    QTest::newRow("prefix inside a word") << "xhttp://example.org notwww.example.org" << QStringList();
    QTest::newRow("scheme alone") << "http:// and https://. and www." << QStringList();
    QTest::newRow("no host") << "http:///path" << QStringList();
    // An address needs more than a name: "anna" has no @ and host.
    QTest::newRow("mailto without address") << "mailto: mailto:anna" << QStringList();
    QTest::newRow("plain words") << "whatever the weather, meet at noon" << QStringList();
}

void TestNoteLinks::addresses()
{
    QFETCH(QString, line);
    QFETCH(QStringList, links);
    QCOMPARE(Shown(line), links);
}

void TestNoteLinks::positionFindsTheLinkUnderIt()
{
    // The link has 18 characters from position 2, so it covers 2 to 19; 1 and 20 are the spaces
    // around it.
    const QString line = QStringLiteral("a http://example.org b");
    QVERIFY(!NoteLinkAt(line, 1));
    QCOMPARE(NoteLinkAt(line, 2)->url, QUrl(QStringLiteral("http://example.org")));
    QCOMPARE(NoteLinkAt(line, 19)->start, 2);
    QVERIFY(!NoteLinkAt(line, 20));
}

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestNoteLinks)
#include "test_notelinks.moc"
