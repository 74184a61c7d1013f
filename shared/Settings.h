#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace orvane {

// The values of "JotPad.INI", in the order of its lines: sixteen, then two that older
// copies do not read, written only when they are not their defaults.
struct SettingsRecord
{
    qint16 mainLeft = 0;
    qint16 mainTop = 0;
    qint16 mainWidth = 300;
    qint16 mainHeight = 500;
    bool style3D = true;
    qint32 textColor = 0;          // Windows colour: red in the lowest byte
    qint32 noteColor = 65535;
    quint8 textColorIndex = 0;
    quint8 noteColorIndex = 14;
    quint8 scrollBarMode = 1;      // 0 none, 1 vertical, 2 horizontal, 3 both
    QString fontName = QStringLiteral("MS Sans Serif");
    qint8 fontSize = 12;
    bool bold = true;
    bool italic = false;
    bool showHints = true;
    bool dateTime = true;
    bool notesInTaskBar = true;    // false: note windows stay out of the task bar and the switcher
    // Spelling as you type, where a dictionary is there. Only its "off" is written, as the
    // eighteenth line: with both on, the file is the sixteen lines every copy writes.
    bool spelling = true;

    static SettingsRecord defaultsWithoutFile() { return {}; }
    static SettingsRecord defaultsForBadLines();

    bool operator==(const SettingsRecord &) const = default;
};

inline constexpr const char *SettingsFileName = "JotPad.INI";

// The reading rules of the file: per line, a value that does not convert takes
// the default for a bad line; lines past the end read as empty.
SettingsRecord ParseSettings(const QByteArray &content);
// Sixteen lines, each ended by CR LF; a seventeenth while the notes stay out of the task
// bar or spelling is off, and an eighteenth, "FALSE", while spelling is off.
QByteArray FormatSettings(const SettingsRecord &record);

// programDir ends with "/". Without a settings file, the defaults without file.
SettingsRecord LoadSettings(const QString &programDir);
// Writes the whole file atomically, keeping its permissions; false when it cannot be
// created, written, flushed or put in place. The previous file then stays as it was.
bool SaveSettings(const QString &programDir, const SettingsRecord &record);
// Whether the settings file holds, byte for byte, what SaveSettings would write: then
// SaveSettings leaves it as it is.
bool SettingsFileHolds(const QString &programDir, const SettingsRecord &record);
// Start-up: removes what an interrupted save left beside the settings file.
void RemoveSettingsLeftovers(const QString &programDir);

} // namespace orvane
