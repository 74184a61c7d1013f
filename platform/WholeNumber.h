#pragma once

#include <QStringView>
#include <optional>

namespace orvane {

// A whole number as the program's text files write it: leading spaces, an optional
// sign, decimal digits and nothing after, within 32 bits. Empty for anything else.
std::optional<qint32> WholeNumber(QStringView text);

} // namespace orvane
