#pragma once

#include <QString>

namespace orvane {

// File names in the program directory are matched without regard to case, as on
// MS-DOS: "JotPad.INI" finds "JOTPAD.INI". dir ends with "/".
// Returns the full path of the existing entry, or dir + name (our spelling) when none.
QString ResolveCaseBlind(const QString &dir, const QString &name);
// Whether an entry of that name exists (any case); fills *path with its full path.
bool ExistsCaseBlind(const QString &dir, const QString &name, QString *path = nullptr);

// The directory of the running executable, canonical, ending in "/".
QString ProgramDirectory();

} // namespace orvane
