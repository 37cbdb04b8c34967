// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/deferredchart.h"
#include "httptestserver.h"
#include "net/deferredpagetransfer.h"
#include "net/pagefetcher.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

// The window makes its HTTP client and its chart only when it first needs them. Until then they
// must keep what they are told, hand all of it on, and fail clearly where they cannot be made.
class TestDeferredParts : public QObject
{
    Q_OBJECT
private slots:
    void transferIsMadeAtTheFirstStartAndPassesThrough();
    void settingsWaitForTheTransfer_data();
    void settingsWaitForTheTransfer();
    void transferThatCannotBeMadeFailsEachStart();
    void chartIsMadeWhenThereIsSomethingToShow();
    void chartThatCannotBeMadeShowsNothing();
};

namespace {

// Counts the transfers a factory makes: real fetchers, as the program's module makes them.
struct FetcherFactory
{
    int made = 0;
    DeferredPageTransfer::Factory factory()
    {
        return [this] {
            ++made;
            return std::make_unique<PageFetcher>();
        };
    }
};

// A chart that records what it is told, in order.
class RecordingChart : public TrafficChart
{
public:
    QStringList calls;
    ChartKind kind = ChartKind::TwoD;
    bool visible = false;
    void setChartKind(ChartKind k) override
    {
        calls << QStringLiteral("kind %1").arg(k == ChartKind::ThreeD ? 3 : 2);
        kind = k;
    }
    ChartKind chartKind() const override { return kind; }
    void setChartVisible(bool v) override
    {
        calls << QStringLiteral("visible %1").arg(v);
        visible = v;
    }
    bool isChartVisible() const override { return visible; }
    void setShowLegend(bool show) override { calls << QStringLiteral("legend %1").arg(show); }
    void showRows(const QList<ChartRow>& rows) override { calls << QStringLiteral("rows %1").arg(rows.size()); }
};

} // namespace

void TestDeferredParts::transferIsMadeAtTheFirstStartAndPassesThrough()
{
    HttpTestServer server;
    HttpTestServer::Route page = HttpTestServer::page("<html>Monat</html>");
    page.headers = {{"Content-Type", "text/html; charset=windows-1252"}};
    server.setRoute("/logs/traffic.html", page);
    FetcherFactory fetchers;
    DeferredPageTransfer transfer(fetchers.factory());
    QSignalSpy pieces(&transfer, &PageTransfer::received);
    QSignalSpy finished(&transfer, &PageTransfer::finished);
    QCOMPARE(transfer.state(), PageTransfer::State::Idle);
    QVERIFY(!transfer.isRunning());
    QCOMPARE(fetchers.made, 0);

    transfer.start(server.url(QStringLiteral("/logs/traffic.html")));
    QCOMPARE(fetchers.made, 1);
    QVERIFY(transfer.isRunning());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(transfer.state(), PageTransfer::State::Finished);
    QByteArray body;
    for (const QList<QVariant>& piece : std::as_const(pieces)) {
        body += piece.at(0).toByteArray();
    }
    QCOMPARE(body, QByteArray("<html>Monat</html>"));
    QCOMPARE(transfer.contentType(), QByteArray("text/html; charset=windows-1252"));

    // The next start uses the same transfer; a cancel ends it without a signal.
    transfer.start(server.url(QStringLiteral("/logs/traffic.html")));
    transfer.cancel();
    QCOMPARE(transfer.state(), PageTransfer::State::Idle);
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(fetchers.made, 1);
}

void TestDeferredParts::settingsWaitForTheTransfer_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("failure");
    QTest::newRow("body limit") << QStringLiteral("limit") << int(PageTransfer::Failure::ResponseTooLarge);
    QTest::newRow("inactivity time-out") << QStringLiteral("timeout") << int(PageTransfer::Failure::TimedOut);
    QTest::newRow("transfer limit") << QStringLiteral("transfer") << int(PageTransfer::Failure::TransferTooLong);
    // Qt reports a proxy that refuses as a refused connection or as a refusing proxy.
    QTest::newRow("proxy") << QStringLiteral("proxy") << -1;
    QTest::newRow("proxy, then the system's") << QStringLiteral("system") << 0;
}

