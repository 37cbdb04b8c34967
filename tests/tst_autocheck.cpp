// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "nginxserver.h"
#include "programcopy.h"
#include "settings/inifile.h"
#include "settings/storedtext.h"
#include "trafficpages.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace TestSupport;

// The automatic check as a user has it at logon: the real program started with "/AUTOSTART" under
// Xvfb with a window manager and a tray host, a real nginx serving the page on 127.0.0.1, and
// NetworkManager (the python3-dbusmock stand-in on a private bus) going online while the program
// waits. The program's message boxes are found and answered as a user would, with xdotool.
class TestAutoCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void checksOnceOnlineAndStopsItself();
    void warnsAboveTheLimitBeforeStopping();
    void retriesARefusedPageOnlyOnceItsBoxIsClosed_data();
    void retriesARefusedPageOnlyOnceItsBoxIsClosed();

private:
    bool networkSwitch(const QStringList& arguments);
    bool goOnline();
    bool startProgram(QProcess& pegelwart, const NginxServer& nginx);

    QProcess m_bus;
    QProcess m_networkManager;
    QProcessEnvironment m_environment;
    QTemporaryDir m_programFolder;
};

bool TestAutoCheck::networkSwitch(const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(PW_SOURCE_DIR "/tests/support/nm-switch.py")} + arguments);
    return process.waitForFinished(20000) && process.exitCode() == 0;
}

void TestAutoCheck::initTestCase()
{
    m_bus.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    QVERIFY(m_bus.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QString::fromUtf8(m_bus.readLine().trimmed()));
    m_networkManager.setProcessEnvironment(m_environment);
    m_networkManager.start(QStringLiteral("/usr/bin/python3"),
                           {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--system"),
                            QStringLiteral("--template"), QStringLiteral("networkmanager")});
    QVERIFY(m_networkManager.waitForStarted(10000));
    // Offline until the test says otherwise; the switch also waits for the stand-in to answer.
    QTRY_VERIFY_WITH_TIMEOUT(networkSwitch({QStringLiteral("offline")}), 20000);
}

void TestAutoCheck::cleanupTestCase()
{
    for (QProcess* process : {&m_networkManager, &m_bus}) {
        process->terminate();
        process->waitForFinished(5000);
    }
}

void TestAutoCheck::init()
{
    QVERIFY(networkSwitch({QStringLiteral("offline")}));
}

bool TestAutoCheck::goOnline()
{
    return networkSwitch({QStringLiteral("online"), QStringLiteral("802-11-wireless"), QStringLiteral("Heimnetz")});
}

// The program from a folder of its own with its account fields beside it (domain nginx, limit
// 1000 MB, login web4711, password geheim) and "Autosto&p" ticked, started as the session does.
bool TestAutoCheck::startProgram(QProcess& pegelwart, const NginxServer& nginx)
{
    const QString program = copyProgramInto(m_programFolder.path());
    if (program.isEmpty()) {
        return false;
    }
    SystemStoredTextRandom random;
    IniStore ini;
    const QString fields[] = {QStringLiteral("127.0.0.1:%1").arg(nginx.port()), QStringLiteral("1000"),
                              QStringLiteral("web4711"), QStringLiteral("geheim")};
    for (int i = 0; i < 4; ++i) {
        if (!ini.writeIniValue(QStringLiteral("common"), QString::number(i),
                               *StoredText::encodeStoredText(fields[i], random),
                               m_programFolder.filePath(QStringLiteral("Pegelwart.INI")))) {
            return false;
        }
    }
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart"))
        .setValue(QStringLiteral("AutoUnload"), QStringLiteral("1"));
    pegelwart.setProcessEnvironment(m_environment);
    pegelwart.setProcessChannelMode(QProcess::ForwardedChannels);
    pegelwart.start(program, {QStringLiteral("/AUTOSTART")});
    return pegelwart.waitForStarted(10000);
}

namespace {

// An X tool's output, or nothing when it fails or hangs.
std::optional<QString> runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The program's visible message boxes: its windows titled "Pegelwart" that are dialogs, apart from
// the main window of the same title.
QStringList openBoxes(const QProcess& pegelwart)
{
    const auto windows = runTool(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--pid"), QString::number(pegelwart.processId()),
                                  QStringLiteral("--name"), QStringLiteral("^Pegelwart$")});
    QStringList boxes;
    for (const QString& window : windows.value_or(QString()).split(u'\n', Qt::SkipEmptyParts)) {
        const auto type =
            runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_WINDOW_TYPE")});
        if (type && type->contains(QLatin1String("_NET_WM_WINDOW_TYPE_DIALOG"))) {
            boxes.append(window);
        }
    }
    return boxes;
}

