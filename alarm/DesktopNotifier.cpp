/*
 * Posts desktop notifications over D-Bus as a chain of asynchronous calls: whether the
 * notification service has an owner, what it can show, then the post itself. Each call is sent
 * from the reply handler of the one before, so notify() returns before anything is posted, and the
 * handlers need a running event loop. They hold copies of the connection, texts and hints, never
 * the notifier itself, so the chain can outlive it. The static helpers only build the translated
 * texts.
 */
#include "alarm/DesktopNotifier.h"

#include "shared/Pictures.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QIcon>
#include <QStringList>
#include <QVariantMap>

namespace orvane {

namespace {
const QString NotifyService = QStringLiteral("org.freedesktop.Notifications");
const QString NotifyPath = QStringLiteral("/org/freedesktop/Notifications");

const QString ProgramName = QStringLiteral("Orvane Notes");
constexpr int IconSize = 64;

// The notification's picture as the "image-data" hint: width, height, row stride,
// alpha, bits per sample, channels and the RGBA bytes.
struct ImageData
{
    QImage image;
};

QDBusArgument &operator<<(QDBusArgument &arg, const ImageData &data)
{
    const QImage &img = data.image;
    arg.beginStructure();
    // The fixed values describe RGBA8888, the format the constructor converts to. A 64 by 64
    // picture goes out as 64, 64, 256, true, 8, 4 and 16384 bytes.
    arg << img.width() << img.height() << int(img.bytesPerLine()) << true << 8 << 4
        << QByteArray(reinterpret_cast<const char *>(img.constBits()), int(img.sizeInBytes()));
    arg.endStructure();
    return arg;
}

// Registering the type needs a reading operator too; this one leaves the argument unread, since
// pictures are only sent.
const QDBusArgument &operator>>(const QDBusArgument &arg, ImageData &)
{
    return arg;
}

// Runs done with the reply once it arrives; the watcher deletes itself.
void whenFinished(const QDBusPendingCall &call, std::function<void(const QDBusMessage &)> done)
{
    // Error replies arrive here as well, so done has to check the message type. The watcher has no
    // parent, and deleteLater() lets its signal finish before it goes.
    auto *watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, done = std::move(done)] {
                         done(watcher->reply());
                         watcher->deleteLater();
                     });
}
}

} // namespace orvane
// The macro specializes a Qt template and must stand at global scope, hence the namespace closed
// and reopened around it.
Q_DECLARE_METATYPE(orvane::ImageData)
namespace orvane {

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QImage icon)
    : m_bus(std::move(bus)), m_icon(std::move(icon))
{
    // Pictures need the GUI application; a program without one sends none.
    if (m_icon.isNull() && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        m_icon = ProgramIcon().pixmap(IconSize).toImage();
    if (!m_icon.isNull())
        m_icon = m_icon.convertToFormat(QImage::Format_RGBA8888);
    // Without this registration Qt could not marshal the picture inside the hints map.
    qDBusRegisterMetaType<ImageData>();
}

QString DesktopNotifier::alarmBody(const QString &displayedAlarm)
{
    return QCoreApplication::translate("orvane::DesktopNotifier", "Alarm: ") + displayedAlarm;
}

QString DesktopNotifier::missedSummary(int count)
{
    if (count == 1)
        return QCoreApplication::translate("orvane::DesktopNotifier", "Missed alarm");
    return QCoreApplication::translate("orvane::DesktopNotifier", "%1 missed alarms").arg(count);
}

QString DesktopNotifier::missedLine(const QString &noteCaption, const QString &displayedAlarm)
{
    // Both values go in with one arg() call, so a caption containing "%2" stays as typed.
    return QCoreApplication::translate("orvane::DesktopNotifier", "%1 (%2)",
                                       "a note's caption and when its alarm fell due").arg(noteCaption, displayedAlarm);
}

void DesktopNotifier::notify(const QString &summary, const QString &body, const QString &icon,
                             Outcome outcome) const
{
    // Calling an empty std::function throws, so a missing outcome is skipped here.
    auto report = [outcome](bool posted) {
        if (outcome)
            outcome(posted);
    };
    if (!m_bus.isConnected()) {
        // On this path alone the outcome runs before notify() returns.
        report(false);
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << NotifyService;
    QDBusConnection bus = m_bus;
    QVariantMap hints;
    if (!m_icon.isNull())
        hints.insert(QStringLiteral("image-data"), QVariant::fromValue(ImageData{m_icon}));
    whenFinished(bus.asyncCall(ask), [bus, summary, body, icon, hints, report](const QDBusMessage &owner) mutable {
        // An error, an empty reply and false all count as no service.
        const bool present = owner.type() == QDBusMessage::ReplyMessage
            && !owner.arguments().isEmpty() && owner.arguments().first().toBool();
        if (!present) {
            report(false);
            return;
        }
        QDBusMessage caps = QDBusMessage::createMethodCall(NotifyService, NotifyPath, NotifyService,
                                                           QStringLiteral("GetCapabilities"));
        whenFinished(bus.asyncCall(caps), [bus, summary, body, icon, hints, report](const QDBusMessage &reply) mutable {
            // A service that cannot say what it reads gets the body as it is.
            const QStringList capabilities = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                ? reply.arguments().first().toStringList() : QStringList();
            // With markup read, "R&D" is sent as "R&amp;D". The summary is sent unescaped either
            // way.
            const QString shown = capabilities.contains(QStringLiteral("body-markup")) ? body.toHtmlEscaped() : body;
            QDBusMessage call = QDBusMessage::createMethodCall(NotifyService, NotifyPath, NotifyService,
                                                               QStringLiteral("Notify"));
            // Order and types must match the Notify signature, hence the casts: 0 replaces no
            // earlier notification, -1 leaves the display time to the service.
            call << ProgramName << uint(0) << icon << summary << shown << QStringList() << hints
                 << int(-1);
            whenFinished(bus.asyncCall(call), [report](const QDBusMessage &answer) {
                report(answer.type() == QDBusMessage::ReplyMessage);
            });
        });
    });
}

} // namespace orvane
