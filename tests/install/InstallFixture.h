#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvane::test {

// A distribution directory: the eight listed files and the four sample notes,
// each holding its own name, except those named in `missing`.
void MakeDistribution(const QString &dir, const QStringList &missing = {});
// The same set laid out as an installed package under prefix: jotpad in bin/, setup
// in libexec/orvane-notes/, the data files and samples in share/orvane-notes/.
// Returns the program directory (prefix/bin).
QString MakePackagedInstall(const QString &prefix);
QByteArray ReadAll(const QString &path);
void WriteAll(const QString &path, const QByteArray &bytes);

} // namespace orvane::test
