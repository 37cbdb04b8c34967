#include "nginxserver.h"
#include "system/inifile.h"
#include "system/storedtext.h"
#include "trafficpages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

// The automatic check as a user has it at logon: the real program started with "/AUTOSTART" under
// Xvfb with a tray host, a real nginx serving the page on 127.0.0.1, and NetworkManager (the
// python3-dbusmock stand-in on a private bus) going online while the program waits.
class TestAutoCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void checksOnceOnlineAndStopsItself();

private:
    bool networkSwitch(const QStringList& arguments);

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

void TestAutoCheck::checksOnceOnlineAndStopsItself()
{
    NginxServer nginx(QStringLiteral("web4711"), QStringLiteral("geheim"));
    QVERIFY(nginx.putFile(QStringLiteral("logs/traffic.html"), TestSupport::samplePage()));
    QVERIFY2(nginx.start(), qPrintable(nginx.errorString()));

    // The program in a folder of its own, its account fields beside it, "Autosto&p" ticked.
    const QString program = m_programFolder.filePath(QStringLiteral("pegelwart"));
    QVERIFY(QFile::copy(QStringLiteral(PW_PROGRAM), program));
    SystemStoredTextRandom random;
    IniStore ini;
    const QString fields[] = {QStringLiteral("127.0.0.1:%1").arg(nginx.port()), QStringLiteral("1000"),
                              QStringLiteral("web4711"), QStringLiteral("geheim")};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(ini.WriteIniValue(QStringLiteral("common"), QString::number(i),
                                  *StoredText::EncodeStoredText(fields[i], random),
                                  m_programFolder.filePath(QStringLiteral("Pegelwart.INI"))));
    }
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart"))
        .setValue(QStringLiteral("AutoUnload"), QStringLiteral("1"));

    QProcess pegelwart;
    pegelwart.setProcessEnvironment(m_environment);
    pegelwart.setProcessChannelMode(QProcess::ForwardedChannels);
    pegelwart.start(program, {QStringLiteral("/AUTOSTART")});
    QVERIFY(pegelwart.waitForStarted(10000));
    // Offline it waits, hidden in the tray.
    QVERIFY(!pegelwart.waitForFinished(3000));
    QVERIFY(networkSwitch({QStringLiteral("online"), QStringLiteral("802-11-wireless"), QStringLiteral("Heimnetz")}));
    QVERIFY(pegelwart.waitForFinished(30000));
    QCOMPARE(pegelwart.exitStatus(), QProcess::NormalExit);
    QCOMPARE(pegelwart.exitCode(), 0);
    // Ended by Autostop's unload, which stores the placement, not by a fault.
    QVERIFY(QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart"))
                .value(QStringLiteral("_Width"))
                .toDouble() > 0);
}

QTEST_GUILESS_MAIN(TestAutoCheck)
#include "tst_autocheck.moc"
