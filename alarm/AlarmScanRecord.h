#pragma once

#include "platform/DateTime.h"

#include <QString>
#include <optional>

namespace orvane {

// The moment of an alarm scan, kept between runs so that the next start can tell
// which alarms fell due while the program was not running.
// It is this machine's: the file lives in the user's state directory, never in the
// notes directory that a synchroniser may share with other machines.
class AlarmScanRecord
{
public:
    // An empty file name keeps nothing: read() knows no moment, write() does nothing.
    explicit AlarmScanRecord(QString file, QString notesDir = {});

    // The record of a notes directory: one file per directory, named by a hash of it.
    static AlarmScanRecord forNotesDirectory(const QString &notesDir);

    QString file() const { return m_file; }
    // None when there is no record, it is damaged, or it belongs to another directory.
    std::optional<DateTime> read() const;
    bool write(DateTime moment) const;

private:
    QString m_file;
    QString m_notesDir;
};

} // namespace orvane
