#pragma once

#include <QDBusArgument>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace orvane {

class RemoteCommands;

inline constexpr char GnomeSearchPath[] = "/com/orvane/Notes/SearchProvider";
inline constexpr char KRunnerPath[] = "/com/orvane/Notes/KRunner";

// A result as KRunner takes it: (sssida{sv}).
struct KRunnerMatch
{
    QString id;
    QString text;
    QString iconName;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};
// An action KRunner offers on every result: (sss).
struct KRunnerAction
{
    QString id;
    QString text;
    QString iconName;
};

} // namespace orvane

Q_DECLARE_METATYPE(orvane::KRunnerMatch)
Q_DECLARE_METATYPE(orvane::KRunnerAction)

namespace orvane {

QDBusArgument &operator<<(QDBusArgument &out, const KRunnerMatch &match);
const QDBusArgument &operator>>(const QDBusArgument &in, KRunnerMatch &match);
QDBusArgument &operator<<(QDBusArgument &out, const KRunnerAction &action);
const QDBusArgument &operator>>(const QDBusArgument &in, KRunnerAction &action);

// The types above and the result lists, known to the bus; before the objects are offered.
void RegisterDesktopSearchTypes();

// GNOME Shell's search: the notes holding every typed word, by caption with a line of context.
class GnomeSearchProvider : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Shell.SearchProvider2")
public:
    GnomeSearchProvider(RemoteCommands &commands, QObject *parent);

public slots:
    Q_SCRIPTABLE QStringList GetInitialResultSet(const QStringList &terms);
    Q_SCRIPTABLE QStringList GetSubsearchResultSet(const QStringList &previousResults, const QStringList &terms);
    Q_SCRIPTABLE QList<QVariantMap> GetResultMetas(const QStringList &identifiers);
    Q_SCRIPTABLE void ActivateResult(const QString &identifier, const QStringList &terms, uint timestamp);
    Q_SCRIPTABLE void LaunchSearch(const QStringList &terms, uint timestamp);

private:
    RemoteCommands &m_commands;
    QStringList m_terms;   // of the last search: the metas asked for next are its results
};

// KRunner's search (KDE Plasma), the same notes as matches.
class KRunnerSearch : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.krunner1")
public:
    KRunnerSearch(RemoteCommands &commands, QObject *parent);

public slots:
    Q_SCRIPTABLE QList<orvane::KRunnerAction> Actions();
    Q_SCRIPTABLE QList<orvane::KRunnerMatch> Match(const QString &query);
    Q_SCRIPTABLE void Run(const QString &matchId, const QString &actionId);

private:
    RemoteCommands &m_commands;
    QStringList m_terms;
};

} // namespace orvane
