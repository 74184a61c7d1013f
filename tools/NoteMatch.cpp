#include "tools/NoteMatch.h"

namespace orvane {

std::optional<NoteMatch> MatchNote(const QString &text, const QStringList &terms, int width)
{
    qsizetype first = -1;
    qsizetype firstLength = 0;
    for (const QString &term : terms) {
        if (term.trimmed().isEmpty())
            continue;
        const qsizetype at = text.indexOf(term, 0, Qt::CaseInsensitive);
        if (at < 0)
            return std::nullopt;
        if (first < 0) {
            first = at;
            firstLength = term.size();
        }
    }
    if (first < 0)
        return std::nullopt;
    const qsizetype lineStart = text.lastIndexOf(u'\n', first) + 1;
    qsizetype lineEnd = text.indexOf(u'\n', first);
    if (lineEnd < 0)
        lineEnd = text.size();
    // A long line is shown from a little before the match, so that the match is in it.
    qsizetype from = lineStart;
    qsizetype to = lineEnd;
    const QString ellipsis = QStringLiteral("\u2026");
    if (to - from > width) {
        from = qMax(lineStart, first - qMax<qsizetype>(0, (width - firstLength) / 3));
        to = qMin(lineEnd, from + width);
        if (to - from < width)
            from = qMax(lineStart, to - width);
    }
    // Never half of a surrogate pair at either end.
    if (from > lineStart && text.at(from).isLowSurrogate())
        ++from;
    if (to < lineEnd && text.at(to - 1).isHighSurrogate())
        --to;
    QString context = text.mid(from, to - from).trimmed();
    if (from > lineStart)
        context.prepend(ellipsis);
    if (to < lineEnd)
        context.append(ellipsis);
    return NoteMatch{first, context};
}

} // namespace orvane
