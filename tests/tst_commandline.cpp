// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"
#include "httptestserver.h"
#include "programcopy.h"
#include "settings/inifile.h"
#include "settings/storedtext.h"
#include "trafficpages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

// The sample page on the test server answers only to this user and password, which writeIni stores
// as the account's login.
const QString User = QStringLiteral("web123");
const QString Password = QStringLiteral("Ge@heim-99");

// What a program run printed and how it ended.
struct Run
{
    int exitCode = -1; ///< -1: it did not end in time; -2: it crashed
    QByteArray output;
    QByteArray errors;
};

// Runs program without any display, as a monitoring engine does; extra adds to the environment.
// Waits with the event loop running, so that a server of the test answers meanwhile.
Run runWithoutDisplay(const QString& program, const QStringList& arguments,
                      const QList<QPair<QString, QString>>& extra = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Display variables are removed so that the child cannot reach a window system, and
    // PEGELWART_PASSWORD so that a value set for the test run does not reach the child.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PEGELWART_PASSWORD"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // Extra pairs are inserted after the removals, so they may also set one of the removed names.
    for (const auto& [name, value] : extra) {
        environment.insert(name, value);
    }
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    Run run;
    // qWaitFor keeps the event loop turning, so the test server in this process can answer the
    // child; after 30 seconds the child is killed.
    if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 30000)) {
        process.kill();
        process.waitForFinished();
        // run still holds -1 and no output when the child had to be killed.
        return run;
    }
    // A crash is reported as -2 instead of the exit code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

// Writes the account fields (domain, limit, login, password) into an INI file at path, masked as
// the window writes them.
bool writeIni(const QString& path, const QString& domain, const QString& limit, const QString& password)
{
    // The fields go under keys 0 to 3 of the common section, in the order domain, limit, login,
    // password, each encoded by StoredText with a random source.
    SystemStoredTextRandom random;
    IniStore ini;
    const QString values[] = {domain, limit, User, password};
    for (int i = 0; i < 4; ++i) {
        // The first failed write ends the loop and returns false, leaving the fields before it
        // written.
        if (!ini.writeIniValue(QStringLiteral("common"), QString::number(i),
                               *StoredText::encodeStoredText(values[i], random), path)) {
            return false;
        }
    }
    return true;
}

} // namespace

// What the program's command line asks for: the automatic check, help and version, and nothing
// for anything else; and the real programs, pegelwart and check_pegelwart, run as they are built.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void startMode_data();
    void startMode();
    void helpAndVersion();
    void realProgramAnswersWithoutADisplay_data();
    void realProgramAnswersWithoutADisplay();
    void bothProgramsCheckAlike_data();
    void bothProgramsCheckAlike();
    void checkPluginLoadsNoWindowLibrary();
    void loneCopyChecksAndStartsItsWindow();

private:
    // One server serves every test; its port goes into the domain field of each INI file written.
    HttpTestServer m_server;
};

void TestCommandLine::initTestCase()
{
    // The version texts expected below match this name and version.
    QCoreApplication::setApplicationName(QStringLiteral("Pegelwart"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.1"));
    // The traffic page is served at this path to requests that log in with User and Password.
    m_server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage(), User.toUtf8(), Password.toUtf8()));
}

void TestCommandLine::startMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("autostart");
    QTest::newRow("switch") << QStringList{"/AUTOSTART"} << true;
    QTest::newRow("lower case") << QStringList{"/autostart"} << true;
    // The switch is matched regardless of case and of blanks around it.
    QTest::newRow("blanks around") << QStringList{"  /AutoStart "} << true;
    // Any further word, or any other argument, leaves the normal start.
    QTest::newRow("further word") << QStringList{"/AUTOSTART", "x"} << false;
    QTest::newRow("other switch") << QStringList{"/START"} << false;
    QTest::newRow("unknown option") << QStringList{"--gibt-es-nicht"} << false;
    QTest::newRow("none") << QStringList{} << false;
}

void TestCommandLine::startMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, autostart);
    // The program name is prepended as the first element, as in a real argument list.
    const CommandLine line = parseCommandLine(QStringList{"pegelwart"} + arguments);
    // None of these arguments asks for help or the version, so each is a plain run.
    QCOMPARE(line.request, CommandLine::Request::Run);
    QCOMPARE(line.mode == StartMode::Autostart, autostart);
}

