// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "httptestserver.h"
#include "programcopy.h"
#include "recordednotifications.h"
#include "settings/inifile.h"
#include "settings/storedtext.h"
#include "trafficpages.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

// The notification must carry this name twice: as its icon and as its desktop-entry hint.
const QString AppId = QStringLiteral("example.korvex.Pegelwart");
// The well-known bus name of the freedesktop notification service. initTestCase waits until the
// mock has claimed it, and the simulated click emits ActionInvoked under it.
const QString Service = QStringLiteral("org.freedesktop.Notifications");

// Builds a new interface to the mock's control object on each call. It empties the mock's record
// before each start and emits signals as if they came from the desktop.
QDBusInterface mockInterface()
{
    return notificationMock(QDBusConnection::sessionBus());
}

// Returns every Notify call the mock has recorded since the last ClearCalls. The program notifies
// on its own schedule, so the tests poll the size of this list.
QList<NotifyCall> receivedNotifications()
{
    return recordedNotifications(QDBusConnection::sessionBus());
}

// Gives the urgency hint as an int: 1 is normal and 2 is critical in the freedesktop notification
// spec. A notification without the hint gives -1, so it fails any comparison with a real level.
int urgencyOf(const NotifyCall& notification)
{
    return notification.hints.value(QStringLiteral("urgency"), -1).toInt();
}

// How many windows of the process the compositor shows.
int shownWindows(qint64 pid)
{
    // Asks sway for its whole layout tree as JSON. If swaymsg does not finish within 5 s the
    // result is -1, never a count, so a QTRY comparison simply tries again.
    QProcess tree;
    tree.start(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!tree.waitForFinished(5000)) {
        return -1;
    }
    int count = 0;
    // Walks tiled and floating children recursively. Each node whose pid is the program's and
    // whose visible flag is set counts once, so a window that sits in the tray adds nothing.
    std::function<void(const QJsonObject&)> visit = [&](const QJsonObject& node) {
        if (node.value(QLatin1String("pid")).toInteger() == pid && node.value(QLatin1String("visible")).toBool()) {
            ++count;
        }
        for (const char* children : {"nodes", "floating_nodes"}) {
            for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
                visit(child.toObject());
            }
        }
    };
    // Output that is not a JSON object parses to an empty object, so the walk finds no node and
    // the count stays 0.
    visit(QJsonDocument::fromJson(tree.readAllStandardOutput()).object());
    return count;
}

} // namespace

// The real program's automatic check on sway with waybar's tray, the desktop's notification
// service played by python3-dbusmock on the run's session bus and NetworkManager's stand-in
// going online: what the check cannot show in its hidden window reaches the desktop.
class TestDesktopNotification : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusalReachesTheDesktopAndItsClickShowsTheWindow();
    void limitWarningReachesTheDesktopAsCritical();

private:
    bool startProgram(QProcess& pegelwart, const QByteArray& page);
    void endProgram(QProcess& pegelwart);

    // The dbusmock notification daemon. It runs for the whole test case, and its record is cleared
    // before each program start.
    QProcess m_notifications;
    // The dbusmock NetworkManager, started with --system. The environment points the system bus at
    // the session bus, so it actually lives on the session bus.
    QProcess m_networkManager;
    // The environment given to both mocks, the helper script and the program. It is the system
    // environment, with the system bus address replaced by the session bus address.
    QProcessEnvironment m_environment;
    // One folder for all tests; startProgram copies the program into it again each time.
    QTemporaryDir m_programFolder;
    // Serves the statistics page. startProgram replaces its route before every start.
    HttpTestServer m_server;
    int m_notified = 0; // the stand-in numbers its notifications from 1 on
};

