// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/freedesktopnotifier.h"
#include "fakeprobe.h"
#include "httptestserver.h"
#include "modalanswer.h"
#include "recordednotifications.h"
#include "settings/inifile.h"
#include "settings/storedtext.h"
#include "trafficpages.h"
#include "window/mainwindow.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestSupport;

namespace {

const QString AppId = QStringLiteral("example.korvex.Pegelwart");
const QString Service = QStringLiteral("org.freedesktop.Notifications");
// The connection name under which initTestCase connects to the private bus; every
// QDBusConnection(BusName) below reuses that connection.
const QString BusName = QStringLiteral("pegelwart-test-session");

// A session bus of the test's own that starts no service on demand, so that a test without a
// notification service has none, whatever is installed on the machine.
const char* const BusConfig = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig>\n"
                              "  <type>session</type>\n"
                              "  <listen>unix:dir=%1</listen>\n"
                              "  <auth>EXTERNAL</auth>\n"
                              "  <policy context=\"default\">\n"
                              "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "    <allow eavesdrop=\"true\"/>\n"
                              "    <allow own=\"*\"/>\n"
                              "  </policy>\n"
                              "</busconfig>\n";

// Keeps the platform's word that a window was restored or activated from the window: on the screen
// without the user's doing, as where the window cannot hide to a tray, the automatic check goes on.
class UntouchedWindow : public QObject
{
public:
    // Returns true, and so keeps the event from the window, only for spontaneous window-state and
    // activation changes; every other event passes through unchanged.
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->spontaneous() &&
               (event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange);
    }
};

} // namespace

// Desktop notifications against python3-dbusmock's notification service on a private session bus:
// what the service receives, and what its signals do, for the notifier alone and for the window's
// automatic check.
class TestNotifications : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void messageBecomesSummaryAndBody_data();
    void messageBecomesSummaryAndBody();
    void withoutServiceNothingHappens();
    void notificationReachesTheService();
    void onlyItsOwnDefaultActionAsksForTheWindow();
    void automaticCheckNotifiesWhenNobodySeesTheWindow_data();
    void automaticCheckNotifiesWhenNobodySeesTheWindow();
    void clickOnTheNotificationShowsTheWindow();

private:
    // Starts the notification mock once and waits until it owns its name; false when the process
    // does not start or the name does not appear in time.
    bool startService();
    void stopService();
    // The Notify calls the mock has recorded since the last ClearCalls in cleanup.
    QList<NotifyCall> notifyCalls();
    // Makes the mock emit a notification signal as if the service had sent it.
    bool emitSignal(const QString& name, const QString& signature, const QVariantList& arguments);
    // Builds a main window in autostart mode whose stored account points at the test server
    // serving the given page.
    std::unique_ptr<MainWindow> automaticCheckWindow(const QByteArray& page);

    // Holds the bus configuration and socket for the whole test case.
    QTemporaryDir m_busFolder;
    QProcess m_bus;
    QProcess m_service;
    QString m_address;
    // Replaced in init, so each test writes its INI file into an empty folder.
    std::unique_ptr<QTemporaryDir> m_programFolder;
    std::unique_ptr<HttpTestServer> m_server;
    // Reset in init, so a row that changes it, such as clearing the name, does not affect later
    // tests.
    FakeProbe m_probe;
};

void TestNotifications::initTestCase()
{
    // The configuration is written first because the daemon reads it at start-up through
    // --config-file.
    const QString config = m_busFolder.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QString::fromLatin1(BusConfig).arg(m_busFolder.path()).toUtf8());
    file.close();
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                QStringLiteral("--print-address=1")});
    QVERIFY(m_bus.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    m_address = QString::fromUtf8(m_bus.readLine().trimmed());
    // The test connection stays open until cleanupTestCase disconnects it, so all later lookups by
    // BusName find it.
    QVERIFY(QDBusConnection::connectToBus(m_address, BusName).isConnected());
    m_server = std::make_unique<HttpTestServer>();
}

void TestNotifications::cleanupTestCase()
{
    // The service, the HTTP server and the test's connection go before the daemon they depend on.
    stopService();
    m_server.reset();
    QDBusConnection::disconnectFromBus(BusName);
    m_bus.terminate();
    m_bus.waitForFinished(5000);
}

