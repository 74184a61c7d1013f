#pragma once

#include <QDBusConnection>
#include <QString>
#include <functional>

namespace orvane {

// Posts a desktop notification for a ringing alarm when the session has a
// notification service; without one it does nothing. Never waits on the bus.
class DesktopNotifier
{
public:
    // Called once per notify() with whether the service took the notification.
    using Outcome = std::function<void(bool posted)>;

    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus());

    void notify(const QString &summary, const QString &body, const QString &icon = {},
                Outcome outcome = {}) const;

    static QString alarmBody(const QString &displayedAlarm);

private:
    QDBusConnection m_bus;
};

} // namespace orvane