void TestCommandLine::helpAndVersion()
{
    const CommandLine version = parseCommandLine({"pegelwart", "--version"});
    QCOMPARE(version.request, CommandLine::Request::ShowVersion);
    QCOMPARE(version.text, QStringLiteral("Pegelwart 1.1.1\n"));
    // The long and the short option must give the same help.
    for (const char* option : {"--help", "-h"}) {
        const CommandLine help = parseCommandLine({"pegelwart", QString::fromLatin1(option)});
        QCOMPARE(help.request, CommandLine::Request::ShowHelp);
        QVERIFY(help.text.startsWith(QStringLiteral("Aufruf: pegelwart [/AUTOSTART]\n")));
        // The switch and each option must be named in the help text.
        for (const char* named : {"/AUTOSTART", "--check", "--check --help", "--help", "--version"}) {
            QVERIFY2(help.text.contains(QString::fromLatin1(named)), named);
        }
        // German throughout: none of the parser's English headings.
        for (const char* english : {"Usage", "Options", "Arguments", "Displays"}) {
            QVERIFY2(!help.text.contains(QString::fromLatin1(english)), english);
        }
    }
}

void TestCommandLine::realProgramAnswersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("start");
    QTest::newRow("help") << QStringList{"--help"} << QStringLiteral("Aufruf: pegelwart");
    QTest::newRow("version") << QStringList{"--version"} << QStringLiteral("Pegelwart 1.1.1\n");
    // An empty start only requires some output, since every string starts with an empty one.
    QTest::newRow("check's help") << QStringList{"--check", "--help"} << QString();
    QTest::newRow("check's version") << QStringList{"--check", "--version"}
                                     << QStringLiteral("Pegelwart 1.1.1 (--check)\n");
}

void TestCommandLine::realProgramAnswersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, start);
    // The built program runs as a separate process without a display and must end with exit code
    // 0.
    const Run run = runWithoutDisplay(QStringLiteral(PW_PROGRAM), arguments);
    QCOMPARE(run.exitCode, 0);
    const QString out = QString::fromUtf8(run.output);
    QVERIFY2(!out.isEmpty() && out.startsWith(start), qPrintable(out));
}

void TestCommandLine::bothProgramsCheckAlike_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("limit"); // in the INI; none: no INI file
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("start");
    // Exit codes follow the monitoring-plugin convention: 0 for OK, 2 for critical, 3 for unknown.
    QTest::newRow("help") << QStringList{"--help"} << QString() << QString() << 0
                          << QStringLiteral("Pegelwart 1.1.1 – Prüfung");
    QTest::newRow("version") << QStringList{"-V"} << QString() << QString() << 0
                             << QStringLiteral("Pegelwart 1.1.1 (--check)\n");
    QTest::newRow("bad argument") << QStringList{"--format", "xml"} << QString() << QString() << 3
                                  << QStringLiteral("TRAFFIC UNKNOWN - ");
    QTest::newRow("no INI file") << QStringList{} << QString() << QString() << 3
                                 << QStringLiteral("TRAFFIC UNKNOWN - ");
    QTest::newRow("ok") << QStringList{} << QStringLiteral("1000") << Password << 0
                        << QStringLiteral("TRAFFIC OK - 412,87 MB von 1000 MB");
    // 412.87 MB of 1000 is about 41 %, past the critical threshold of 40.
    QTest::newRow("critical") << QStringList{"-w", "30", "-c", "40"} << QStringLiteral("1000") << Password << 2
                              << QStringLiteral("TRAFFIC CRITICAL - ");
    // The server refuses the wrong password, and the failed fetch counts as critical.
    QTest::newRow("refused login") << QStringList{} << QStringLiteral("1000") << QStringLiteral("falsch") << 2
                                   << QStringLiteral("TRAFFIC CRITICAL - Abruf fehlgeschlagen");
    QTest::newRow("prometheus") << QStringList{"--format", "prometheus"} << QStringLiteral("1000") << Password << 0
                                << QStringLiteral("# HELP pegelwart_check_status ");
}

void TestCommandLine::bothProgramsCheckAlike()
{
    // The monitoring plugin takes the options of pegelwart --check and gives the same answer,
    // neither of them with a display.
    QFETCH(QStringList, arguments);
    QFETCH(QString, limit);
    QFETCH(QString, password);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("Pegelwart.INI"));
    // An empty limit means no INI file is written, so the check finds none at that path.
    if (!limit.isEmpty()) {
        QVERIFY(writeIni(ini, QStringLiteral("127.0.0.1:%1").arg(m_server.port()), limit, password));
    }
    // The --ini option goes first; pegelwart also gets --check in front of it, while the plugin
    // takes the arguments as they are.
    arguments = QStringList{"--ini", ini} + arguments;
    const Run check = runWithoutDisplay(QStringLiteral(PW_PROGRAM), QStringList{"--check"} + arguments);
    const Run plugin = runWithoutDisplay(QStringLiteral(PW_CHECK_PLUGIN), arguments);
    QTEST(check.exitCode, "exitCode");
    QFETCH(QString, start);
    QVERIFY2(QString::fromUtf8(check.output).startsWith(start), check.output.constData());
    // The plugin must match the check's exit code, standard output and standard error byte for
    // byte.
    QCOMPARE(plugin.exitCode, check.exitCode);
    QCOMPARE(plugin.output, check.output);
    QCOMPARE(plugin.errors, check.errors);
}

