// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>
#include <QWidget>

// The desktops the window's tests run on: a session bus of the run's own, a window that the window
// manager or compositor maps, and a tray host that the test can start and end itself.
class TestDesktops : public QObject
{
    Q_OBJECT
private slots:
    void sessionBusIsTheRunsOwn();
    void windowIsMapped();
    void trayHostComesAndGoes();
};

namespace {

const QString WatcherName = QStringLiteral("org.kde.StatusNotifierWatcher");

bool watcherRegistered()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(WatcherName);
}

} // namespace

void TestDesktops::sessionBusIsTheRunsOwn()
{
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    QVERIFY2(address.contains(qEnvironmentVariable("XDG_RUNTIME_DIR")), qPrintable(address));
    QVERIFY(!qEnvironmentVariableIsEmpty("PW_TEST_DESKTOP"));
    QVERIFY(!qEnvironmentVariableIsEmpty("PW_TRAY_HOST"));
}

void TestDesktops::windowIsMapped()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Pegelwart-Probe"));
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (qEnvironmentVariable("PW_TEST_DESKTOP") == QLatin1String("sway")) {
        // The compositor lists the window in its tree, tiled to the output's size.
        const auto listed = [] {
            QProcess tree;
            tree.start(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
            return tree.waitForFinished(5000) && tree.readAllStandardOutput().contains("Pegelwart-Probe");
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(), 5000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(window.width() > 0 && window.height() > 0, 5000);
}

void TestDesktops::trayHostComesAndGoes()
{
    // A host the run started stays; this test adds and ends one of its own only where none runs.
    if (watcherRegistered()) {
        QSKIP("a tray host runs already");
    }
    QProcess host;
    host.startCommand(qEnvironmentVariable("PW_TRAY_HOST"));
    QVERIFY(host.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(watcherRegistered(), 10000);
    host.terminate();
    QVERIFY(host.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!watcherRegistered(), 10000);
}

QTEST_MAIN(TestDesktops)
#include "tst_desktops.moc"