void TestNotifications::init()
{
    m_programFolder = std::make_unique<QTemporaryDir>();
    m_probe = FakeProbe();
    // Clears the settings the window stores, so nothing written by an earlier test is read back.
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
}

void TestNotifications::cleanup()
{
    cancelPendingAnswers();
    // Each test starts with a service that has received nothing.
    notificationMock(QDBusConnection(BusName)).call(QStringLiteral("ClearCalls"));
}

bool TestNotifications::startService()
{
    // A service still running from an earlier test is reused as it is; cleanup has already cleared
    // its record.
    if (m_service.state() != QProcess::NotRunning) {
        return true;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // dbusmock without --system registers on the session bus, so its session address must be the
    // private daemon.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    m_service.setProcessEnvironment(environment);
    m_service.setProcessChannelMode(QProcess::ForwardedChannels);
    m_service.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                     QStringLiteral("notification_daemon")});
    if (!m_service.waitForStarted(10000)) {
        return false;
    }
    QDBusConnectionInterface* bus = QDBusConnection(BusName).interface();
    // Polls every 50 ms for at most twenty seconds; qWait keeps the event loop turning meanwhile.
    QDeadlineTimer deadline(20000);
    while (!bus->isServiceRegistered(Service) && !deadline.hasExpired()) {
        QTest::qWait(50);
    }
    // A final check, so that a timeout returns false rather than true.
    return bus->isServiceRegistered(Service);
}

void TestNotifications::stopService()
{
    // Does nothing when no service is running; otherwise waits at most five seconds for it to end.
    if (m_service.state() != QProcess::NotRunning) {
        m_service.terminate();
        m_service.waitForFinished(5000);
    }
}

QList<NotifyCall> TestNotifications::notifyCalls()
{
    return recordedNotifications(QDBusConnection(BusName));
}

bool TestNotifications::emitSignal(const QString& name, const QString& signature, const QVariantList& arguments)
{
    QDBusInterface mock = notificationMock(QDBusConnection(BusName));
    // True only when the mock replied normally; an error reply or no reply counts as failure.
    return mock.call(QStringLiteral("EmitSignal"), Service, name, signature, arguments).type() ==
           QDBusMessage::ReplyMessage;
}

void TestNotifications::messageBecomesSummaryAndBody_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    // The first paragraph, up to the blank line, becomes the summary; the remaining paragraphs
    // become the body with their blank line kept.
    QTest::newRow("limit warning") << QStringLiteral("Warnung:\n\nDas Traffic-Limit liegt bei 1000 MB.\n\nZurzeit "
                                                     "sind bereits 950 MB aufgelaufen!")
                                   << QStringLiteral("Warnung")
                                   << QStringLiteral("Das Traffic-Limit liegt bei 1000 MB.\n\nZurzeit sind bereits "
                                                     "950 MB aufgelaufen!");
    // Each carriage return counts as a line break: "\r\r" separates paragraphs and a single "\r"
    // becomes "\n" in the body.
    QTest::newRow("carriage returns") << QStringLiteral("Kopf\r\rErster Absatz\rZeile zwei\r\rZweiter")
                                      << QStringLiteral("Kopf")
                                      << QStringLiteral("Erster Absatz\nZeile zwei\n\nZweiter");
    // The lines of the first paragraph are joined with a blank, and a line holding only a blank
    // still ends the paragraph.
    QTest::newRow("headline over two lines")
        << QStringLiteral("Eins\nzwei\n \nRest") << QStringLiteral("Eins zwei") << QStringLiteral("Rest");
    // A single paragraph becomes the summary, and the body stays empty.
    QTest::newRow("one paragraph") << QStringLiteral("Nur dies.") << QStringLiteral("Nur dies.") << QString();
}

void TestNotifications::messageBecomesSummaryAndBody()
{
    QFETCH(QString, text);
    const DesktopNotification notification = notificationForMessage(text, NotificationUrgency::Critical);
    QTEST(notification.summary, "summary");
    QTEST(notification.body, "body");
    // The urgency is passed through unchanged.
    QCOMPARE(notification.urgency, NotificationUrgency::Critical);
}

