#pragma once

#include <QList>
#include <QString>

namespace orvane {

// A note changed on this machine and on another one since the version both last had:
// the two sets of changes put together, line by line.
struct TextMerge
{
    // No change of one side touches a line the other changed, and the result fits.
    bool clean = false;
    // The merged text when clean; this machine's text when not.
    QString text;
};

// Merges what `ours` and `theirs` each changed in `base`. Lines may end with CR LF or
// LF; the result ends them with LF, as a note does. A result longer than `limit`
// characters is no clean merge: both texts are kept then.
TextMerge MergeTexts(const QString &base, const QString &ours, const QString &theirs, qsizetype limit);

// Whether `text` holds all of `older`, as a later version of it that lacks nothing of it:
// each line of `older`, in order, is a line of `text` or one with characters typed into
// it at one place; lines typed since may come between. Lines may end with CR LF or LF.
bool HoldsAllOf(const QString &text, const QString &older);

// One replacement in a text: `length` characters from `position` become `with`.
struct TextSpanEdit
{
    qsizetype position = 0;
    qsizetype length = 0;
    QString with;
    bool operator==(const TextSpanEdit &) const = default;
};

// The whole lines that differ between two texts, as replacements in `from`, the last
// first, so that each applies to `from` as it is after the ones before. A view that
// applies them keeps a caret on an unchanged line where it was.
QList<TextSpanEdit> LineEditsBetween(const QString &from, const QString &to);

} // namespace orvane