// Brings the box to the front as a click on it would and presses Return on its "OK".
bool confirmBox(const QString& box)
{
    if (!runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), box})) {
        return false;
    }
    const bool active = QTest::qWaitFor(
        [&] { return runTool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}) == box; }, 10000);
    return active && runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

// Waits for the program's first box; false when it ends or stays without one.
bool showsOneBox(QProcess& pegelwart)
{
    const bool settled = QTest::qWaitFor(
        [&] { return pegelwart.state() != QProcess::Running || !openBoxes(pegelwart).isEmpty(); }, 30000);
    return settled && pegelwart.state() == QProcess::Running && openBoxes(pegelwart).size() == 1;
}

// Keeps watching for the time given: the program runs on and shows exactly one box all along.
bool keepsOneBoxOpen(QProcess& pegelwart, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (pegelwart.state() != QProcess::Running || openBoxes(pegelwart).size() != 1) {
            return false;
        }
        QTest::qWait(500);
    }
    return true;
}

} // namespace

void TestAutoCheck::checksOnceOnlineAndStopsItself()
{
    NginxServer nginx(QStringLiteral("web4711"), QStringLiteral("geheim"));
    QVERIFY(nginx.putFile(QStringLiteral("logs/traffic.html"), samplePage()));
    QVERIFY2(nginx.start(), qPrintable(nginx.errorString()));

    QProcess pegelwart;
    QVERIFY(startProgram(pegelwart, nginx));
    // Offline it waits, hidden in the tray.
    QVERIFY(!pegelwart.waitForFinished(3000));
    QCOMPARE(nginx.requestCount(), 0);
    QVERIFY(goOnline());
    QVERIFY(pegelwart.waitForFinished(30000));
    QCOMPARE(pegelwart.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pegelwart.exitCode(), 0);
    // Ended by Autostop's unload, which stores the placement, not by a fault.
    QVERIFY(QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart"))
                .value(QStringLiteral("_Width"))
                .toDouble() > 0);
}

void TestAutoCheck::warnsAboveTheLimitBeforeStopping()
{
    NginxServer nginx(QStringLiteral("web4711"), QStringLiteral("geheim"));
    // 950 MB of the 1000 MB limit this month.
    QVERIFY(nginx.putFile(QStringLiteral("logs/traffic.html"),
                          trafficPage({{"Dezember 2026", "950,00 MB"}, {"November 2026", "400,00 MB"}})));
    QVERIFY2(nginx.start(), qPrintable(nginx.errorString()));
    QVERIFY(goOnline());

    QProcess pegelwart;
    QVERIFY(startProgram(pegelwart, nginx));
    QVERIFY(showsOneBox(pegelwart));
    // Autostop waits for the warning to be read.
    QVERIFY(keepsOneBoxOpen(pegelwart, 3000));
    QVERIFY(confirmBox(openBoxes(pegelwart).value(0)));
    QVERIFY(pegelwart.waitForFinished(20000));
    QCOMPARE(pegelwart.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pegelwart.exitCode(), 0);
}

void TestAutoCheck::retriesARefusedPageOnlyOnceItsBoxIsClosed_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("page");
    QTest::newRow("login refused") << QStringLiteral("anders") << samplePage();
    QTest::newRow("no statistics page") << QStringLiteral("geheim")
                                        << QByteArray("<HTML><BODY>Wartungsarbeiten</BODY></HTML>\r\n");
}

void TestAutoCheck::retriesARefusedPageOnlyOnceItsBoxIsClosed()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, page);
    NginxServer nginx(QStringLiteral("web4711"), password);
    QVERIFY(nginx.putFile(QStringLiteral("logs/traffic.html"), page));
    QVERIFY2(nginx.start(), qPrintable(nginx.errorString()));
    QVERIFY(goOnline());

    QProcess pegelwart;
    QVERIFY(startProgram(pegelwart, nginx));
    QVERIFY(showsOneBox(pegelwart));
    const int refusedRequests = nginx.requestCount();
    QVERIFY(refusedRequests > 0);
    // Nobody at the machine: well past the 30 ticks (15 s) after which an automatic check is tried
    // again, no second request goes out and no second box opens over the first.
    QVERIFY(keepsOneBoxOpen(pegelwart, 20000));
    QCOMPARE(nginx.requestCount(), refusedRequests);

    // Meanwhile the account or the site is put right; once the box is closed the check runs again.
    QVERIFY(nginx.setPassword(QStringLiteral("geheim")));
    QVERIFY(nginx.putFile(QStringLiteral("logs/traffic.html"), samplePage()));
    QVERIFY(confirmBox(openBoxes(pegelwart).value(0)));
    QVERIFY(pegelwart.waitForFinished(20000));
    QCOMPARE(pegelwart.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pegelwart.exitCode(), 0);
    QVERIFY(nginx.requestCount() > refusedRequests);
}

QTEST_GUILESS_MAIN(TestAutoCheck)
#include "tst_autocheck.moc"
