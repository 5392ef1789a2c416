/*
 * Checks how light or dark is chosen from the desktop portal's colour scheme and the GTK_THEME
 * variable. The choice itself is tested with plain values; reading the portal is tested over
 * D-Bus, against a private dbus-daemon and a fake portal on its own thread. initTestCase() builds
 * daemon, connections, portal and thread in that order, and cleanupTestCase() takes them down.
 * Without dbus-daemon the portal stays null and the tests that need it skip themselves.
 */
#include "platform/DesktopAppearance.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>

// Needed for using these types as columns of test data and fetching them again.
Q_DECLARE_METATYPE(Appearance)
Q_DECLARE_METATYPE(std::optional<uint>)

// A settings portal answering "color-scheme" as the desktop would. It lives on
// its own thread, as a real portal lives in its own process, so the blocking
// calls under test get their answers.
class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // `withoutReadOne` stands for a portal that knows only the older Read; `withoutKey` has both
    // methods but refuses each question.
    enum class Version { current, withoutReadOne, withoutKey };
    // Set by the test's thread and read by the portal's, hence atomic, as is the call counter
    // below.
    std::atomic<Version> version = Version::current;
    // The answer; a QString sends a value of the wrong type.
    QVariant value = QVariant::fromValue(1u);
    std::atomic<int> readCalls = 0;

public slots:
    QDBusVariant ReadOne(const QString& space, const QString& key) {
        if (version == Version::withoutReadOne) {
            // Sending an error takes the place of the normal reply, so the empty value returned
            // next never reaches the caller.
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method"));
            return {};
        }
        if (!knows(space, key)) return {};
        return QDBusVariant(value);
    }
    QDBusVariant Read(const QString& space, const QString& key) {
        // Counted before the key is looked at, so a refused call shows up too.
        ++readCalls;
        if (!knows(space, key)) return {};
        // Read wraps the value in a variant twice, ReadOne once. The code under test has to unwrap
        // both forms to the same number.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }

private:
    // On false the error reply has already been sent, so the caller must return at once and send
    // nothing more.
    bool knows(const QString& space, const QString& key) {
        if (version != Version::withoutKey && space == QLatin1String("org.freedesktop.appearance") &&
            key == QLatin1String("color-scheme"))
            return true;
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Not found"));
        return false;
    }
};

class TestDesktopAppearance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void choose_data();
    void choose();
    void readsPortal_data();
    void readsPortal();
    void unknownKeyIsNoPreference();
    void missingPortalIsNoPreference();
    void disconnectedBusIsNoPreference();
    void currentUsesSessionBusAndEnvironment();

private:
    QTemporaryDir busDir;
    QProcess daemon;
    QString address;
    QThread portalThread;
    // Null means there is no private bus; tests that need one look at this first.
    FakePortal* portal = nullptr;
    // What registerPortal() last achieved; asking for the state already reached does nothing.
    bool portalRegistered = false;

    // Looks up the connection opened under this name in initTestCase(); it does not open one
    // itself.
    QDBusConnection client() { return QDBusConnection(QStringLiteral("client")); }
    void registerPortal(bool on);
};

