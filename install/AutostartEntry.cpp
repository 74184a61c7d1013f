/*
 * Manages the desktop file that starts the program at login: writes it, removes it and tells
 * whether it is in force. The constructor fixes the program and the file's path, and enable()
 * writes what text() builds. isEnabled() reads the file back and compares its Exec value with the
 * same ExecCommand() result that text() inserts, so the two must stay in step.
 */
#include "install/AutostartEntry.h"

#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace orvane {

namespace {

// Key=value lines of the [Desktop Entry] group; the first of a key counts.
QString EntryValue(const QByteArray &content, QLatin1String key)
{
    bool inMain = false;
    for (const QString &raw : QString::fromUtf8(content).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inMain = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMain || line.startsWith(u'#'))
            continue;
        // Splits at the first equals sign, so "Exec=a=b" yields "a=b"; a line that starts with one
        // has no key and is skipped.
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && QStringView(line).left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

AutostartEntry::AutostartEntry(QString program, const DesktopMenuPaths &paths)
    : m_program(std::move(program)),
      m_file(paths.configHome + QStringLiteral("/autostart/orvane-notes.desktop"))
{
}

QString AutostartEntry::text() const
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=Orvane Notes\n"
                          "Comment=Sticky notes for your desktop\n"
                          "Exec=%1\n"
                          "Icon=com.orvane.Notes\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(ExecCommand(m_program));
}

bool AutostartEntry::isEnabled() const
{
    const QFileInfo info(m_file);
    if (!info.isFile())
        return false;
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = f.read(64 * 1024);
    if (EntryValue(content, QLatin1String("Hidden")) == QLatin1String("true"))
        return false;
    // An entry that starts a different program or path counts as not enabled.
    return EntryValue(content, QLatin1String("Exec")) == ExecCommand(m_program);
}

bool AutostartEntry::enable() const
{
    return WriteDesktopFile(m_file, text());
}

bool AutostartEntry::disable() const
{
    return RemoveEntry(m_file);
}

} // namespace orvane
