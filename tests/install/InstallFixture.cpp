/*
 * Builds the directory trees that the install tests work on, and reads and writes their files. A
 * packaged layout starts as a plain distribution from which the two programs are then moved out.
 */
#include "InstallFixture.h"

#include "install/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace orvane::test {

void MakeDistribution(const QString &dir, const QStringList &missing)
{
    QDir().mkpath(dir);
    QStringList names = DistributionFileList();
    for (int n = 1; n <= SampleNoteCount; ++n)
        names << SampleNoteFileName(n);
    for (const QString &name : names) {
        if (missing.contains(name))
            continue;
        // The content names the file, so a copy that ends up under the wrong name shows in a
        // comparison.
        WriteAll(dir + QLatin1Char('/') + name, "content of " + name.toUtf8() + "\r\n");
        if (name == QLatin1String("jotpad") || name == QLatin1String("setup"))
            QFile::setPermissions(dir + QLatin1Char('/') + name,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

QString MakePackagedInstall(const QString &prefix)
{
    const QString data = prefix + QStringLiteral("/share/orvane-notes");
    MakeDistribution(data);
    const QString bin = prefix + QStringLiteral("/bin");
    const QString launcher = prefix + QStringLiteral("/libexec/orvane-notes");
    QDir().mkpath(bin);
    QDir().mkpath(launcher);
    // Moved rather than copied, so the data directory no longer holds either program.
    QFile::rename(data + QStringLiteral("/jotpad"), bin + QStringLiteral("/jotpad"));
    QFile::rename(data + QStringLiteral("/setup"), launcher + QStringLiteral("/setup"));
    return bin;
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // The marker keeps an unreadable file from comparing equal to an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failure here ends only this helper; the calling test runs on.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

} // namespace orvane::test