void TestDesktopNotification::initTestCase()
{
    // Both mocks and the program depend on the session bus, so nothing below can work without it.
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    m_environment = QProcessEnvironment::systemEnvironment();
    // NetworkManager's stand-in lives on the run's session bus, which the program takes for the
    // system bus.
    m_environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    // Starts both mocks the same way; each pair joins a member QProcess to its dbusmock template
    // arguments.
    for (auto [process, arguments] :
         {std::pair{&m_notifications, QStringList{QStringLiteral("--template"), QStringLiteral("notification_daemon")}},
          std::pair{&m_networkManager, QStringList{QStringLiteral("--system"), QStringLiteral("--template"),
                                                   QStringLiteral("networkmanager")}}}) {
        process->setProcessEnvironment(m_environment);
        // Forwarded channels send the mocks' output straight to the test log instead of buffering
        // it unread.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral("/usr/bin/python3"),
                       QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock")} + arguments);
        // Only the process start is awaited here. The bus name appears later, hence the QTRY wait
        // that follows.
        QVERIFY(process->waitForStarted(10000));
    }
    // Waits up to 20 s for the notification daemon's name. NetworkManager's mock is not awaited by
    // name; the retried goOnline below fills that role.
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(Service), 20000);
    // Runs the project's nm-switch.py helper to bring NetworkManager's mock online with a wireless
    // connection. It counts as success only on exit code 0 within 20 s.
    const auto goOnline = [this] {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(PW_SOURCE_DIR "/tests/support/nm-switch.py"), QStringLiteral("online"),
                       QStringLiteral("802-11-wireless"), QStringLiteral("Heimnetz")});
        return process.waitForFinished(20000) && process.exitCode() == 0;
    };
    // Retried for up to 20 s, so an attempt may fail while the NetworkManager mock is still coming
    // up.
    QTRY_VERIFY_WITH_TIMEOUT(goOnline(), 20000);
}

void TestDesktopNotification::cleanupTestCase()
{
    // Each mock gets terminate and up to 5 s to end; whether it ended is not checked.
    for (QProcess* process : {&m_notifications, &m_networkManager}) {
        process->terminate();
        process->waitForFinished(5000);
    }
}

// The program from a folder of its own, its account fields pointing at the test's server, started
// with the session.
bool TestDesktopNotification::startProgram(QProcess& pegelwart, const QByteArray& page)
{
    // The route is set before the start because the program's automatic check may request the page
    // as soon as it runs.
    m_server.setRoute("/logs/traffic.html", HttpTestServer::page(page));
    // An empty path means the copy failed. The false return then fails the caller's QVERIFY.
    const QString program = copyProgramInto(m_programFolder.path());
    if (program.isEmpty()) {
        return false;
    }
    // Fills INI keys 0 to 3 of the "common" group, in this order: domain with the server's port,
    // limit, login, password. Each value is encoded as stored text from a random source. The limit
    // of 1000 is the "1000 MB" the warning test expects.
    SystemStoredTextRandom random;
    IniStore ini;
    const QString fields[] = {QStringLiteral("127.0.0.1:%1").arg(m_server.port()), QStringLiteral("1000"),
                              QStringLiteral("web4711"), QStringLiteral("geheim")};
    for (int i = 0; i < 4; ++i) {
        if (!ini.writeIniValue(QStringLiteral("common"), QString::number(i),
                               *StoredText::encodeStoredText(fields[i], random),
                               m_programFolder.filePath(QStringLiteral("Pegelwart.INI")))) {
            return false;
        }
    }
    // Clears the program's stored options, so settings from an earlier test or run do not carry
    // over.
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
    // Empties the mock's record before the start. A list size of 1 then means exactly one
    // notification from this run.
    mockInterface().call(QStringLiteral("ClearCalls"));
    pegelwart.setProcessEnvironment(m_environment);
    pegelwart.setProcessChannelMode(QProcess::ForwardedChannels);
    // /AUTOSTART starts the program as the session would, and the page check then runs without a
    // click.
    pegelwart.start(program, {QStringLiteral("/AUTOSTART")});
    return pegelwart.waitForStarted(10000);
}

