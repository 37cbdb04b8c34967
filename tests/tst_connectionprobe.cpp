// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "net/connectionprobe.h"

#include <QTemporaryDir>
#include <QTest>

// The default-route probe: online when a routing table, IPv4 or IPv6, has a default route that is up.
class TestConnectionProbe : public QObject
{
    Q_OBJECT
private slots:
    void defaultRoute_data();
    void defaultRoute();
    void defaultIpv6Route_data();
    void defaultIpv6Route();
    void levelFollowsRouteTables();
    void cutAtNul();
};

void TestConnectionProbe::defaultRoute_data()
{
    // Rows use the IPv4 routing table's tab-separated layout with hex fields. The up and down
    // default rows differ only in Flags, 0003 against 0002, so the low flag bit decides.
    const QByteArray header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("online");
    // A default route has destination 00000000 and mask 00000000.
    QTest::newRow("default route up") << header + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                      << true;
    // This route is up (0001), but its nonzero destination and mask make it a local net, not a
    // default.
    QTest::newRow("only a local net") << header + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                                      << false;
    QTest::newRow("default route down") << header + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"
                                        << false;
    // A header with no rows counts as offline, just like empty input.
    QTest::newRow("empty table") << header << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestConnectionProbe::defaultRoute()
{
    QFETCH(QByteArray, table);
    QTEST(DefaultRouteProbe::hasDefaultRoute(table), "online");
}

void TestConnectionProbe::defaultIpv6Route_data()
{
    // 32 hex zeros are the all-zero IPv6 address, used both as a default destination and as "no
    // source" or "no gateway".
    const QByteArray none(32, '0');
    const QByteArray gateway = "fe800000000000000000000000000001";
    const QByteArray local = "fd000000000000000000000000000000";
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("online");
    // Fields: destination, prefix length, source, source prefix, gateway, metric, refcount, use,
    // flags, interface. Prefix 00 on the all-zero destination makes it a default.
    QTest::newRow("default route up") << none + " 00 " + none + " 00 " + gateway + " 00000400 2 0 00000003 eth0\n"
                                      << true;
    // Prefix 40 hex is 64 bits, so this row covers one net, not everything.
    QTest::newRow("only a local net") << local + " 40 " + none + " 00 " + none + " 00000100 1 0 00000001 eth0\n"
                                      << false;
    // Without a real one the kernel keeps a default on lo that rejects every packet.
    QTest::newRow("unreachable default") << none + " 00 " + none + " 00 " + none + " ffffffff 1 0 00200200 lo\n"
                                         << false;
    // Same as the up row except flags 00000002, which lacks the low bit.
    QTest::newRow("default route down") << none + " 00 " + none + " 00 " + gateway + " 00000400 2 0 00000002 eth0\n"
                                        << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestConnectionProbe::defaultIpv6Route()
{
    QFETCH(QByteArray, table);
    QTEST(DefaultRouteProbe::hasDefaultIpv6Route(table), "online");
}

void TestConnectionProbe::levelFollowsRouteTables()
{
    QTemporaryDir dir;
    const QString table = dir.filePath(QStringLiteral("route"));
    const QString ipv6Table = dir.filePath(QStringLiteral("ipv6_route"));
    // Neither file exists yet, so the first check reads nothing and reports None.
    DefaultRouteProbe probe(table, ipv6Table);
    QCOMPARE(probe.detectConnectionApi(), ConnectionApi::None);
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        // WriteOnly truncates, so each call replaces the whole table; it succeeds only if every
        // byte is written.
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    // A machine with IPv6 alone: no IPv4 routes at all.
    const QByteArray none(32, '0');
    QVERIFY(
        write(ipv6Table, none + " 00 " + none + " 00 fe800000000000000000000000000001 00000400 2 0 00000003 eth0\n"));
    // An IPv6 default route alone is enough to be online, even with the IPv4 file absent.
    QCOMPARE(probe.detectConnectionApi(), ConnectionApi::OnlineOnly);
    QCOMPARE(probe.getConnectionName(false), QStringLiteral("Standard-Verbindung"));
    QVERIFY(write(ipv6Table, QByteArray()));
    // With the IPv6 table emptied and no IPv4 file, there is no name.
    QCOMPARE(probe.getConnectionName(true), QString());
    QVERIFY(write(table, "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                         "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"));
    // The name comes back once the IPv4 table gains a default route.
    QCOMPARE(probe.getConnectionName(false), QStringLiteral("Standard-Verbindung"));
}

void TestConnectionProbe::cutAtNul()
{
    QCOMPARE(::cutAtNul(QStringLiteral("LAN-Verbindung")), QStringLiteral("LAN-Verbindung"));
    // Everything from the first NUL on is dropped, including the trailing spaces.
    QCOMPARE(::cutAtNul(QStringLiteral("DSL") + QChar(0) + QStringLiteral("   ")), QStringLiteral("DSL"));
    // A leading NUL leaves an empty string.
    QCOMPARE(::cutAtNul(QString(QChar(0))), QString());
}

QTEST_GUILESS_MAIN(TestConnectionProbe)
#include "tst_connectionprobe.moc"
