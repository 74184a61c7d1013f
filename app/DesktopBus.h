#pragma once

#include <QDBusContext>
#include <functional>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace orvane {

class RemoteCommands;
class TfrmMain;

inline constexpr char DesktopBusName[] = "com.orvane.Notes";
inline constexpr char DesktopBusPath[] = "/com/orvane/Notes";

// The program on the session bus as desktops expect of an application whose desktop
// entry is D-Bus activatable: Activate, Open and the entry's actions.
class DesktopBus : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    DesktopBus(TfrmMain &main, RemoteCommands &commands);

    // Takes the bus name; false when there is no session bus or the name is taken
    // (a copy for another notes directory has it).
    bool publish();

    // The actions ActivateAction knows: the desktop entry's (Help among them) and toggle.
    static QStringList actionNames();

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData);
    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platformData);
    Q_SCRIPTABLE void ActivateAction(const QString &actionName, const QVariantList &parameter,
                                     const QVariantMap &platformData);

private:
    // The work is done after the call is answered: a box it shows (the note limit, a file
    // too large) must not keep the desktop's call waiting.
    void later(std::function<void()> work);

    TfrmMain &m_main;
    RemoteCommands &m_commands;
};

} // namespace orvane
