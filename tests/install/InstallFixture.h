#pragma once

#include <QString>
#include <QStringList>

namespace orvane::testing {

// A distribution directory: the eight listed files and the four sample notes,
// each holding its own name, except those named in `missing`.
void MakeDistribution(const QString &dir, const QStringList &missing = {});
// The same set laid out as an installed package under prefix: jotpad in bin/, setup
// in libexec/orvane-notes/, the data files and samples in share/orvane-notes/.
// Returns the program directory (prefix/bin).
QString MakePackagedInstall(const QString &prefix);
// A stand-in program at path that writes to record how it was started: the name it
// was run by and each argument, a line each.
void WriteRecorder(const QString &path, const QString &record);

} // namespace orvane::testing