void TestNotifications::withoutServiceNothingHappens()
{
    stopService();
    // Confirms that no service is on the bus, because an earlier test may have started one.
    QVERIFY(!QDBusConnection(BusName).interface()->isServiceRegistered(Service));
    FreedesktopNotifier notifier(QStringLiteral("Pegelwart"), AppId, QDBusConnection(BusName));
    QElapsedTimer took;
    took.start();
    notifier.notify({QStringLiteral("Warnung"), QStringLiteral("Text"), NotificationUrgency::Critical});
    // With no service present, notify must return without waiting for a reply, well within a
    // second.
    QVERIFY(took.elapsed() < 1000); // nothing waits for an answer
    QTest::qWait(300);
    // Without a reply no id arrives, so nothing is recorded as open.
    QVERIFY(notifier.openNotifications().isEmpty());

    // Nor without a session bus at all.
    FreedesktopNotifier busless(QStringLiteral("Pegelwart"), AppId, QDBusConnection(QStringLiteral("no-such-bus")));
    busless.notify({QStringLiteral("Warnung"), QStringLiteral("Text"), NotificationUrgency::Critical});
    QVERIFY(busless.openNotifications().isEmpty());

    // The window with its check goes on as ever: the refusal box is there.
    auto form = automaticCheckWindow("keine Statistik");
    // The notifier can find no service here, so the window must show its refusal box and return to
    // Idle as it would without a notifier.
    form->setDesktopNotifier(
        std::make_unique<FreedesktopNotifier>(QStringLiteral("Pegelwart"), AppId, QDBusConnection(BusName)));
    SeenDialog refusal;
    answerMessageBox(QMessageBox::Ok, &refusal);
    form->load();
    QTRY_VERIFY(refusal.seen);
    QTRY_COMPARE(form->check().stage(), CheckStage::Idle);
}

void TestNotifications::notificationReachesTheService()
{
    QVERIFY(startService());
    FreedesktopNotifier notifier(QStringLiteral("Pegelwart"), AppId, QDBusConnection(BusName));
    notifier.notify(
        {QStringLiteral("Warnung"), QStringLiteral("Über 90 % <b>&</b> mehr"), NotificationUrgency::Critical});
    QTRY_COMPARE(notifyCalls().size(), 1);
    const NotifyCall call = notifyCalls().constFirst();
    QCOMPARE(call.appName, QStringLiteral("Pegelwart"));
    // A replaces id of 0 asks for a new notification rather than replacing an existing one.
    QCOMPARE(call.replacesId, 0u);
    QCOMPARE(call.appIcon, AppId);
    QCOMPARE(call.summary, QStringLiteral("Warnung"));
    // The service may read the body as markup: the text arrives as text.
    QCOMPARE(call.body, QStringLiteral("Über 90 % &lt;b&gt;&amp;&lt;/b&gt; mehr"));
    // The action list pairs the key "default" with its label.
    QCOMPARE(call.actions, (QStringList{"default", "Einblenden"}));
    // The urgency hint has to be sent as a byte; 2 is the critical level of the notification
    // specification.
    QCOMPARE(call.hints.value("urgency").metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(call.hints.value("urgency").toInt(), 2);
    QCOMPARE(call.hints.value("desktop-entry").toString(), AppId);
    // A timeout of -1 leaves the expiry to the server.
    QCOMPARE(call.timeout, -1);
    // The id from the service's reply is recorded as open, but only after the reply arrives.
    QTRY_COMPARE(notifier.openNotifications().size(), 1);
}

void TestNotifications::onlyItsOwnDefaultActionAsksForTheWindow()
{
    QVERIFY(startService());
    FreedesktopNotifier notifier(QStringLiteral("Pegelwart"), AppId, QDBusConnection(BusName));
    QSignalSpy requested(&notifier, &DesktopNotifier::windowRequested);
    notifier.notify({QStringLiteral("Warnung"), QStringLiteral("Text"), NotificationUrgency::Critical});
    QTRY_COMPARE(notifier.openNotifications().size(), 1);
    // The id the service assigned to this notification, which the signals below refer to.
    const uint id = notifier.openNotifications().constFirst();

    // Another program's notification, and another action of this one, are none of its business.
    QVERIFY(emitSignal("ActionInvoked", "us", {id + 100, QStringLiteral("default")}));
    QVERIFY(emitSignal("ActionInvoked", "us", {id, QStringLiteral("weitere")}));
    // The click, with the token the service made for it.
    QVERIFY(emitSignal("ActivationToken", "us", {id, QStringLiteral("sway-token-0815")}));
    QVERIFY(emitSignal("ActionInvoked", "us", {id, QStringLiteral("default")}));
    QTRY_COMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).toByteArray(), QByteArray("sway-token-0815"));
    // A token that is no token is not passed on.
    QVERIFY(emitSignal("ActivationToken", "us", {id, QStringLiteral("zwei\nZeilen")}));
    QVERIFY(emitSignal("ActionInvoked", "us", {id, QStringLiteral("default")}));
    QTRY_COMPARE(requested.count(), 2);
    QCOMPARE(requested.at(1).at(0).toByteArray(), QByteArray());

    // Closed, it is forgotten: a late click on the same id does nothing.
    QVERIFY(emitSignal("NotificationClosed", "uu", {id, 2u}));
    QTRY_VERIFY(notifier.openNotifications().isEmpty());
    QVERIFY(emitSignal("ActionInvoked", "us", {id, QStringLiteral("default")}));
    // A grace period, so that a wrongly emitted request would have time to arrive before the count
    // is checked.
    QTest::qWait(200);
    QCOMPARE(requested.count(), 2);
}

