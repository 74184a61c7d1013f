/*
 * Answers the searches of GNOME Shell and KRunner from the same note search in RemoteCommands.
 * Both classes work in two steps: a search returns ids and remembers its terms, and a later call
 * names an id to describe or open. The remembered terms serve the calls that bring none of their
 * own. Opening a note is put off until the bus call has been answered. The stream operators and
 * RegisterDesktopSearchTypes let Qt D-Bus carry the KRunner structures.
 */
#include "app/DesktopSearch.h"

#include "app/RemoteCommands.h"

#include <QDBusMetaType>
#include <QRegularExpression>
#include <QTimer>

namespace orvane {

namespace {

const QString NoteIcon = QStringLiteral("com.orvane.Notes");
// KRunner's kinds of match: a possible one, below exact ones.
constexpr int KRunnerPossibleMatch = 30;

// Brought forward after the call is answered, as the desktop's call should not wait on windows.
void BringForwardLater(QObject *context, RemoteCommands &commands, const QString &id, const QStringList &terms)
{
    // id and terms are copied, but commands is held by reference and must live as long as context,
    // whose end cancels the timer.
    QTimer::singleShot(0, context, [&commands, id, terms] { commands.bringForward(id, terms); });
}

} // namespace

// The order of the fields is the structure's form on the bus. A change here must be made in the
// reading operator below as well, and must still match what KRunner expects.
QDBusArgument &operator<<(QDBusArgument &out, const KRunnerMatch &match)
{
    out.beginStructure();
    out << match.id << match.text << match.iconName << match.type << match.relevance << match.properties;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, KRunnerMatch &match)
{
    in.beginStructure();
    in >> match.id >> match.text >> match.iconName >> match.type >> match.relevance >> match.properties;
    in.endStructure();
    return in;
}

QDBusArgument &operator<<(QDBusArgument &out, const KRunnerAction &action)
{
    out.beginStructure();
    out << action.id << action.text << action.iconName;
    out.endStructure();
    return out;
}

// Reads the fields in the order in which they are written above.
const QDBusArgument &operator>>(const QDBusArgument &in, KRunnerAction &action)
{
    in.beginStructure();
    in >> action.id >> action.text >> action.iconName;
    in.endStructure();
    return in;
}

void RegisterDesktopSearchTypes()
{
    // Each list is registered besides its element type, as Qt D-Bus needs to know both. This must
    // run before a call uses these types; DesktopBus::publish does so before it registers the
    // search objects.
    qDBusRegisterMetaType<KRunnerMatch>();
    qDBusRegisterMetaType<QList<KRunnerMatch>>();
    qDBusRegisterMetaType<KRunnerAction>();
    qDBusRegisterMetaType<QList<KRunnerAction>>();
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

GnomeSearchProvider::GnomeSearchProvider(RemoteCommands &commands, QObject *parent)
    : QObject(parent), m_commands(commands)
{
}

QStringList GnomeSearchProvider::GetInitialResultSet(const QStringList &terms)
{
    // Kept for GetResultMetas, which receives ids without the terms.
    m_terms = terms;
    QStringList ids;
    for (const RemoteCommands::NoteHit &hit : m_commands.search(terms))
        ids.append(hit.id);
    return ids;
}

QStringList GnomeSearchProvider::GetSubsearchResultSet(const QStringList &previousResults, const QStringList &terms)
{
    m_terms = terms;
    QStringList ids;
    // Searches afresh and keeps what was in the earlier result, in the order of the new search:
    // with earlier ids 3 and 5 and new hits 5 and 7, just 5 remains.
    for (const RemoteCommands::NoteHit &hit : m_commands.search(terms)) {
        if (previousResults.contains(hit.id))
            ids.append(hit.id);
    }
    return ids;
}

QList<QVariantMap> GnomeSearchProvider::GetResultMetas(const QStringList &identifiers)
{
    QList<QVariantMap> metas;
    for (const QString &id : identifiers) {
        const std::optional<RemoteCommands::NoteHit> hit = m_commands.hit(id, m_terms);
        // An id that no longer gives a hit is left out, so the answer can be shorter than the
        // question.
        if (!hit)
            continue;
        metas.append({{QStringLiteral("id"), hit->id},
                      {QStringLiteral("name"), hit->caption},
                      {QStringLiteral("description"), hit->context},
                      {QStringLiteral("gicon"), NoteIcon}});
    }
    return metas;
}

void GnomeSearchProvider::ActivateResult(const QString &identifier, const QStringList &terms, uint)
{
    // Uses the terms that came with the call, not the remembered ones.
    BringForwardLater(this, m_commands, identifier, terms);
}

void GnomeSearchProvider::LaunchSearch(const QStringList &, uint)
{
    // Opens the main window without carrying the terms over.
    QTimer::singleShot(0, this, [this] { m_commands.mainWindow(); });
}

KRunnerSearch::KRunnerSearch(RemoteCommands &commands, QObject *parent)
    : QObject(parent), m_commands(commands)
{
}

QList<KRunnerAction> KRunnerSearch::Actions()
{
    // No extra actions are offered, which is why Run can ignore its second argument.
    return {};
}

QList<KRunnerMatch> KRunnerSearch::Match(const QString &query)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Outer and repeated spaces yield no empty terms: " milk  eggs " gives "milk" and "eggs".
    m_terms = query.split(space, Qt::SkipEmptyParts);
    QList<KRunnerMatch> matches;
    for (const RemoteCommands::NoteHit &hit : m_commands.search(m_terms)) {
        // A note whose caption holds the query comes before one that holds it further down.
        const double relevance = hit.caption.contains(query.trimmed(), Qt::CaseInsensitive) ? 0.9 : 0.7;
        // The caption is compared with the whole trimmed query, not term by term. For "milk eggs",
        // the caption "Milk eggs bread" gets 0.9, while "Eggs and milk" gets 0.7.
        matches.append({hit.id, hit.caption, NoteIcon, KRunnerPossibleMatch, relevance,
                        {{QStringLiteral("subtext"), hit.context}}});
    }
    return matches;
}

void KRunnerSearch::Run(const QString &matchId, const QString &)
{
    // KRunner sends the id alone, so the terms are those of the latest Match.
    BringForwardLater(this, m_commands, matchId, m_terms);
}

} // namespace orvane