void TestDeferredParts::settingsWaitForTheTransfer()
{
    // Each setting, given before the transfer exists, shows in what the made transfer does.
    QFETCH(QString, setting);
    QFETCH(int, failure);
    HttpTestServer server;
    HttpTestServer::Route slow = HttpTestServer::page(QByteArray(4000, 'x'));
    slow.pieceSize = 1000;
    slow.pieceDelay = setting == QLatin1String("timeout") || setting == QLatin1String("transfer") ? 400 : 0;
    server.setRoute("/logs/traffic.html", slow);
    // A port that refuses: what a proxy that is down looks like.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 refusingPort = closed.serverPort();
    closed.close();

    FetcherFactory fetchers;
    DeferredPageTransfer transfer(fetchers.factory());
    if (setting == QLatin1String("limit")) {
        transfer.setMaxBodyBytes(100);
    } else if (setting == QLatin1String("timeout")) {
        transfer.setTimeout(150);
    } else if (setting == QLatin1String("transfer")) {
        transfer.setTransferLimit(300);
    } else {
        transfer.useHttpProxy(QStringLiteral("127.0.0.1"), refusingPort);
        if (setting == QLatin1String("system")) {
            transfer.useSystemProxy();
        }
    }
    QCOMPARE(fetchers.made, 0);
    QSignalSpy failed(&transfer, &PageTransfer::failed);
    QSignalSpy finished(&transfer, &PageTransfer::finished);
    transfer.start(server.url(QStringLiteral("/logs/traffic.html")));
    QTRY_COMPARE_WITH_TIMEOUT(failed.size() + finished.size(), 1, 10000);
    if (failure == 0) {
        QCOMPARE(finished.size(), 1);
    } else {
        QCOMPARE(failed.size(), 1);
        const int code = failed.at(0).at(0).toInt();
        if (failure == -1) {
            QVERIFY2(code == int(PageTransfer::Failure::ConnectionRefused) ||
                         code == int(PageTransfer::Failure::ProxyRefused),
                     qPrintable(QString::number(code)));
        } else {
            QCOMPARE(code, failure);
        }
    }
}

void TestDeferredParts::transferThatCannotBeMadeFailsEachStart()
{
    int asked = 0;
    DeferredPageTransfer transfer([&asked] {
        ++asked;
        return std::unique_ptr<PageTransfer>();
    });
    transfer.setTimeout(1000);
    QSignalSpy failed(&transfer, &PageTransfer::failed);
    transfer.start(QUrl(QStringLiteral("http://127.0.0.1:9/logs/traffic.html")));
    // Like every failure, it comes from the event loop, never from inside start.
    QCOMPARE(failed.size(), 0);
    QVERIFY(transfer.isRunning());
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), int(PageTransfer::Failure::ClientMissing));
    QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    QCOMPARE(transfer.state(), PageTransfer::State::Failed);

    // A cancelled start sends nothing; the next start fails again, and the factory was asked once.
    transfer.start(QUrl(QStringLiteral("http://127.0.0.1:9/logs/traffic.html")));
    transfer.cancel();
    QCOMPARE(transfer.state(), PageTransfer::State::Idle);
    QTest::qWait(50);
    QCOMPARE(failed.size(), 1);
    transfer.start(QUrl(QStringLiteral("http://127.0.0.1:9/logs/traffic.html")));
    transfer.start(QUrl(QStringLiteral("http://127.0.0.1:9/logs/traffic.html")));
    QTRY_COMPARE(failed.size(), 2);
    QTest::qWait(50);
    QCOMPARE(failed.size(), 2);
    QCOMPARE(asked, 1);
}

void TestDeferredParts::chartIsMadeWhenThereIsSomethingToShow()
{
    RecordingChart recording;
    int made = 0;
    DeferredChart chart([&] {
        ++made;
        return &recording;
    });
    // What the options and an earlier hidden check tell it is kept, not drawn.
    chart.setChartKind(ChartKind::ThreeD);
    chart.setShowLegend(true);
    chart.showRows({ChartRow{QStringLiteral("Januar"), 10, 100}, ChartRow{QStringLiteral("Februar"), 20, 100}});
    chart.setChartVisible(false);
    QCOMPARE(made, 0);
    QCOMPARE(chart.chartKind(), ChartKind::ThreeD);
    QVERIFY(!chart.isChartVisible());

    // Shown, it is made and told all of it, the visibility last; from then on calls pass through.
    chart.setChartVisible(true);
    QCOMPARE(made, 1);
    QCOMPARE(recording.calls, (QStringList{"kind 3", "legend 1", "rows 2", "visible 1"}));
    QVERIFY(chart.isChartVisible());
    chart.setChartKind(ChartKind::TwoD);
    chart.setChartVisible(false);
    QCOMPARE(recording.calls.mid(4), (QStringList{"kind 2", "visible 0"}));
    QCOMPARE(chart.chartKind(), ChartKind::TwoD);
    QVERIFY(!chart.isChartVisible());
    QCOMPARE(made, 1);

    // Asked for directly (as the window's tests do), it is made once as well.
    RecordingChart other;
    int otherMade = 0;
    DeferredChart asked([&] {
        ++otherMade;
        return &other;
    });
    QCOMPARE(asked.made(), &other);
    QCOMPARE(asked.made(), &other);
    QCOMPARE(otherMade, 1);
    QCOMPARE(other.calls, (QStringList{"kind 2", "legend 0", "rows 0", "visible 0"}));
}

void TestDeferredParts::chartThatCannotBeMadeShowsNothing()
{
    int asked = 0;
    DeferredChart chart([&asked]() -> TrafficChart* {
        ++asked;
        return nullptr;
    });
    chart.showRows({ChartRow{QStringLiteral("Januar"), 10, 100}});
    chart.setChartVisible(true);
    QVERIFY(!chart.isChartVisible());
    QCOMPARE(chart.made(), nullptr);
    chart.setChartVisible(true);
    chart.setChartKind(ChartKind::ThreeD);
    QCOMPARE(chart.chartKind(), ChartKind::ThreeD);
    QCOMPARE(asked, 1);
}

QTEST_GUILESS_MAIN(TestDeferredParts)
#include "tst_deferredparts.moc"