void TestDesktopNotification::endProgram(QProcess& pegelwart)
{
    // On Unix, terminate sends SIGTERM; the program has 10 s to end or the test fails.
    pegelwart.terminate();
    QVERIFY(pegelwart.waitForFinished(10000));
}

void TestDesktopNotification::refusalReachesTheDesktopAndItsClickShowsTheWindow()
{
    QProcess pegelwart;
    // A page with no statistics on it, so the program refuses the data.
    QVERIFY(startProgram(pegelwart, "<html>Wartungsarbeiten</html>"));
    // 20 s covers the program start, its wait for the connection and the fetch.
    QTRY_COMPARE_WITH_TIMEOUT(receivedNotifications().size(), 1, 20000);
    // The mock numbers its notifications from 1 across the whole run, and QtTest runs the slots in
    // declaration order. This test therefore gets id 1, and the simulated click must carry that
    // id.
    const int id = ++m_notified;
    const NotifyCall notification = receivedNotifications().constFirst();
    QCOMPARE(notification.appName, QStringLiteral("Pegelwart"));
    QCOMPARE(notification.appIcon, AppId);
    QCOMPARE(notification.hints.value(QStringLiteral("desktop-entry")).toString(), AppId);
    QCOMPARE(notification.summary,
             QStringLiteral("Bei den erhaltenen Daten handelt es sich offenbar nicht um Ihre Web-Statistik."));
    QVERIFY2(notification.body.startsWith(
                 QStringLiteral("Bitte überprüfen Sie Domain-Namen, Login, Passwort und ggf. auch Ihre Verbindung.")),
             qPrintable(notification.body));
    // A refusal comes with normal urgency (1), unlike the critical limit warning.
    QCOMPARE(urgencyOf(notification), 1);
    // The box is on the screen, the window still in the tray.
    QTRY_COMPARE_WITH_TIMEOUT(shownWindows(pegelwart.processId()), 1, 10000);

    // A click on the notification.
    QCOMPARE(mockInterface()
                 .call(QStringLiteral("EmitSignal"), Service, QStringLiteral("ActionInvoked"), QStringLiteral("us"),
                       QVariantList{uint(id), QStringLiteral("default")})
                 .type(),
             QDBusMessage::ReplyMessage);
    // After ActionInvoked with the "default" key for this id, the main window shows beside the
    // box: two visible windows of the program.
    QTRY_COMPARE_WITH_TIMEOUT(shownWindows(pegelwart.processId()), 2, 10000);
    endProgram(pegelwart);
}

void TestDesktopNotification::limitWarningReachesTheDesktopAsCritical()
{
    QProcess pegelwart;
    // The current month has 950 MB against the limit of 1000 written by startProgram, so it lies
    // above the 90 percent (900 MB) that the fetch-cycle tests show as the warning threshold.
    QVERIFY(startProgram(pegelwart, trafficPage({{"Dezember 2026", "950 MB"}, {"November 2026", "10 MB"}})));
    QTRY_COMPARE_WITH_TIMEOUT(receivedNotifications().size(), 1, 20000);
    // This test uses no id, but the counter still advances so it stays equal to the mock's
    // numbering.
    ++m_notified;
    const NotifyCall notification = receivedNotifications().constFirst();
    QCOMPARE(notification.summary, QStringLiteral("Warnung"));
    // The summary is "Warnung", and the body is the rest of the message box's text, without that
    // first line.
    QCOMPARE(notification.body, QStringLiteral("Das Traffic-Limit für diese Website liegt bei 1000 MB.\n\nZurzeit sind "
                                               "bereits 950 MB aufgelaufen!"));
    // Urgency 2 is critical in the freedesktop notification spec.
    QCOMPARE(urgencyOf(notification), 2);
    endProgram(pegelwart);
}

QTEST_MAIN(TestDesktopNotification)
#include "tst_desktopnotification.moc"