void TestCommandLine::checkPluginLoadsNoWindowLibrary()
{
    // The dynamic loader names every library it loads (LD_DEBUG=files), here through a whole check.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("Pegelwart.INI"));
    QVERIFY(writeIni(ini, QStringLiteral("127.0.0.1:%1").arg(m_server.port()), QStringLiteral("1000"), Password));
    // LD_DEBUG=files makes the dynamic loader write its trace to standard error, which
    // runWithoutDisplay returns as errors.
    const Run run = runWithoutDisplay(QStringLiteral(PW_CHECK_PLUGIN), {"--ini", ini},
                                      {{QStringLiteral("LD_DEBUG"), QStringLiteral("files")}});
    QVERIFY2(run.output.startsWith("TRAFFIC OK - "), run.output.constData());
    QCOMPARE(run.exitCode, 0);
    const QString loaded = QString::fromLocal8Bit(run.errors);
    // Finding the network library shows that the trace was written at all, so the absence check
    // below means something.
    QVERIFY2(loaded.contains(QStringLiteral("libQt6Network.so")), "LD_DEBUG named no network library");
    // A load of any Qt GUI, widgets, charts, OpenGL or window-system platform library fails the
    // test, naming the file.
    static const QRegularExpression windowLibrary(
        QStringLiteral("file=\\S*libQt6(Gui|Widgets|Charts|OpenGL|XcbQpa|WaylandClient)"));
    const QRegularExpressionMatch match = windowLibrary.match(loaded);
    QVERIFY2(!match.hasMatch(), qPrintable(match.captured()));
}

void TestCommandLine::loneCopyChecksAndStartsItsWindow()
{
    // A copy of the program alone, in a folder of the user's own, keeps its INI file beside itself:
    // --check reads the account there, and the window starts.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString copy = copyProgramInto(folder.path());
    QVERIFY(!copy.isEmpty());
    // The folder holds only the program before the INI is written, so anything read comes from
    // beside the copy.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("pegelwart")});
    QVERIFY(writeIni(folder.filePath(QStringLiteral("Pegelwart.INI")),
                     QStringLiteral("127.0.0.1:%1").arg(m_server.port()), QStringLiteral("1000"), Password));
    // No --ini is given: the copy must find Pegelwart.INI in its own folder.
    const Run check = runWithoutDisplay(copy, {"--check"});
    QVERIFY2(check.output.startsWith("TRAFFIC OK - 412,87 MB von 1000 MB"), check.output.constData());
    QCOMPARE(check.exitCode, 0);

    // The window's instance guard listens once the window program runs; a second start then hands
    // over to it and ends at once.
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    // The socket lies in XDG_RUNTIME_DIR, which must be under the temporary folder so that the
    // test cannot meet a socket from a real session.
    QVERIFY2(runtime.startsWith(QDir::tempPath()), "run by run-test.sh in a temporary home");
    const QString socket = runtime + QStringLiteral("/pegelwart.socket");
    // No guard may be listening yet; otherwise the new window would hand over at once.
    QVERIFY(!QFile::exists(socket));
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window start without a display, and the session bus address
    // is removed so that the program cannot reach a session bus.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    window.setProcessEnvironment(environment);
    // The window's output goes straight to the test's own output instead of being buffered.
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    window.start(copy, {});
    QVERIFY(window.waitForStarted(10000));
    // Waits until the socket appears or the window stops; the next line tells the two apart.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket) || window.state() != QProcess::Running, 20000);
    QCOMPARE(window.state(), QProcess::Running);
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(copy, {});
    // The second start hands over and ends by itself with code 0, while the first window keeps
    // running.
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(window.state(), QProcess::Running);
    // terminate asks the window to close; a normal exit with code 0 and the removed socket show an
    // orderly shutdown.
    window.terminate();
    QVERIFY(window.waitForFinished(10000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
    QVERIFY(!QFile::exists(socket));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
