#include "desktop/singleinstance.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// One instance per user over a real local socket in the temporary runtime folder.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void socketLivesInTheUsersRuntimeFolder();
    void secondStartFindsTheFirstAndAsksItToShow();
    void crashedInstanceLeavesNothingInTheWay();
};

void TestSingleInstance::socketLivesInTheUsersRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY2(runtime.startsWith(QDir::tempPath()), "run by run-test.sh in a temporary home");
    QCOMPARE(SingleInstance::defaultSocketPath(), runtime + "/pegelwart.socket");
}

void TestSingleInstance::secondStartFindsTheFirstAndAsksItToShow()
{
    SingleInstance first;
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    // Only this user may connect.
    QCOMPARE(QFileInfo(SingleInstance::defaultSocketPath()).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    {
        SingleInstance second;
        QCOMPARE(second.claim(), SingleInstance::Claim::AlreadyRunning);
        QVERIFY(second.askRunningToShow());
    }
    QTRY_COMPARE(shown.count(), 1);
    // Asking without wanting the window (a start with the session) shows nothing.
    QCOMPARE(SingleInstance().claim(), SingleInstance::Claim::AlreadyRunning);
    QTest::qWait(100);
    QCOMPARE(shown.count(), 1);
}

void TestSingleInstance::crashedInstanceLeavesNothingInTheWay()
{
    // A socket file that nobody listens on any more, as a killed instance leaves it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pegelwart.socket"));
    QVERIFY(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])"),
                               path}) == 0);
    QVERIFY(QFileInfo::exists(path));
    SingleInstance next(path);
    QCOMPARE(next.claim(), SingleInstance::Claim::First);
    QCOMPARE(SingleInstance(path).claim(), SingleInstance::Claim::AlreadyRunning);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
