/*
 * Finds the web and mail addresses in one line of text by a single scan from left to right. Where
 * a known prefix starts a word, the run of address characters after it is taken, its closing
 * punctuation trimmed, and the rest checked through QUrl. A run that passes becomes a link with
 * its place in the line; one that fails is skipped whole. No state is kept between calls, so a
 * lookup by position scans the line again.
 */
#include "notes/NoteLinks.h"

namespace orvane {

namespace {

struct Prefix
{
    QLatin1String text;
    bool web;   // needs a host name after it
};

// No entry is the start of another, so at most one matches at a given place and their order does
// not matter. The first letters must also be in the test in FindNoteLinks: a prefix starting with
// another letter would never be tried.
constexpr Prefix Prefixes[] = {
    {QLatin1String("https://"), true},
    {QLatin1String("http://"), true},
    {QLatin1String("mailto:"), false},
    {QLatin1String("www."), true},
};

// A letter, digit or one of these before a prefix makes it part of another word or
// address ("xhttp://", "file:///http://", "user.www.").
bool JoinsWord(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u'/' || c == u':'
           || c == u'@' || c == u'%' || c == u'+';
}

// What may stand inside an address as typed into a note.
bool InAddress(QChar c)
{
    if (c.isSpace() || c.category() == QChar::Other_Control || c.isNull())
        return false;
    // Round and square brackets pass here because addresses may contain them; TrimEnd decides
    // about those at the end.
    return c != u'<' && c != u'>' && c != u'"' && c != u'`' && c != u'{' && c != u'}'
           && c != u'|' && c != u'\\' && c != u'^';
}

// Drops what ends a sentence or closes a bracket opened before the address.
int TrimEnd(QStringView text, int end)
{
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (QStringView(u".,;:!?'*").contains(c)) {
            --end;
            continue;
        }
        const QChar open = c == u')' ? u'(' : c == u']' ? u'[' : QChar();
        if (!open.isNull()) {
            const QStringView inside = text.left(end);
            if (inside.count(open) < inside.count(c)) {
                --end;
                continue;
            }
        }
        break;
    }
    return end;
}

bool HostIsSound(const QString &host)
{
    if (host.isEmpty() || host.startsWith(u'.') || host.contains(QLatin1String("..")))
        return false;
    // Letters of any script pass, so international host names do too; the colon is there for IPv6
    // hosts.
    for (const QChar c : host)
        if (!c.isLetterOrNumber() && c != u'.' && c != u'-' && c != u'[' && c != u']' && c != u':')
            return false;
    return true;
}

// Sets next to the end of the untrimmed run even when no link results, so that the caller can skip
// all of it.
std::optional<NoteLink> LinkFrom(QStringView line, int start, const Prefix &prefix, int *next)
{
    int end = start + int(prefix.text.size());
    while (end < line.size() && InAddress(line.at(end)))
        ++end;
    *next = end;
    const QStringView whole = line.mid(start, end - start);
    end = start + TrimEnd(whole, int(whole.size()));
    const QStringView text = line.mid(start, end - start);
    if (text.size() <= prefix.text.size())
        return std::nullopt;
    QString address = text.toString();
    // Only the url gets the scheme; start and length still cover the text as typed.
    if (prefix.text == QLatin1String("www."))
        address.prepend(QLatin1String("http://"));
    // Strict mode refuses a malformed address, where the default mode would try to repair it.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    if (prefix.web) {
        if (!HostIsSound(url.host()))
            return std::nullopt;
    } else {
        const QString to = url.path();
        // Something must stand on both sides of the @: "mailto:@b" has it at 0 and "mailto:a@" at
        // the last place, so both fail.
        const qsizetype at = to.indexOf(u'@');
        if (at <= 0 || at == to.size() - 1)
            return std::nullopt;
    }
    return NoteLink{start, end - start, url};
}

} // namespace

QList<NoteLink> FindNoteLinks(QStringView line)
{
    QList<NoteLink> links;
    int i = 0;
    while (i < line.size()) {
        const QChar c = line.at(i);
        if ((c == u'h' || c == u'H' || c == u'm' || c == u'M' || c == u'w' || c == u'W')
            && (i == 0 || !JoinsWord(line.at(i - 1)))) {
            bool found = false;
            for (const Prefix &p : Prefixes) {
                if (!line.mid(i).startsWith(p.text, Qt::CaseInsensitive))
                    continue;
                int next = i + 1;
                if (auto link = LinkFrom(line, i, p, &next)) {
                    links.append(*link);
                    // Goes on from the trimmed end, so the punctuation cut off is scanned as
                    // ordinary text.
                    i = link->start + link->length;
                    found = true;
                } else {
                    i = next;   // what follows a prefix that makes no address is no address either
                    found = true;
                }
                break;
            }
            if (found)
                continue;
        }
        ++i;
    }
    return links;
}

// The end is exclusive: a link with start 4 and length 9 covers positions 4 to 12.
std::optional<NoteLink> NoteLinkAt(QStringView line, int position)
{
    for (const NoteLink &link : FindNoteLinks(line))
        if (position >= link.start && position < link.start + link.length)
            return link;
    return std::nullopt;
}

} // namespace orvane
