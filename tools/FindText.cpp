/*
 * Finds a literal string in text, one UTF-16 unit at a time, starting from a selection. FindInText
 * turns the selection into a first candidate offset, and scan tries offsets from there in the
 * chosen direction. Without matchCase the pattern is folded once beforehand and the text during
 * the scan, both through one shared table.
 */
#include "tools/FindText.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <memory>

namespace orvane {

namespace {

// Upper-case of every UTF-16 unit, computed once, so the scan is a table look-up.
const char16_t *upperTable()
{
    // Built on the first call; 0x10000 entries cover every unit value, so look-ups need no range
    // check.
    static const std::unique_ptr<char16_t[]> table = [] {
        auto t = std::make_unique<char16_t[]>(0x10000);
        for (int c = 0; c < 0x10000; ++c) {
            const QChar ch{char16_t(c)};
            // Surrogate halves map to themselves, so letters stored as pairs match only in the
            // same case.
            t[std::size_t(c)] = ch.isSurrogate() ? char16_t(c) : ch.toUpper().unicode();
        }
        return t;
    }();
    return table.get();
}

// map is applied to the text alone, so pat must already be mapped; len must be at least 1.
template <typename Map>
int scan(const char16_t *text, int n, const char16_t *pat, int len, int first, bool down, Map map)
{
    const int last = n - len;
    const char16_t head = pat[0];
    if (down) {
        for (int p = std::max(first, 0); p <= last; ++p) {
            if (map(text[p]) != head)
                continue;
            int k = 1;
            while (k < len && map(text[p + k]) == pat[k])
                ++k;
            if (k == len)
                return p;
        }
    } else {
        for (int p = std::min(first, last); p >= 0; --p) {
            if (map(text[p]) != head)
                continue;
            int k = 1;
            while (k < len && map(text[p + k]) == pat[k])
                ++k;
            if (k == len)
                return p;
        }
    }
    return -1;
}

} // namespace

QString UpperSameLength(QStringView s)
{
    const char16_t *table = upperTable();
    QString out(s.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < s.size(); ++i)
        d[i] = table[s[i].unicode()];
    return out;
}

int FindInText(QStringView text, int selStart, int selLength, QStringView searchText,
               bool matchCase, bool down)
{
    const int n = int(text.size());
    const int len = int(searchText.size());
    if (n == 0 || len == 0 || len > n)
        return -1;
    selStart = std::clamp(selStart, 0, n);
    // Needs the clamped selStart, or the upper bound could be negative.
    selLength = std::clamp(selLength, 0, n - selStart);
    // A match never overlaps the selection: with selStart 4, selLength 3 and len 2, down starts at
    // 7 and up at 2, ending before 4.
    const int first = down ? selStart + selLength : selStart - len;
    if (!down && first < 0)
        return -1;
    if (down && first > n - len)
        return -1;

    const auto *t = reinterpret_cast<const char16_t *>(text.data());
    if (matchCase) {
        const auto *pat = reinterpret_cast<const char16_t *>(searchText.data());
        return scan(t, n, pat, len, first, down, [](char16_t c) { return c; });
    }
    const char16_t *table = upperTable();
    QVarLengthArray<char16_t, 256> pat(len);
    for (int i = 0; i < len; ++i)
        pat[i] = table[searchText[i].unicode()];
    return scan(t, n, pat.constData(), len, first, down, [table](char16_t c) { return table[c]; });
}

} // namespace orvane
