#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace orvane {

// How the desktop's search finds a note: every term is in its text, letter case aside.
struct NoteMatch
{
    qsizetype at = 0;       // where the first term is
    QString context;        // the line that holds it, cut around it to at most width characters
};

// Nothing when a term is missing or there is no term at all (empty terms are not terms).
std::optional<NoteMatch> MatchNote(const QString &text, const QStringList &terms, int width = 80);

} // namespace orvane