// The main window started with the session, its account fields pointing at server's page, and the
// machine online; loaded by the test.
std::unique_ptr<MainWindow> TestNotifications::automaticCheckWindow(const QByteArray& page)
{
    // Serves the given page at the path the window fetches.
    m_server->setRoute("/logs/traffic.html", HttpTestServer::page(page));
    const QString ini = m_programFolder->filePath(QStringLiteral("Pegelwart.INI"));
    SystemStoredTextRandom random;
    IniStore store;
    // Four values, each encoded with StoredText and written under keys 0 to 3 of section "common";
    // the first one points the window at the test server's port.
    const QString values[] = {QStringLiteral("127.0.0.1:%1").arg(m_server->port()), QStringLiteral("1000"),
                              QStringLiteral("web4711"), QStringLiteral("geheim")};
    for (int i = 0; i < 4; ++i) {
        store.writeIniValue(QStringLiteral("common"), QString::number(i),
                            *StoredText::encodeStoredText(values[i], random), ini);
    }
    // Autostart mode with the fake probe: the automatic check starts when the window loads.
    return std::make_unique<MainWindow>(StartMode::Autostart, m_probe, ini);
}

void TestNotifications::automaticCheckNotifiesWhenNobodySeesTheWindow_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("window"); // how the window is when the check finishes
    QTest::addColumn<bool>("automatic");
    // Warnings are expected at urgency 2, the refusal at 1, and -1 marks rows where no
    // notification may be sent.
    QTest::addColumn<int>("urgency"); // -1: no notification
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    const QByteArray above = trafficPage({{"Dezember 2026", "950 MB"}, {"November 2026", "10 MB"}});
    const QString warning = QStringLiteral("Das Traffic-Limit für diese Website liegt bei 1000 MB.\n\nZurzeit sind "
                                           "bereits 950 MB aufgelaufen!");
    QTest::newRow("warning, hidden") << above << "hidden" << true << 2 << "Warnung" << warning;
    QTest::newRow("warning, minimised") << above << "minimised" << true << 2 << "Warnung" << warning;
    QTest::newRow("refusal, hidden")
        << QByteArray("<html>Wartungsarbeiten</html>") << "hidden" << true << 1
        << "Bei den erhaltenen Daten handelt es sich offenbar nicht um Ihre Web-Statistik."
        << "Bitte überprüfen Sie Domain-Namen, Login, Passwort und ggf. auch Ihre Verbindung.";
    // A window the user can see gets no notification, and neither does a check started by hand.
    QTest::newRow("warning, window open") << above << "shown" << true << -1 << ""
                                          << "";
    QTest::newRow("warning of a check by hand, hidden") << above << "hidden" << false << -1 << ""
                                                        << "";
}

