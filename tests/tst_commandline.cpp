#include "app/commandline.h"

#include <QCoreApplication>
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
        QVERIFY(help.text.contains(QStringLiteral("/AUTOSTART")));
        QVERIFY(help.text.contains(QStringLiteral("--version")));
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
