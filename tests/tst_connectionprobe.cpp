#include "net/connectionprobe.h"

#include <QTemporaryDir>
#include <QTest>

// The default-route probe: online when the routing table has a default route that is up.
class TestConnectionProbe : public QObject
{
    Q_OBJECT
private slots:
    void defaultRoute_data();
    void defaultRoute();
    void levelFollowsRouteTable();
    void cutAtNul();
};

void TestConnectionProbe::defaultRoute_data()
{
    const QByteArray header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("online");
    QTest::newRow("default route up") << header + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                      << true;
    QTest::newRow("only a local net") << header + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                                      << false;
    QTest::newRow("default route down") << header + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"
                                        << false;
    QTest::newRow("empty table") << header << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestConnectionProbe::defaultRoute()
{
    QFETCH(QByteArray, table);
    QTEST(DefaultRouteProbe::hasDefaultRoute(table), "online");
}

void TestConnectionProbe::levelFollowsRouteTable()
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("route"));
    DefaultRouteProbe probe(table);
    QCOMPARE(probe.DetectConnectionApi(), ConnectionApi::None);
    QFile file(table);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
               "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n");
    file.close();
    QCOMPARE(probe.DetectConnectionApi(), ConnectionApi::OnlineOnly);
    QCOMPARE(probe.GetConnectionName(false), QStringLiteral("Standard-Verbindung"));
}

void TestConnectionProbe::cutAtNul()
{
    QCOMPARE(CutAtNul(QStringLiteral("LAN-Verbindung")), QStringLiteral("LAN-Verbindung"));
    QCOMPARE(CutAtNul(QStringLiteral("DSL") + QChar(0) + QStringLiteral("   ")), QStringLiteral("DSL"));
    QCOMPARE(CutAtNul(QString(QChar(0))), QString());
}

QTEST_GUILESS_MAIN(TestConnectionProbe)
#include "tst_connectionprobe.moc"
