// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "net/networkmanagerprobe.h"

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// The NetworkManager probe against python3-dbusmock's NetworkManager template on a private bus
// that stands in for the system bus, switched between offline, Ethernet and Wi-Fi.
class TestNetworkManagerProbe : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void connectionName_data();
    void connectionName();
    void programsProbeAsksNetworkManagerOnlyForAName();

private:
    // Starts the program and waits at most ten seconds for it to be running, not for it to finish,
    // so callers still wait for what they need from it, such as a printed line or a bus name.
    static bool run(QProcess& process, const QString& program, const QStringList& arguments);
    bool networkSwitch(const QStringList& arguments);

    // The private dbus-daemon that stands in for the system bus; it stays running from
    // initTestCase to cleanupTestCase.
    QProcess m_bus;
    // The mock NetworkManager process; networkSwitch copies its environment so that the switch
    // script reaches the same private bus.
    QProcess m_networkManager;
    // The address printed by the private daemon, shared with the probes through
    // DBUS_SYSTEM_BUS_ADDRESS.
    QString m_address;
};

bool TestNetworkManagerProbe::run(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments);
    return process.waitForStarted(10000);
}

// Runs the switch script with the given arguments and reports true only when it finishes within
// twenty seconds with exit code 0, so a hanging or failing switch fails the row instead of leaving
// the mock in the previous state.
bool TestNetworkManagerProbe::networkSwitch(const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(m_networkManager.processEnvironment());
    // Forwarded channels put the script's output into the test log instead of leaving it unread in
    // the pipe.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(PW_SOURCE_DIR "/tests/support/nm-switch.py")} + arguments);
    return process.waitForFinished(20000) && process.exitCode() == 0;
}

void TestNetworkManagerProbe::initTestCase()
{
    // With --nofork the daemon remains the child, so terminate in cleanupTestCase reaches it;
    // --print-address=1 writes the address to standard output, where the next lines read it.
    QVERIFY(run(m_bus, QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")}));
    // The address arrives some time after the start, so this waits for a whole line before
    // reading.
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    m_address = QString::fromUtf8(m_bus.readLine().trimmed());
    // The program's probe finds this bus as the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());
    // The connection is registered under the name "system", and the later
    // QDBusConnection("system") calls in connectionName and
    // programsProbeAsksNetworkManagerOnlyForAName reuse it.
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("system"));
    QVERIFY(bus.isConnected());

    // No NetworkManager on the bus: this probe can tell nothing, the program asks the routes.
    QCOMPARE(NetworkManagerProbe(bus).detectConnectionApi(), ConnectionApi::None);

    // The --system switch makes dbusmock register on the bus named by DBUS_SYSTEM_BUS_ADDRESS, so
    // the mock's environment must carry the private address.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
    m_networkManager.setProcessEnvironment(environment);
    m_networkManager.setProcessChannelMode(QProcess::ForwardedChannels);
    QVERIFY(run(m_networkManager, QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                 QStringLiteral("--template"), QStringLiteral("networkmanager")}));
    // Registration happens some time after the process starts; the probe below only sees the mock
    // once the name is owned.
    QTRY_VERIFY_WITH_TIMEOUT(bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.NetworkManager")),
                             20000);
    // Owning the name is enough: the probe answers NamedConnection before any network state has
    // been switched.
    QCOMPARE(NetworkManagerProbe(bus).detectConnectionApi(), ConnectionApi::NamedConnection);
}

void TestNetworkManagerProbe::cleanupTestCase()
{
    // The mock stops before the bus it is connected to; each gets at most five seconds.
    for (QProcess* process : {&m_networkManager, &m_bus}) {
        process->terminate();
        process->waitForFinished(5000);
    }
}

// The rows run in order against the one mock, and each sets its own state with the switch script;
// the last row leaves the mock offline when the next slot starts.
void TestNetworkManagerProbe::connectionName_data()
{
    QTest::addColumn<QStringList>("network");
    QTest::addColumn<QString>("withLan");
    QTest::addColumn<QString>("withoutLan");
    const QString ethernet = QStringLiteral("802-3-ethernet");
    const QString wifi = QStringLiteral("802-11-wireless");
    QTest::newRow("offline") << QStringList{"offline"} << QString() << QString();
    // Ethernet yields a name only when LAN is allowed, and then with "LAN-" put before the
    // connection's name.
    QTest::newRow("Ethernet") << QStringList{"online", ethernet, "Kabelgebunden 1"}
                              << QStringLiteral("LAN-Kabelgebunden 1") << QString();
    QTest::newRow("Wi-Fi") << QStringList{"online", wifi, "Heimnetz"} << QStringLiteral("Heimnetz")
                           << QStringLiteral("Heimnetz");
    // A Wi-Fi whose own name starts with "lan-" comes back unchanged when LAN is allowed, but
    // empty when it is not.
    QTest::newRow("Wi-Fi named like a LAN")
        << QStringList{"online", wifi, "lan-Gast"} << QStringLiteral("lan-Gast") << QString();
    // The fourth argument puts the mock into the state the row name describes; then neither call
    // returns a name.
    QTest::newRow("Wi-Fi without the Internet") << QStringList{"online", wifi, "Hotel", "60"} << QString() << QString();
    QTest::newRow("back offline") << QStringList{"offline"} << QString() << QString();
}

void TestNetworkManagerProbe::connectionName()
{
    QFETCH(QStringList, network);
    QVERIFY(networkSwitch(network));
    // A new probe for each row, on the shared "system" connection.
    NetworkManagerProbe probe(QDBusConnection(QStringLiteral("system")));
    QTEST(probe.getConnectionName(true), "withLan");
    QTEST(probe.getConnectionName(false), "withoutLan");
}

void TestNetworkManagerProbe::programsProbeAsksNetworkManagerOnlyForAName()
{
    // The start's question needs no answer from the system bus where the routing tables can tell;
    // the first name asked for makes the choice, and NetworkManager then names the connection.
    QDBusConnection bus(QStringLiteral("system"));
    // Unique names start with ':' and each client connection holds one, so their count shows
    // whether the probe opened a connection of its own.
    const auto clients = [&bus] {
        return bus.interface()->registeredServiceNames().value().filter(QRegularExpression(QStringLiteral("^:")));
    };
    const QStringList before = clients();
    SystemConnectionProbe probe;
    // Asking for the connection API must not connect: the answer is OnlineOnly and the client
    // count is unchanged.
    QCOMPARE(probe.detectConnectionApi(), ConnectionApi::OnlineOnly);
    QCOMPARE(clients(), before);
    QVERIFY(networkSwitch({QStringLiteral("online"), QStringLiteral("802-11-wireless"), QStringLiteral("Heimnetz")}));
    // Asking for the first name is what connects; afterwards the answer becomes NamedConnection
    // and exactly one more client is on the bus.
    QCOMPARE(probe.getConnectionName(true), QStringLiteral("Heimnetz"));
    QCOMPARE(probe.detectConnectionApi(), ConnectionApi::NamedConnection);
    QCOMPARE(clients().size(), before.size() + 1);
}

QTEST_GUILESS_MAIN(TestNetworkManagerProbe)
#include "tst_networkmanagerprobe.moc"