void TestNotifications::automaticCheckNotifiesWhenNobodySeesTheWindow()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, window);
    QFETCH(bool, automatic);
    QFETCH(int, urgency);
    QVERIFY(startService());
    if (!automatic) {
        m_probe.name.clear(); // offline: only the check by hand runs
    }
    // Declared before the window so that it is destroyed after it, since the window uses it as an
    // event filter.
    UntouchedWindow untouched;
    auto form = automaticCheckWindow(page);
    form->setDesktopNotifier(
        std::make_unique<FreedesktopNotifier>(QStringLiteral("Pegelwart"), AppId, QDBusConnection(BusName)));
    SeenDialog box;
    // Accepts the next message box with OK and records that it appeared.
    answerMessageBox(QMessageBox::Ok, &box);
    form->load();
    // The window state is set only after load, while the check runs.
    if (window == QLatin1String("hidden")) {
        form->hide();
    } else if (window == QLatin1String("minimised")) {
        form->showMinimized();
    } else {
        // On the screen without the user's doing, as where the window cannot hide to a tray.
        form->installEventFilter(&untouched);
        form->showNormal();
    }
    if (!automatic) {
        // The check started by hand must actually begin; otherwise the box below would never
        // appear.
        QVERIFY(form->check().startTrafficRequest());
    }
    // The box marks the point where the check is finished and any notification has been decided.
    QTRY_VERIFY_WITH_TIMEOUT(box.seen, 15000);
    if (urgency < 0) {
        // Waits a little, so that a notification sent late would still be counted.
        QTest::qWait(300);
        QCOMPARE(notifyCalls().size(), 0);
        return;
    }
    QTRY_COMPARE(notifyCalls().size(), 1);
    const NotifyCall call = notifyCalls().constFirst();
    QCOMPARE(call.appName, QStringLiteral("Pegelwart"));
    QCOMPARE(call.appIcon, AppId);
    QTEST(call.summary, "summary");
    // The refusal's body goes on with the cause.
    QFETCH(QString, body);
    // Only the start is compared, because the refusal's body continues with the cause.
    QVERIFY2(call.body.startsWith(body), qPrintable(call.body));
    QCOMPARE(call.hints.value("urgency").toInt(), urgency);
    QCOMPARE(call.hints.value("desktop-entry").toString(), AppId);
}

void TestNotifications::clickOnTheNotificationShowsTheWindow()
{
    QVERIFY(startService());
    // A refusal leaves the window where it was, hidden; its box stands alone.
    auto form = automaticCheckWindow("<html>Wartungsarbeiten</html>");
    auto notifier = std::make_unique<FreedesktopNotifier>(QStringLiteral("Pegelwart"), AppId, QDBusConnection(BusName));
    // A reference kept before ownership moves to the window; it stays valid as long as the window
    // exists.
    const FreedesktopNotifier& service = *notifier;
    form->setDesktopNotifier(std::move(notifier));
    SeenDialog box;
    // The box stays open while the user turns to the notification.
    onNextModal([](QDialog*) {}, &box);
    form->load();
    form->hide();
    QTRY_VERIFY_WITH_TIMEOUT(box.seen, 15000);
    QTRY_COMPARE(notifyCalls().size(), 1);
    QTRY_COMPARE(service.openNotifications().size(), 1);
    // The refusal did not bring the window back; only the click below should do that.
    QVERIFY(!form->isVisible());
    // Clicks the default action of the one open notification, as the service would report it.
    QVERIFY(emitSignal("ActionInvoked", "us", {service.openNotifications().constFirst(), QStringLiteral("default")}));
    QTRY_VERIFY(form->isVisible());
    QVERIFY(!form->isMinimized());
    // As a click on the tray icon: the user has taken the window over.
    QCOMPARE(form->check().autoCheck(), AutoCheck::Off);
    // Closes the box that is still open, so the test can end.
    if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        open->accept();
    }
}

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
