#include "notes/NoteFile.h"

#include "platform/TextCodec.h"
#include "platform/WholeNumber.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <optional>

namespace orvane {

namespace {

int Field(const QString &line, int firstColumn, int width, int fallback)
{
    return WholeNumber(QStringView(line).mid(firstColumn - 1, width)).value_or(fallback);
}

QRect BoundsAt(const QString &line, int firstColumn)
{
    return QRect(Field(line, firstColumn, 4, 0), Field(line, firstColumn + 4, 4, 0),
                 Field(line, firstColumn + 8, 4, 500), Field(line, firstColumn + 12, 4, 300));
}

std::optional<DateTime> StampAt(const QString &line, int firstColumn, int second, int msec)
{
    const int year = Field(line, firstColumn, 4, 1901);
    const int month = Field(line, firstColumn + 4, 2, 1);
    const int day = Field(line, firstColumn + 6, 2, 1);
    const int hour = Field(line, firstColumn + 8, 2, 1);
    const int minute = Field(line, firstColumn + 10, 2, 1);
    return DateTime::encode(year, month, day, hour, minute, second, msec);
}

QString Stamp(DateTime moment)
{
    QString s = moment.minuteStamp();
    // A moment outside the years 1..9999 cannot be stored in its twelve columns.
    if (s.size() != 12)
        s = QStringLiteral("000101010101");
    return s;
}

// Eight positions, each "1" or "0"; a short trailer's end marker is not part of it.
QString RepeatPattern(QString found)
{
    const qsizetype end = found.indexOf(QLatin1String("*}"));
    if (end >= 0)
        found.truncate(end);
    found = found.left(8).leftJustified(8, QLatin1Char('0'));
    for (QChar &c : found) {
        if (c != QLatin1Char('1'))
            c = QLatin1Char('0');
    }
    return found;
}

// The older layout's bounds line is four numbers in four columns each and nothing
// else. Anything looser would take the last two lines of a plain text file for a
// layout and drop them.
bool IsOlderBoundsLine(const QString &line)
{
    if (line.size() != 16)
        return false;
    for (int column = 0; column < 16; column += 4)
        if (!WholeNumber(QStringView(line).mid(column, 4)))
            return false;
    return true;
}

QString Column4(int v)
{
    return QStringLiteral("%1").arg(qBound(-999, v, 9999), 4);
}

} // namespace

QString NoteFileName(int n)
{
    return QString::number(n) + QStringLiteral(".JTN");
}

QStringList ReadTextLines(const QByteArray &bytes, EndOfTextBytes rule)
{
    const auto isEnd = [](char c) { return c == '\0' || c == '\x1a'; };
    QString text;
    if (rule == EndOfTextBytes::EndText) {
        const auto end = std::find_if(bytes.cbegin(), bytes.cend(), isEnd);
        text = DecodeText(bytes.left(end - bytes.cbegin()));
    } else if (std::any_of(bytes.cbegin(), bytes.cend(), isEnd)) {
        QByteArray kept = bytes;
        kept.removeIf(isEnd);
        text = DecodeText(kept);
    } else {
        text = DecodeText(bytes);
    }
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

NoteParse ParseNoteFile(const QByteArray &bytes, DateTime now)
{
    NoteParse result;
    NoteRecord &note = result.note;
    QStringList lines = ReadTextLines(bytes, EndOfTextBytes::Drop);

    if (!lines.isEmpty() && lines.last().startsWith(QLatin1String("{*"))) {
        const QString trailer = lines.takeLast();
        note.bounds = BoundsAt(trailer, 3);
        const int state = Field(trailer, 19, 1, 1);
        note.state = (state >= 0 && state <= 2) ? state : 0;
        const auto updated = StampAt(trailer, 20, 0, 0);
        const auto alarm = StampAt(trailer, 32, 1, 1);
        if (!updated || !alarm) {
            result.error = QCoreApplication::translate("orvane::NoteFile",
                                                       "The note file holds a date or time that does not exist: \"%1\".")
                               .arg(trailer.mid(19, 24));
            return result;
        }
        note.updated = *updated;
        note.alarm = *alarm;
        note.repeat = RepeatPattern(trailer.mid(43, 8));
    } else {
        // No trailer: a file of the older layout, or plain text written by another
        // program, which is all text.
        note.updated = now;
        note.alarm = DateTime::noAlarm();
        note.repeat = QStringLiteral("00000000");
        note.state = 0;
        if (lines.size() >= 2 && IsOlderBoundsLine(lines.at(lines.size() - 2))) {
            note.bounds = BoundsAt(lines.at(lines.size() - 2), 1);
            lines.removeLast();
            lines.removeLast();
        }
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    note.text = lines.join(QLatin1Char('\n'));
    result.ok = true;
    return result;
}

QString FormatTrailer(const NoteRecord &note)
{
    const QString repeat = RepeatPattern(note.repeat);
    return QStringLiteral("{*") + Column4(note.bounds.left()) + Column4(note.bounds.top())
        + Column4(note.bounds.width()) + Column4(note.bounds.height())
        + QString::number(qBound(0, note.state, 2)) + Stamp(note.updated) + Stamp(note.alarm)
        + repeat + QStringLiteral("*}");
}

QByteArray FormatNoteFile(const NoteRecord &note)
{
    // One pass over the encoded text (CR and LF are single bytes in it): CR LF, a
    // lone CR and a lone LF each end a line with CR LF; the last line is ended too.
    // Shutdown runs this for every note.
    const QByteArray text = EncodeText(note.text);
    const QByteArray trailer = EncodeText(FormatTrailer(note));
    const char *p = text.constData();
    const qsizetype n = text.size();
    // At most: a second byte order mark, every byte a line end, two more line ends.
    QByteArray out(3 + 2 * n + 4 + trailer.size(), Qt::Uninitialized);
    char *o = out.data();
    auto put = [&o](const char *from, qsizetype count) {
        std::memcpy(o, from, std::size_t(count));
        o += count;
    };
    // Readers drop a byte order mark at the start; one that is text needs another before it.
    if (text.startsWith("\xEF\xBB\xBF"))
        put("\xEF\xBB\xBF", 3);
    auto next = [p, n](char c, qsizetype from) -> qsizetype {
        const void *hit = from < n ? std::memchr(p + from, c, std::size_t(n - from)) : nullptr;
        return hit ? static_cast<const char *>(hit) - p : -1;
    };
    qsizetype start = 0;
    qsizetype cr = next('\r', 0);
    for (;;) {
        const qsizetype lf = next('\n', start);
        qsizetype i = cr >= 0 && (lf < 0 || cr < lf) ? cr : lf;
        if (i < 0)
            break;
        put(p + start, i - start);
        put("\r\n", 2);
        if (i == cr && i + 1 < n && p[i + 1] == '\n')
            ++i;
        start = i + 1;
        if (cr >= 0 && cr < start)
            cr = next('\r', start);
    }
    if (start < n) {
        put(p + start, n - start);
        put("\r\n", 2);
    }
    put("\r\n", 2);
    put(trailer.constData(), trailer.size());
    out.truncate(o - out.constData());
    return out;
}

} // namespace orvane
