#pragma once

#include <QString>

namespace orvane {

// The program's string resources: 1 product name, 2 version, 3 year.
inline QString ResString(int id)
{
    switch (id) {
    case 1: return QStringLiteral("Orvane Notes");
    case 2: return QStringLiteral("1.12");
    case 3: return QStringLiteral("1995");
    default: return QString();
    }
}

} // namespace orvane
