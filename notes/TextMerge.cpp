#include "notes/TextMerge.h"

#include "notes/GitLibrary.h"
#include "shared/NoteText.h"

namespace orvane {

namespace {

git_merge_file_input InputOf(const GitFunctions &git, const QByteArray &bytes)
{
    git_merge_file_input in;
    git.merge_file_input_init(&in, GIT_MERGE_FILE_INPUT_VERSION);
    in.ptr = bytes.constData();
    in.size = size_t(bytes.size());
    in.path = "note";
    in.mode = 0100644;
    return in;
}

// Where each line begins, and the text's length after the last: line i is
// [starts[i], starts[i + 1]), its line break included.
QList<qsizetype> LineStarts(const QString &text)
{
    QList<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' && i + 1 < text.size())
            starts.append(i + 1);
    if (text.isEmpty())
        starts.clear();
    starts.append(text.size());
    return starts;
}

} // namespace

TextMerge MergeTexts(const QString &base, const QString &ours, const QString &theirs, qsizetype limit)
{
    const QString here = TextForNote(ours);
    const QString there = TextForNote(theirs);
    const QString before = TextForNote(base);
    // Nothing to put together: no need to ask the library.
    if (there == before || there == here)
        return {here.size() <= limit, here};
    if (here == before)
        return {there.size() <= limit, there.size() <= limit ? there : here};

    // Without the library both changed; both texts are kept, as when they clash.
    TextMerge merge{false, here};
    const GitFunctions *git = Git();
    if (!git)
        return merge;
    const QByteArray b = before.toUtf8(), o = here.toUtf8(), t = there.toUtf8();
    const git_merge_file_input ancestor = InputOf(*git, b), oursIn = InputOf(*git, o), theirsIn = InputOf(*git, t);
    git_merge_file_options options;
    git->merge_file_options_init(&options, GIT_MERGE_FILE_OPTIONS_VERSION);
    options.favor = GIT_MERGE_FILE_FAVOR_NORMAL;
    git_merge_file_result result{};
    if (git->merge_file(&result, &ancestor, &oursIn, &theirsIn, &options) == 0) {
        if (result.automergeable) {
            const QString merged = QString::fromUtf8(result.ptr, qsizetype(result.len));
            if (merged.size() <= limit)
                merge = {true, merged};
        }
        git->merge_file_result_free(&result);
    }
    return merge;
}

namespace {

// Whether the line is the older one with one run of characters typed into it somewhere.
bool LineHolds(QStringView line, QStringView older)
{
    if (older.size() > line.size())
        return false;
    qsizetype head = 0;
    while (head < older.size() && line.at(head) == older.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < older.size() - head && line.at(line.size() - 1 - tail) == older.at(older.size() - 1 - tail))
        ++tail;
    return head + tail == older.size();
}

} // namespace

bool HoldsAllOf(const QString &text, const QString &older)
{
    // Line by line: letters of another text met in order by chance are not this one.
    const QStringList lines = TextForNote(text).split(u'\n');
    const QStringList part = TextForNote(older).split(u'\n');
    qsizetype at = 0;
    for (const QString &old : part) {
        while (at < lines.size() && !LineHolds(lines.at(at), old))
            ++at;
        if (at == lines.size())
            return false;
        ++at;
    }
    return true;
}

namespace {

struct HunkList
{
    QList<git_diff_hunk> hunks;
};

int TakeHunk(const git_diff_delta *, const git_diff_hunk *hunk, void *payload)
{
    static_cast<HunkList *>(payload)->hunks.append(*hunk);
    return 0;
}

// One replacement of the lines between those the two texts begin and end with alike.
TextSpanEdit BetweenCommonLines(const QString &from, const QString &to, const QList<qsizetype> &fromLines)
{
    const qsizetype shorter = qMin(from.size(), to.size());
    qsizetype head = 0;
    while (head < shorter && from.at(head) == to.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && from.at(from.size() - 1 - tail) == to.at(to.size() - 1 - tail))
        ++tail;
    // Back to whole lines: the start of the line the first difference is on, the end of
    // the line the last one is on.
    qsizetype begin = 0;
    for (const qsizetype s : fromLines)
        if (s <= head && s < from.size())
            begin = s;
    qsizetype end = from.size();
    for (const qsizetype s : fromLines)
        if (s >= from.size() - tail && s > begin) {
            end = s;
            break;
        }
    const qsizetype toEnd = to.size() - (from.size() - end);
    return {begin, end - begin, to.mid(begin, toEnd - begin)};
}

} // namespace

QList<TextSpanEdit> LineEditsBetween(const QString &from, const QString &to)
{
    QList<TextSpanEdit> edits;
    if (from == to)
        return edits;
    const QList<qsizetype> fromLines = LineStarts(from);
    const GitFunctions *git = Git();
    if (!git)
        return {BetweenCommonLines(from, to, fromLines)};
    const QByteArray a = from.toUtf8(), b = to.toUtf8();
    git_diff_options options;
    git->diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    options.context_lines = 0;
    options.flags |= GIT_DIFF_FORCE_TEXT;
    HunkList found;
    if (git->diff_buffers(a.constData(), size_t(a.size()), "note", b.constData(), size_t(b.size()), "note",
                          &options, nullptr, nullptr, &TakeHunk, nullptr, &found) != 0) {
        return {BetweenCommonLines(from, to, fromLines)};
    }
    const QList<qsizetype> toLines = LineStarts(to);
    const auto startOf = [](const QList<qsizetype> &starts, int line) {
        return starts.at(qBound(0, line, int(starts.size()) - 1));
    };
    for (auto it = found.hunks.crbegin(); it != found.hunks.crend(); ++it) {
        // Lines count from 1; no old lines means an insertion after old_start.
        const int oldFirst = it->old_lines == 0 ? it->old_start : it->old_start - 1;
        const int newFirst = it->new_lines == 0 ? it->new_start : it->new_start - 1;
        const qsizetype from0 = startOf(fromLines, oldFirst);
        const qsizetype from1 = startOf(fromLines, oldFirst + it->old_lines);
        const qsizetype to0 = startOf(toLines, newFirst);
        const qsizetype to1 = startOf(toLines, newFirst + it->new_lines);
        edits.append({from0, from1 - from0, to.mid(to0, to1 - to0)});
    }
    return edits;
}

} // namespace orvane
