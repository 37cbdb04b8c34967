// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// What the program's command line asks for: the automatic check, help and version, and nothing
// for anything else.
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
    void windowStartsWithoutNetworkOrChartLibraries();
    void programWithoutItsModuleSaysSo_data();
    void programWithoutItsModuleSaysSo();
};

void TestCommandLine::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Pegelwart"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1.1"));
}

void TestCommandLine::startMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("autostart");
    QTest::newRow("switch") << QStringList{"/AUTOSTART"} << true;
    QTest::newRow("lower case") << QStringList{"/autostart"} << true;
    QTest::newRow("blanks around") << QStringList{"  /AutoStart "} << true;
    QTest::newRow("further word") << QStringList{"/AUTOSTART", "x"} << false;
    QTest::newRow("other switch") << QStringList{"/START"} << false;
    QTest::newRow("unknown option") << QStringList{"--gibt-es-nicht"} << false;
    QTest::newRow("none") << QStringList{} << false;
}

void TestCommandLine::startMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, autostart);
    const CommandLine line = parseCommandLine(QStringList{"pegelwart"} + arguments);
    QCOMPARE(line.request, CommandLine::Request::Run);
    QCOMPARE(line.mode == StartMode::Autostart, autostart);
}

void TestCommandLine::helpAndVersion()
{
    const CommandLine version = parseCommandLine({"pegelwart", "--version"});
    QCOMPARE(version.request, CommandLine::Request::ShowVersion);
    QCOMPARE(version.text, QStringLiteral("Pegelwart 1.1.1\n"));
    for (const char* option : {"--help", "-h"}) {
        const CommandLine help = parseCommandLine({"pegelwart", QString::fromLatin1(option)});
        QCOMPARE(help.request, CommandLine::Request::ShowHelp);
        QVERIFY(help.text.startsWith(QStringLiteral("Aufruf: pegelwart [/AUTOSTART]\n")));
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
    QTest::newRow("check's help") << QStringList{"--check", "--help"} << QString();
    QTest::newRow("check's version") << QStringList{"--check", "--version"}
                                     << QStringLiteral("Pegelwart 1.1.1 (--check)\n");
}

void TestCommandLine::realProgramAnswersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, start);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // The dynamic loader names every library it loads: these answers are given by the program
    // itself, without the window's or the check's libraries and modules.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PW_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QVERIFY2(!out.isEmpty() && out.startsWith(start), qPrintable(out));
    const QString loaded = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(loaded.contains(QStringLiteral("libQt6Core.so")), "LD_DEBUG gave no list of libraries");
    static const QRegularExpression windowLibrary(
        QStringLiteral("file=\\S*(libQt6(Gui|Widgets|Charts|Network)|pegelwart-)"));
    const QRegularExpressionMatch match = windowLibrary.match(loaded);
    QVERIFY2(!match.hasMatch(), qPrintable(match.captured()));
}

void TestCommandLine::windowStartsWithoutNetworkOrChartLibraries()
{
    // The window loads the network stack and the chart library only for its first check.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PW_PROGRAM), {});
    // The instance guard's socket appears once the window's module and its libraries are loaded
    // and the window is being made.
    const QString socket = home.filePath(QStringLiteral("run/pegelwart.socket"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 20000);
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    const QString loaded = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(loaded.contains(QStringLiteral("pegelwart-window.so")), "LD_DEBUG named no window module");
    QVERIFY2(loaded.contains(QStringLiteral("libQt6Widgets.so")), "LD_DEBUG named no widget library");
    static const QRegularExpression deferred(QStringLiteral("file=\\S*(libQt6(Network|Charts)|pegelwart-traffic)"));
    const QRegularExpressionMatch match = deferred.match(loaded);
    QVERIFY2(!match.hasMatch(), qPrintable(match.captured()));
}

void TestCommandLine::programWithoutItsModuleSaysSo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("start");
    QTest::newRow("window") << QStringList{} << 1 << QStringLiteral("stderr")
                            << QStringLiteral(
                                   "Pegelwart: Das Programmfenster lässt sich nicht laden (pegelwart-window.so");
    QTest::newRow("check") << QStringList{"--check"} << 3 << QStringLiteral("stdout")
                           << QStringLiteral(
                                  "TRAFFIC UNKNOWN - Die Prüfung lässt sich nicht laden (pegelwart-check.so");
}

void TestCommandLine::programWithoutItsModuleSaysSo()
{
    // A program copied away from its installation finds no module: it says so instead of crashing.
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, channel);
    QFETCH(QString, start);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString copy = folder.filePath(QStringLiteral("pegelwart"));
    QVERIFY(QFile::copy(QStringLiteral(PW_PROGRAM), copy));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(copy, arguments);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString said = QString::fromUtf8(channel == QLatin1String("stdout") ? program.readAllStandardOutput()
                                                                              : program.readAllStandardError());
    QVERIFY2(said.startsWith(start), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Programm neu")), qPrintable(said));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
