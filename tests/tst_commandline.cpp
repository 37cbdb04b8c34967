// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"

#include <QCoreApplication>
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
    void windowWithoutItsModuleSaysSo();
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
    // The dynamic loader names every library it loads: these answers, like the headless check,
    // must not pay for the window's libraries.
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
        QStringLiteral("file=\\S*(libQt6(Gui|Widgets|Charts)|pegelwart-window)"));
    const QRegularExpressionMatch match = windowLibrary.match(loaded);
    QVERIFY2(!match.hasMatch(), qPrintable(match.captured()));
}

void TestCommandLine::windowWithoutItsModuleSaysSo()
{
    // A program copied away from its installation finds no window: it says so instead of crashing.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString copy = folder.filePath(QStringLiteral("pegelwart"));
    QVERIFY(QFile::copy(QStringLiteral(PW_PROGRAM), copy));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(copy, {});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString error = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(
        error.startsWith(QStringLiteral("Pegelwart: Das Programmfenster lässt sich nicht laden (pegelwart-window.so")),
        qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("installieren Sie das Programm neu")), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
