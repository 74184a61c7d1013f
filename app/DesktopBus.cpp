/*
 * Puts the running program on the session bus and turns calls from the desktop into work on the
 * main window and on RemoteCommands. publish offers three objects, the application itself and two
 * searches, and then claims the name. The slots check and copy what they were given and hand the
 * work to later, so the call is answered before windows open or boxes come up.
 */
#include "app/DesktopBus.h"

#include "app/DesktopSearch.h"
#include "app/Primer.h"
#include "app/RemoteCommands.h"
#include "platform/Log.h"
#include "platform/Prompter.h"
#include "shared/ProgramState.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QTimer>
#include <QUrl>

namespace orvane {

DesktopBus::DesktopBus(TfrmMain &main, RemoteCommands &commands)
    : m_main(main), m_commands(commands)
{
}

QStringList DesktopBus::actionNames()
{
    // Apart from Help, these lead to commands of the running copy; "new-note" is the one whose
    // command word differs.
    return {QStringLiteral("new-note"), QStringLiteral("show-all"), QStringLiteral("hide-all"),
            QStringLiteral("toggle"), QStringLiteral("Help")};
}

// The objects are registered before the name is claimed, so a caller that finds the name finds
// them behind it too. The search types must be known before the search objects are offered.
bool DesktopBus::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(QLatin1String(DesktopBusPath), this, QDBusConnection::ExportScriptableSlots)) {
        qCWarning(lcNotes, "cannot offer %s on the session bus", DesktopBusPath);
        return false;
    }
    // The desktops' searches, under the same name.
    RegisterDesktopSearchTypes();
    // The search objects are children of this one and go with it.
    bus.registerObject(QLatin1String(GnomeSearchPath), new GnomeSearchProvider(m_commands, this),
                       QDBusConnection::ExportScriptableSlots);
    bus.registerObject(QLatin1String(KRunnerPath), new KRunnerSearch(m_commands, this),
                       QDBusConnection::ExportScriptableSlots);
    if (!bus.registerService(QLatin1String(DesktopBusName))) {
        qCInfo(lcNotes, "the bus name %s is taken: %s", DesktopBusName, qUtf8Printable(bus.lastError().message()));
        // Without the name, the paths are withdrawn so that this copy offers nothing on its
        // connection.
        for (const char *path : {DesktopBusPath, GnomeSearchPath, KRunnerPath})
            bus.unregisterObject(QLatin1String(path));
        return false;
    }
    return true;
}

void DesktopBus::later(std::function<void()> work)
{
    // A zero timer runs the work from the event loop, after the slot has returned. With this as
    // context the work is dropped if the object goes first, and the shutdown test is made when the
    // work runs, since the program may have closed down in between.
    QTimer::singleShot(0, this, [this, work = std::move(work)] {
        if (m_main.hasShutDown())
            return;
        work();
    });
}

void DesktopBus::Activate(const QVariantMap &)
{
    later([this] { m_main.activateFromSecondStart(); });
}

void DesktopBus::Open(const QStringList &uris, const QVariantMap &)
{
    QStringList paths;
    for (const QString &uri : uris) {
        const QUrl url(uri);
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
        else
            qCInfo(lcNotes, "not a local file, not opened: %s", qUtf8Printable(uri));
    }
    later([this, paths] {
        for (const QString &path : paths)
            m_commands.openFile(path);
    });
}

void DesktopBus::ActivateAction(const QString &actionName, const QVariantList &parameter, const QVariantMap &)
{
    // Has to happen inside the call: an error reply can be sent just while the bus call is being
    // handled, not from the deferred work.
    if (!actionNames().contains(actionName)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no action %1").arg(actionName));
        return;
    }
    if (actionName == QLatin1String("Help")) {
        later([this] { m_main.mnuHelpIndexClick(); });
        return;
    }
    // An empty parameter list means no text; of several parameters the first counts.
    const QString text = parameter.isEmpty() ? QString() : parameter.first().toString();
    // The same commands as on the command line.
    const QString word = actionName == QLatin1String("new-note") ? QStringLiteral("new") : actionName;
    later([this, word, text] {
        const InstanceReply reply = m_commands.run(InstanceRequest{word, text});
        // No terminal to print to: the refusal comes up as New's own box does, unless
        // a dialog already waits for an answer.
        if (reply.exitStatus != 0 && !reply.error.isEmpty() && !QApplication::activeModalWidget())
            m_main.state().prompter.message(MessageKind::Information, reply.error.trimmed());
    });
}

} // namespace orvane
