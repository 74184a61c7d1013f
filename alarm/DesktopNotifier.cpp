#include "alarm/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace orvane {

namespace {
const QString NotifyService = QStringLiteral("org.freedesktop.Notifications");
const QString NotifyPath = QStringLiteral("/org/freedesktop/Notifications");

// Runs done with the reply once it arrives; the watcher deletes itself.
void whenFinished(const QDBusPendingCall &call, std::function<void(const QDBusMessage &)> done)
{
    auto *watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, done = std::move(done)] {
                         done(watcher->reply());
                         watcher->deleteLater();
                     });
}
}

DesktopNotifier::DesktopNotifier(QDBusConnection bus) : m_bus(std::move(bus))
{
}

QString DesktopNotifier::alarmBody(const QString &displayedAlarm)
{
    return QStringLiteral("Alarm: ") + displayedAlarm;
}

void DesktopNotifier::notify(const QString &summary, const QString &body, const QString &icon,
                             Outcome outcome) const
{
    auto report = [outcome](bool posted) {
        if (outcome)
            outcome(posted);
    };
    if (!m_bus.isConnected()) {
        report(false);
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << NotifyService;
    QDBusConnection bus = m_bus;
    whenFinished(bus.asyncCall(ask), [bus, summary, body, icon, report](const QDBusMessage &owner) mutable {
        const bool present = owner.type() == QDBusMessage::ReplyMessage
            && !owner.arguments().isEmpty() && owner.arguments().first().toBool();
        if (!present) {
            report(false);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(NotifyService, NotifyPath, NotifyService,
                                                           QStringLiteral("Notify"));
        call << QStringLiteral("Orvane Notes") << uint(0) << icon << summary << body
             << QStringList() << QVariantMap() << int(-1);
        whenFinished(bus.asyncCall(call), [report](const QDBusMessage &reply) {
            report(reply.type() == QDBusMessage::ReplyMessage);
        });
    });
}

} // namespace orvane
