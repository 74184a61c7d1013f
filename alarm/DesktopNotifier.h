#pragma once

#include <QDBusConnection>
#include <QImage>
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

    // Notifications carry the program's name and icon; without an icon given, the
    // program's own picture.
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QImage icon = {});

    // Both texts are plain: where the service reads markup in the body, its
    // characters are escaped, so a note's "<" or "&" shows as typed.
    void notify(const QString &summary, const QString &body, const QString &icon = {},
                Outcome outcome = {}) const;

    static QString alarmBody(const QString &displayedAlarm);
    // The alarms that fell due unseen, one line each: the note and when.
    static QString missedSummary(int count);
    static QString missedLine(const QString &noteCaption, const QString &displayedAlarm);

private:
    QDBusConnection m_bus;
    QImage m_icon;
};

} // namespace orvane
