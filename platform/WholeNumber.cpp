/*
 * Reads the text once, left to right, gathering digits in 64 bits so the range is checked before
 * narrowing.
 */
#include "platform/WholeNumber.h"

namespace orvane {

std::optional<qint32> WholeNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i >= text.size())
        return std::nullopt;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        // Lets 2147483648 through for the sign: with "-" it becomes the lowest qint32, without it
        // the last check refuses it. Stopping here also keeps long input from overflowing.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return std::nullopt;
    return qint32(value);
}

} // namespace orvane
