/*
 * Lays out the files the install tests work on, either as one flat distribution folder or as a
 * package spread over bin, libexec and share, and writes a script that stands in for the program.
 * The packaged layout is made from the flat one by moving the two programs out. The QVERIFY checks
 * end only the helper they stand in, so a calling test goes on after a failure.
 */
#include "InstallFixture.h"

#include "install/FileUtils.h"
#include "tests/support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace orvane::testing {

void MakeDistribution(const QString &dir, const QStringList &missing)
{
    QDir().mkpath(dir);
    QStringList names = DistributionFileList();
    for (int n = 1; n <= SampleNoteCount; ++n)
        names << SampleNoteFileName(n);
    for (const QString &name : names) {
        if (missing.contains(name))
            continue;
        // The content names the file, so a test can tell a fresh copy from an older file: jotpad
        // holds "content of jotpad".
        QVERIFY(WriteFile(dir + QLatin1Char('/') + name, "content of " + name.toUtf8() + "\r\n"));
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
    // Moved and not copied, so the data folder keeps neither program. The folders are made first
    // because a rename does not create them.
    QFile::rename(data + QStringLiteral("/jotpad"), bin + QStringLiteral("/jotpad"));
    QFile::rename(data + QStringLiteral("/setup"), launcher + QStringLiteral("/setup"));
    return bin;
}

void WriteRecorder(const QString &path, const QString &record)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    // The first line of the record is the path the script was started by, then one line for each
    // argument. The record's path stands in single quotes and so must not contain one.
    QVERIFY(WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + record.toUtf8() + "'\n"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace orvane::testing
