/*
 * Composes and writes the desktop files that give an installed program its own menu folder with
 * two entries. CreateProgramGroup builds the texts, takes each location from the path functions,
 * and hands both to WriteDesktopFile, which replaces a file whole. A program path bound for an
 * Exec line goes through argument quoting first and the string escapes second, an order the file
 * format depends on. Failures come back as texts for the caller to show; nothing here talks to the
 * user.
 */
#include "install/DesktopMenu.h"

#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvane {

namespace {

// The fallback is joined to the home path as it stands, so it must begin with "/". cleanPath
// leaves no trailing "/", which lets the path functions append "/applications/..." directly.
QString XdgDir(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + fallback);
}

// The escapes every string value gets in a desktop entry.
QString EscapeValue(const QString &text)
{
    // A single pass over the input keeps a backslash added by one escape from being escaped again
    // by another.
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

bool WriteDesktopFile(const QString &path, const QString &content)
{
    // mkpath also succeeds when the folder is already there, so first and repeated installations
    // take the same way.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Every write and the flush checked (a commit can report success after a failed
    // flush), then put in place in one step: a full disk keeps the previous entry.
    return ReplaceFile(path, content.toUtf8());
}

namespace {

QString DesktopEntry(const QString &name, const QString &comment, const QString &exec,
                     const QString &icon)
{
    // The four-argument arg() fills all markers in one pass, so a "%1" inside a program path stays
    // text; chained arg() calls would take it for a marker. Values go in unescaped: exec must
    // already come from ExecCommand.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=%1\n"
                          "Comment=%2\n"
                          "Exec=%3\n"
                          "Icon=%4\n"
                          "Terminal=false\n"
                          "Categories=Utility;\n")
        .arg(name, comment, exec, icon);
}

} // namespace

DesktopMenuPaths DesktopMenuPaths::fromEnvironment()
{
    return {XdgDir("XDG_DATA_HOME", QStringLiteral("/.local/share")),
            XdgDir("XDG_CONFIG_HOME", QStringLiteral("/.config"))};
}

QString ProgramItemFile(const DesktopMenuPaths &paths)
{
    return paths.dataHome + QStringLiteral("/applications/orvane-technology-orvane-notes-pro.desktop");
}

QString HelpItemFile(const DesktopMenuPaths &paths)
{
    return paths.dataHome + QStringLiteral("/applications/orvane-technology-orvane-notes-help.desktop");
}

QString GroupDirectoryFile(const DesktopMenuPaths &paths)
{
    return paths.dataHome + QStringLiteral("/desktop-directories/orvane-technology.directory");
}

QString GroupMenuFile(const DesktopMenuPaths &paths)
{
    return paths.configHome + QStringLiteral("/menus/applications-merged/orvane-technology.menu");
}

QString QuoteExecArgument(const QString &argument)
{
    // For /opt/a$b the loop gives "/opt/a\$b" in quotes, and EscapeValue then doubles the
    // backslash, so the file holds "/opt/a\\$b". A backslash in the path itself ends up as four.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        switch (c.unicode()) {
        case '"':
        case '`':
        case '$':
        case '\\':
            quoted += QLatin1Char('\\');
            quoted += c;
            break;
        case '%':
            // A single "%" would start a field code in an Exec line.
            quoted += QLatin1String("%%");
            break;
        default:
            quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    // Escaping comes last because a reader undoes the layers in reverse: string escapes first,
    // then the quoting.
    return EscapeValue(quoted);
}

QString ExecCommand(const QString &program)
{
    // GLib looks the program up before it turns "%%" back into "%", and finds
    // nothing; as an argument of env the path is expanded first.
    if (program.contains(QLatin1Char('%')))
        return QStringLiteral("env ") + QuoteExecArgument(program);
    return QuoteExecArgument(program);
}

QStringList CreateProgramGroup(const QString &targetDir, const DesktopMenuPaths &paths)
{
    QStringList messages;
    const QString program = ExecCommand(targetDir + QStringLiteral("/jotpad"));

    const QString directory = QStringLiteral("[Desktop Entry]\n"
                                             "Type=Directory\n"
                                             "Version=1.0\n"
                                             "Name=%1\n"
                                             "Icon=folder\n")
                                  .arg(QLatin1String(ProgramGroupName));
    // The menu names the other files by bare file name, so these must stay equal to the names in
    // GroupDirectoryFile, ProgramItemFile and HelpItemFile. The group name enters the XML
    // unescaped and must not contain "&" or "<".
    const QString menu = QStringLiteral(
        "<Menu>\n"
        "  <Name>Applications</Name>\n"
        "  <Menu>\n"
        "    <Name>%1</Name>\n"
        "    <Directory>orvane-technology.directory</Directory>\n"
        "    <Include>\n"
        "      <Filename>orvane-technology-orvane-notes-pro.desktop</Filename>\n"
        "      <Filename>orvane-technology-orvane-notes-help.desktop</Filename>\n"
        "    </Include>\n"
        "  </Menu>\n"
        "</Menu>\n")
                             .arg(QLatin1String(ProgramGroupName));
    // Both results are stored before the test, so a failed directory file does not skip the menu
    // file, and one message covers either failure.
    const bool dirOk = WriteDesktopFile(GroupDirectoryFile(paths), directory);
    const bool menuOk = WriteDesktopFile(GroupMenuFile(paths), menu);
    if (!dirOk || !menuOk)
        messages << QCoreApplication::translate("orvane::DesktopMenu", "Unable to create group.");

    // The items are written even if the group failed.
    if (!WriteDesktopFile(ProgramItemFile(paths),
                   DesktopEntry(QLatin1String(ProgramItemName),
                                QStringLiteral("Sticky notes for your desktop"), program,
                                QStringLiteral("accessories-text-editor"))))
        messages << QCoreApplication::translate("orvane::DesktopMenu", "Unable to create icon.");
    // The option follows the closing quote of the program, which makes it an argument of its own.
    if (!WriteDesktopFile(HelpItemFile(paths),
                   DesktopEntry(QLatin1String(HelpItemName),
                                QStringLiteral("Help for Orvane Notes"),
                                program + QLatin1Char(' ') + QLatin1String(ShowHelpOption),
                                QStringLiteral("help-browser"))))
        messages << QCoreApplication::translate("orvane::DesktopMenu", "Unable to create icon.");
    return messages;
}

} // namespace orvane
