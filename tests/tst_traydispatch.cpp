/*
 * Feeds TrayMessageHook fake window messages. Callback message 1024 is consumed with 0 and runs
 * the click callback only for a left or right press, while any other message reaches the procedure
 * given to HookWindow unchanged. It also checks the 63-character tip limit,
 * DefaultRouteProbe::hasDefaultRoute on routing-table text, and CutAtNul.
 */
#include "net/connectionprobe.h"
#include "tray/traydispatch.h"

#include <QTest>

using namespace NI_Private;

// The icon's callback message and the mouse messages it carries, and what else reaches the
// window; plus the connection probe's reading of the routing table.
class TestTrayDispatch : public QObject
{
    Q_OBJECT
private slots:
    void callbackMessages_data();
    void callbackMessages();
    void otherMessagesPassThrough();
    void tipIsCut();
    void defaultRoute_data();
    void defaultRoute();
    void cutAtNul();
};

void TestTrayDispatch::callbackMessages_data()
{
    QTest::addColumn<qintptr>("mouse");
    QTest::addColumn<int>("shows");
    // Only the two presses count a show; double clicks, releases, moves and the middle button are
    // swallowed without one.
    QTest::newRow("left press") << WM_LBUTTONDOWN << 1;
    QTest::newRow("right press") << WM_RBUTTONDOWN << 1;
    QTest::newRow("left double click") << WM_LBUTTONDBLCLK << 0;
    QTest::newRow("right double click") << WM_RBUTTONDBLCLK << 0;
    QTest::newRow("left release") << WM_LBUTTONUP << 0;
    QTest::newRow("right release") << WM_RBUTTONUP << 0;
    QTest::newRow("mouse move") << WM_MOUSEMOVE << 0;
    QTest::newRow("middle press") << WM_MBUTTONDOWN << 0;
}

void TestTrayDispatch::callbackMessages()
{
    QFETCH(qintptr, mouse);
    int shown = 0;
    int passedOn = 0;
    TrayMessageHook hook([&] { ++shown; });
    hook.HookWindow([&](int, quintptr, qintptr) -> qintptr { return ++passedOn; });
    // wParam 7 is arbitrary; passedOn staying 0 proves the callback message never reaches the
    // former procedure.
    QCOMPARE(hook.TrayWindowProc(TrayCallbackMessage, 7, mouse), qintptr(0));
    QTEST(shown, "shows");
    QCOMPARE(passedOn, 0);
}

void TestTrayDispatch::otherMessagesPassThrough()
{
    int shown = 0;
    TrayMessageHook hook([&] { ++shown; });
    int seenMessage = 0;
    quintptr seenW = 0;
    qintptr seenL = 0;
    hook.HookWindow([&](int message, quintptr w, qintptr l) -> qintptr {
        seenMessage = message;
        seenW = w;
        seenL = l;
        return 4711;
    });
    QVERIFY(hook.hooked());
    // 0x0005 is not the callback message, so even an lParam equal to a press is handed on
    // untouched and the former procedure's 4711 comes back.
    QCOMPARE(hook.TrayWindowProc(0x0005, 1, WM_LBUTTONDOWN), qintptr(4711));
    QCOMPARE(seenMessage, 0x0005);
    QCOMPARE(seenW, quintptr(1));
    QCOMPARE(seenL, WM_LBUTTONDOWN);
    QCOMPARE(shown, 0);
    hook.UnhookWindow();
    QVERIFY(!hook.hooked());
}

void TestTrayDispatch::tipIsCut()
{
    const QString tip = QStringLiteral(" Pegelwart: Klicken für Dialog ... ");
    QCOMPARE(NI_Public::TrayTipText(tip), tip);
    const QString longTip(80, QLatin1Char('x'));
    // 80 characters are cut to the first 63, while the shorter tip above, blanks included, stays
    // as it is.
    QCOMPARE(NI_Public::TrayTipText(longTip), QString(63, QLatin1Char('x')));
}

void TestTrayDispatch::defaultRoute_data()
{
    const QByteArray header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("online");
    // The first and third rows differ only in the Flags column, 0003 against 0002, so that column
    // alone turns the expected result from true to false; the second row has no 00000000
    // destination.
    QTest::newRow("default route up") << header + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                      << true;
    QTest::newRow("only a local net") << header + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                                      << false;
    QTest::newRow("default route down") << header + "eth0\t00000000\t0102A8C0\t0002\t0\t0\t100\t00000000\t0\t0\t0\n"
                                        << false;
    // A header alone, or no text at all, holds no route row and reads as offline.
    QTest::newRow("empty table") << header << false;
    QTest::newRow("nothing") << QByteArray() << false;
}

void TestTrayDispatch::defaultRoute()
{
    QFETCH(QByteArray, table);
    QTEST(DefaultRouteProbe::hasDefaultRoute(table), "online");
}

void TestTrayDispatch::cutAtNul()
{
    QCOMPARE(CutAtNul(QStringLiteral("LAN-Verbindung")), QStringLiteral("LAN-Verbindung"));
    // Everything from the NUL on, blanks here, is dropped; a lone NUL gives an empty string.
    QCOMPARE(CutAtNul(QStringLiteral("DSL") + QChar(0) + QStringLiteral("   ")), QStringLiteral("DSL"));
    QCOMPARE(CutAtNul(QString(QChar(0))), QString());
}

QTEST_GUILESS_MAIN(TestTrayDispatch)
#include "tst_traydispatch.moc"