void TestDesktopAppearance::initTestCase() {
    // The portal tests need a bus of their own; never the user's.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dustrel-test-bus");
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // A plain return is no failure: choose() and disconnectedBusIsNoPreference() still run without
    // the daemon.
    if (program.isEmpty()) return;
    QVERIFY(busDir.isValid());
    // No service folders: nothing on this machine is started on demand.
    QFile config(busDir.filePath(QStringLiteral("bus.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                       "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n")
            .arg(busDir.path())
            .toUtf8());
    // Closed before the daemon starts, so that everything written is in the file when it reads it.
    config.close();
    // Staying in the foreground keeps the daemon a child of this process, which cleanupTestCase()
    // can then end. Its address comes back on standard output.
    daemon.start(program, {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                           QStringLiteral("--config-file=") + config.fileName()});
    QVERIFY(daemon.waitForStarted());
    // Waits for a whole line, since a part of the address would be useless. If the daemon dies
    // instead, the loop ends, the address is empty and the check below shows the daemon's error
    // output.
    while (!daemon.canReadLine() && daemon.state() == QProcess::Running)
        daemon.waitForReadyRead(5000);
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    QVERIFY2(!address.isEmpty(), daemon.readAllStandardError().constData());

    // Portal and caller get separate connections, so each question really crosses the bus. Both
    // stay open under their names after these local objects are gone.
    QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("server"));
    QVERIFY(server.isConnected());
    QVERIFY(QDBusConnection::connectToBus(address, QStringLiteral("client")).isConnected());
    portal = new FakePortal;
    // Has to happen before any call arrives: the slots run on the thread the object belongs to.
    // The portal has no parent, as an object with one cannot be moved.
    portal->moveToThread(&portalThread);
    portalThread.start();
    registerPortal(true);
}

void TestDesktopAppearance::registerPortal(bool on) {
    QDBusConnection server(QStringLiteral("server"));
    if (on == portalRegistered) return;
    if (on) {
        // Object first, then name: whoever sees the service on the bus finds the object already
        // there.
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    } else {
        server.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        QVERIFY(server.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    // Reached only when the checks above passed, as a failed one returns from this function. It
    // does not end the calling test by itself.
    portalRegistered = on;
}

void TestDesktopAppearance::cleanupTestCase() {
    if (portal) {
        // The order matters: take the portal off the bus, let its thread finish, and only then
        // delete it, so no call can be running on a deleted object.
        registerPortal(false);
        portalThread.quit();
        portalThread.wait();
        delete portal;
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    // Also covers a daemon that was never started.
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        daemon.waitForFinished();
    }
}

void TestDesktopAppearance::choose_data() {
    QTest::addColumn<std::optional<uint>>("portal");
    QTest::addColumn<QString>("gtkTheme");
    QTest::addColumn<Appearance>("expected");
    // A typed empty value, because the column takes exactly std::optional<uint> and std::nullopt
    // would not match.
    const std::optional<uint> none;
    QTest::newRow("nothing") << none << QString() << Appearance::light;
    QTest::newRow("portal-dark") << std::optional<uint>(1) << QString() << Appearance::dark;
    QTest::newRow("portal-light") << std::optional<uint>(2) << QString() << Appearance::light;
    QTest::newRow("portal-no-preference") << std::optional<uint>(0) << QString() << Appearance::light;
    // Only 1 and 2 are statements. 7 is treated like 0 and leaves the decision to the variable, as
    // the gtk-dark-unknown-value row confirms.
    QTest::newRow("portal-unknown-value") << std::optional<uint>(7) << QString() << Appearance::light;
    QTest::newRow("gtk-dark") << none << "Adwaita:dark" << Appearance::dark;
    QTest::newRow("gtk-dark-no-preference") << std::optional<uint>(0) << "Adwaita:dark" << Appearance::dark;
    QTest::newRow("gtk-dark-unknown-value") << std::optional<uint>(7) << "Adwaita:dark" << Appearance::dark;
    // The portal's stated preference wins over the variable.
    QTest::newRow("portal-light-over-gtk-dark")
        << std::optional<uint>(2) << "Adwaita:dark" << Appearance::light;
    QTest::newRow("portal-dark-over-gtk-light") << std::optional<uint>(1) << "Adwaita" << Appearance::dark;
    QTest::newRow("gtk-plain") << none << "Adwaita" << Appearance::light;
    // Only the ":dark" variant asks for dark, not a theme named after it.
    QTest::newRow("gtk-dark-in-name") << none << "Adwaita-dark" << Appearance::light;
    QTest::newRow("gtk-other-variant") << none << "Adwaita:light" << Appearance::light;
}

void TestDesktopAppearance::choose() {
    QFETCH(std::optional<uint>, portal);
    QFETCH(QString, gtkTheme);
    QFETCH(Appearance, expected);
    QCOMPARE(DesktopAppearance::choose(portal, gtkTheme), expected);
}

void TestDesktopAppearance::readsPortal_data() {
    QTest::addColumn<bool>("readOne");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<std::optional<uint>>("expected");
    // Each answer is tried through both methods, which gives eight rows such as `ReadOne-dark` and
    // `Read-dark`.
    for (const bool readOne : {true, false}) {
        const char* method = readOne ? "ReadOne" : "Read";
        QTest::addRow("%s-dark", method) << readOne << QVariant::fromValue(1u) << std::optional<uint>(1);
        QTest::addRow("%s-light", method) << readOne << QVariant::fromValue(2u) << std::optional<uint>(2);
        QTest::addRow("%s-no-preference", method)
            << readOne << QVariant::fromValue(0u) << std::optional<uint>(0);
        // A string is no colour scheme: the result is empty, not 0.
        QTest::addRow("%s-wrong-type", method)
            << readOne << QVariant(QStringLiteral("dark")) << std::optional<uint>();
    }
}

void TestDesktopAppearance::readsPortal() {
    if (!portal) QSKIP("dbus-daemon is not installed");
    QFETCH(bool, readOne);
    QFETCH(QVariant, value);
    QFETCH(std::optional<uint>, expected);
    // Without ReadOne the portal answers UnknownMethod, the one error here that must lead to a
    // second question through Read.
    portal->version = readOne ? FakePortal::Version::current : FakePortal::Version::withoutReadOne;
    portal->value = value;
    portal->readCalls = 0;
    QCOMPARE(DesktopAppearance::portalColorScheme(client(), 5000), expected);
    // The older method only when the portal lacks the newer one.
    QCOMPARE(portal->readCalls.load(), readOne ? 0 : 1);
}

void TestDesktopAppearance::unknownKeyIsNoPreference() {
    if (!portal) QSKIP("dbus-daemon is not installed");
    // A portal without the setting says so for ReadOne; Read would say the same.
    portal->version = FakePortal::Version::withoutKey;
    portal->readCalls = 0;
    QCOMPARE(DesktopAppearance::portalColorScheme(client(), 5000), std::optional<uint>());
    QCOMPARE(portal->readCalls.load(), 0);
    // The portal is shared by all tests, so the usual answers are restored for the next one.
    portal->version = FakePortal::Version::current;
}

void TestDesktopAppearance::missingPortalIsNoPreference() {
    if (!portal) QSKIP("dbus-daemon is not installed");
    // The bus has no service folders, so it cannot start a portal for the missing name and the
    // question fails.
    registerPortal(false);
    portal->readCalls = 0;
    QCOMPARE(DesktopAppearance::portalColorScheme(client(), 5000), std::optional<uint>());
    QCOMPARE(portal->readCalls.load(), 0);
    // Later tests expect the portal back on the bus.
    registerPortal(true);
}

void TestDesktopAppearance::disconnectedBusIsNoPreference() {
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/dustrel-bus"), QStringLiteral("none"));
    QVERIFY(!nowhere.isConnected());
    // An unconnected bus has to give an empty result, not an error. No daemon is needed for this,
    // so the test never skips.
    QCOMPARE(DesktopAppearance::portalColorScheme(nowhere), std::optional<uint>());
    QDBusConnection::disconnectFromBus(QStringLiteral("none"));
}

void TestDesktopAppearance::currentUsesSessionBusAndEnvironment() {
    if (!portal) QSKIP("dbus-daemon is not installed");
    // The session bus is opened once per process, here on the test's own bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    // This must be the first use of the session bus in the process. An earlier one would have
    // tried the unreachable address set in initTestCase() and kept that failed connection.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    portal->version = FakePortal::Version::current;
    // Three steps through current(): 0 states nothing, so `Adwaita:dark` decides; 2 overrules the
    // same variable and gives light; 1 gives dark with the variable gone.
    portal->value = QVariant::fromValue(0u);
    qputenv("GTK_THEME", "Adwaita:dark");
    QCOMPARE(DesktopAppearance::current(), Appearance::dark);
    portal->value = QVariant::fromValue(2u);
    QCOMPARE(DesktopAppearance::current(), Appearance::light);
    portal->value = QVariant::fromValue(1u);
    // Removed so that the dark result below can only come from the portal.
    qunsetenv("GTK_THEME");
    QCOMPARE(DesktopAppearance::current(), Appearance::dark);
}

QTEST_GUILESS_MAIN(TestDesktopAppearance)
#include "tst_desktopappearance.moc"
