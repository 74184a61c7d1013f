/*
 * Runs the notifier against a message bus started by the test, with a fake notification service on
 * one connection and the notifier on another. The tests compare what reaches the service with what
 * was sent, and check the outcome handed to the callback: true once the service has taken the
 * message, false when there is no service or no bus. Qt keeps connections by name, so the tests
 * with a bus drop their handles in an inner block and disconnect by name while the bus is still
 * running.
 */
#include "alarm/DesktopNotifier.h"

#include <QDBusArgument>
#include <QDBusConnection>

#include <optional>
#include <QProcess>
#include <QtTest>

using namespace orvane;

// Stands in for the desktop's notification daemon.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Picture { int width = 0, height = 0, stride = 0; bool alpha = false; int bits = 0, channels = 0;
                     QByteArray data; };
    // The picture stays empty when the call carried no "image-data" hint, which keeps a missing
    // picture apart from one without pixels.
    struct Call { QString app, icon, summary, body; int timeout; std::optional<Picture> picture; };
    QList<Call> calls;

public slots:
    // The parameter types make up the D-Bus signature susssasa{sv}i. Changing one of them means
    // that a standard Notify call no longer finds this slot.
    uint Notify(const QString &app, uint, const QString &icon, const QString &summary,
                const QString &body, const QStringList &, const QVariantMap &hints, int timeout)
    {
        std::optional<Picture> picture;
        if (hints.contains(QStringLiteral("image-data"))) {
            // Qt has no ready type for this structure, so it arrives as a raw argument to be
            // unpacked by hand.
            const QDBusArgument arg = hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
            Picture p;
            arg.beginStructure();
            // The argument is read strictly in sequence, so order and types must match the
            // structure (iiibiiay): three ints, a bool, two ints, then the bytes.
            arg >> p.width >> p.height >> p.stride >> p.alpha >> p.bits >> p.channels >> p.data;
            arg.endStructure();
            picture = p;
        }
        calls.append({app, icon, summary, body, timeout, picture});
        // The number of calls serves as the notification id. It starts at 1, since the
        // notification standard does not allow 0 as an id.
        return uint(calls.size());
    }
};

// A daemon that says what it reads: some take markup in the body, some do not.
class TellingNotifications : public FakeNotifications
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities;

public slots:
    // FakeNotifications has no such slot and would answer the question with an error, so
    // postsToService() covers a daemon that cannot say what it reads.
    QStringList GetCapabilities() { return capabilities; }
};

// A session bus of the test's own, so the desktop's daemon never sees these calls.
class PrivateBus
{
public:
    // With --nofork the daemon stays our child, so the destructor can end it. It prints its
    // address on standard output, and the first line is taken. If it does not start or stays
    // silent for five seconds, the address remains empty, which each test checks before
    // connecting.
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Asks first and kills after three seconds. The last wait collects the killed process, so
        // that QProcess is not destroyed while it still runs.
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
    QString address;

private:
    QProcess m_daemon;
};

class TestDesktopNotifier : public QObject
{
    Q_OBJECT
private slots:
    void postsToService();
    void bodyShownAsTyped_data();
    void bodyShownAsTyped();
    void noServiceIsQuiet();
    void noBusIsQuiet();
};

void TestDesktopNotifier::postsToService()
{
    PrivateBus bus;
    QVERIFY(!bus.address.isEmpty());
    {
        // Two connections, so that the call crosses the bus as it would between two programs.
        QDBusConnection serviceSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("service"));
        QDBusConnection clientSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("client"));
        QVERIFY(serviceSide.isConnected() && clientSide.isConnected());
        FakeNotifications fake;
        // The object goes up before the name is claimed: whoever sees the name may call at once
        // and must find the object there.
        QVERIFY(serviceSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                           QDBusConnection::ExportAllSlots));
        QVERIFY(serviceSide.registerService(QStringLiteral("org.freedesktop.Notifications")));

        DesktopNotifier notifier(clientSide);
        // A list rather than a single flag, so a callback that came twice would show.
        QList<bool> outcomes;
        notifier.notify(QStringLiteral("Buy milk"), DesktopNotifier::alarmBody(QStringLiteral("3/7/97 - 2:05pm")),
                        QString(), [&outcomes](bool posted) { outcomes << posted; });
        // Service and notifier live in the same thread, so the answer can only come while the
        // event loop turns, which this macro sees to as it waits.
        QTRY_COMPARE_WITH_TIMEOUT(outcomes, QList<bool>{true}, 5000);
        QCOMPARE(fake.calls.size(), 1);
        QCOMPARE(fake.calls[0].app, QStringLiteral("Orvane Notes"));
        QCOMPARE(fake.calls[0].summary, QStringLiteral("Buy milk"));
        QCOMPARE(fake.calls[0].body, QStringLiteral("Alarm: 3/7/97 - 2:05pm"));
        QCOMPARE(fake.calls[0].icon, QString());
        // In the notification standard, -1 leaves it to the daemon how long the message is shown.
        QCOMPARE(fake.calls[0].timeout, -1);
        // The program's picture travels with it: RGBA rows, not a blank square.
        QVERIFY(fake.calls[0].picture.has_value());
        const FakeNotifications::Picture &pic = *fake.calls[0].picture;
        QVERIFY(pic.width >= 32 && pic.height == pic.width);
        QCOMPARE(pic.channels, 4);
        QVERIFY(pic.alpha);
        QCOMPARE(pic.bits, 8);
        QCOMPARE(pic.data.size(), qsizetype(pic.stride) * pic.height);
        int opaque = 0;
        // Alpha is the fourth byte of each RGBA pixel, hence the start at 3 and the step of 4.
        // More than a quarter of the pixels must be fully opaque: for a 64 by 64 picture, more
        // than 1024 of 4096.
        for (qsizetype i = 3; i < pic.data.size(); i += 4)
            opaque += uchar(pic.data[i]) == 255;
        QVERIFY2(opaque > pic.width * pic.height / 4, "the picture is mostly transparent");
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

