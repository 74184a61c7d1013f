#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvane::test {

// A distribution directory: the eight listed files and the four sample notes,
// each holding its own name, except those named in `missing`.
void MakeDistribution(const QString &dir, const QStringList &missing = {});
QByteArray ReadAll(const QString &path);
void WriteAll(const QString &path, const QByteArray &bytes);

} // namespace orvane::test