// A note's text reaches the body as typed, whether or not the daemon reads markup there.
void TestDesktopNotifier::bodyShownAsTyped_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("sent");
    const QString typed = QStringLiteral("Tom & Jerry <b>now</b>\nDentist");
    // With "body-markup" the daemon would take <b> as bold and & as the start of an entity, so
    // these are escaped; the line break stays as it is.
    QTest::newRow("reads markup") << QStringList{"body", "body-markup", "actions"}
                                  << "Tom &amp; Jerry &lt;b&gt;now&lt;/b&gt;\nDentist";
    // Without "body-markup" the same escapes would appear on screen as text, so the body has to go
    // out unchanged.
    QTest::newRow("plain text only") << QStringList{"body"} << typed;
}

void TestDesktopNotifier::bodyShownAsTyped()
{
    QFETCH(QStringList, capabilities);
    QFETCH(QString, sent);
    PrivateBus bus;
    QVERIFY(!bus.address.isEmpty());
    // Named per row: a row that fails leaves its connections behind.
    const QString telling = QStringLiteral("telling ") + QLatin1String(QTest::currentDataTag());
    const QString asking = QStringLiteral("asking ") + QLatin1String(QTest::currentDataTag());
    {
        QDBusConnection serviceSide = QDBusConnection::connectToBus(bus.address, telling);
        QDBusConnection clientSide = QDBusConnection::connectToBus(bus.address, asking);
        QVERIFY(serviceSide.isConnected() && clientSide.isConnected());
        TellingNotifications fake;
        // Set before the notifier exists, so the answer is right whenever it asks.
        fake.capabilities = capabilities;
        QVERIFY(serviceSide.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                           QDBusConnection::ExportAllSlots));
        QVERIFY(serviceSide.registerService(QStringLiteral("org.freedesktop.Notifications")));
        DesktopNotifier notifier(clientSide);
        QList<bool> outcomes;
        notifier.notify(QStringLiteral("Tom & Jerry"), QStringLiteral("Tom & Jerry <b>now</b>\nDentist"), QString(),
                        [&outcomes](bool posted) { outcomes << posted; });
        QTRY_COMPARE_WITH_TIMEOUT(outcomes, QList<bool>{true}, 5000);
        QCOMPARE(fake.calls.size(), 1);
        QCOMPARE(fake.calls[0].summary, QStringLiteral("Tom & Jerry"));   // never markup
        QCOMPARE(fake.calls[0].body, sent);
    }
    QDBusConnection::disconnectFromBus(telling);
    QDBusConnection::disconnectFromBus(asking);
}

void TestDesktopNotifier::noServiceIsQuiet()
{
    PrivateBus bus;
    QVERIFY(!bus.address.isEmpty());
    {
        QDBusConnection clientSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("lonely"));
        QVERIFY(clientSide.isConnected());
        DesktopNotifier notifier(clientSide);
        QList<bool> outcomes;
        notifier.notify(QStringLiteral("Buy milk"), QStringLiteral("Alarm: x"), QString(),
                        [&outcomes](bool posted) { outcomes << posted; });
        QVERIFY(outcomes.isEmpty());   // the answer comes later, from the event loop
        QTRY_COMPARE_WITH_TIMEOUT(outcomes, QList<bool>{false}, 5000);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("lonely"));
}

void TestDesktopNotifier::noBusIsQuiet()
{
    // Nothing listens at this path, so the connection fails at once and no bus process is needed.
    QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                         QStringLiteral("none"));
    QVERIFY(!none.isConnected());
    DesktopNotifier notifier(none);
    QList<bool> outcomes;
    notifier.notify(QStringLiteral("Buy milk"), QStringLiteral("Alarm: x"), QString(),
                    [&outcomes](bool posted) { outcomes << posted; });
    // Checked without turning the event loop: here the callback has already run inside notify(),
    // while with a bus but no service it comes later. Code that passes a callback has to cope with
    // both.
    QCOMPARE(outcomes, QList<bool>{false});
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

QTEST_MAIN(TestDesktopNotifier)
#include "test_desktopnotifier.moc"
