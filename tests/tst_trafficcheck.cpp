// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/checkstages.h"
#include "check/trafficcheck.h"
#include "fakeprobe.h"
#include "fakeview.h"
#include "httptestserver.h"
#include "net/pagefetcher.h"
#include "trafficpages.h"

#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

// Registering these types as metatypes lets them serve as QTest data columns, which QFETCH needs
// in stageTable, refusalNamesItsCause and their data functions.
Q_DECLARE_METATYPE(CheckStage)
Q_DECLARE_METATYPE(CheckEvent)
Q_DECLARE_METATYPE(CheckAction)
Q_DECLARE_METATYPE(HttpTestServer::Route)

namespace {
// Status texts as the fake view records them, each with a leading blank. A page that is read goes
// Starting, Receiving, Complete; a refused page ends with Refused, and a failed transfer goes
// straight from Starting to Refused.
const QString Starting = QStringLiteral(" Starte Anfrage an Server...");
const QString Receiving = QStringLiteral(" Erhalte Daten ...");
const QString Complete = QStringLiteral(" Daten vollständig");
const QString Refused = QStringLiteral(" Daten können nicht ausgewertet werden");
} // namespace

// The check's rules without a window: its stages, status texts, boxes, chart rows, the limit
// warning, the automatic check and Autostop, over real sockets to an in-test server.
class TestTrafficCheck : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function, so each test gets a fresh server, view, fetcher, probe and
    // check.
    void init();
    void stageTable_data();
    void stageTable();
    void successfulCheck();
    void pastedDomainWithBlanksIsChecked();
    void refusalHoldsTheCheckUntilClosed();
    void refusalNamesItsCause_data();
    void refusalNamesItsCause();
    void limitWarningEndsTheCheckWhenClosed();
    void pageReadInItsCharset_data();
    void pageReadInItsCharset();
    void automaticCheck_data();
    void automaticCheck();
    void automaticAttemptRearmedAfterThirtyTicks();
    void refusedAttemptRetriedOnlyAfterItsBoxCloses();
    void attemptRefusedDuringAManualTransferIsNotUsedUp();
    void ticksNeededOnlyWhileCountingOrWaiting();
    void stopDropsTheTransferAndShowsNothing();

private:
    // Writes the four account fields the check reads; only the limit varies between tests.
    void fillAccount(const QString& limit = QStringLiteral("1000"));

    // The server is recreated per test, so its port changes and fillAccount must run after it.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<FakeView> m_view;
    std::unique_ptr<PageFetcher> m_fetcher;
    std::unique_ptr<TrafficCheck> m_check;
    // Held by value and reassigned in init; tests set its name to pretend a connection and read
    // its asked count.
    FakeProbe m_probe;
};

void TestTrafficCheck::init()
{
    // The check is built from the view, fetcher and probe, so it is dropped first, before any of
    // them is replaced or reassigned.
    m_check.reset();
    m_server = std::make_unique<HttpTestServer>();
    // The sample page serves six months, the current one at 412.87 MB, which the chart and limit
    // tests rely on.
    m_server->setRoute("/logs/traffic.html", HttpTestServer::page(samplePage()));
    m_view = std::make_unique<FakeView>();
    m_fetcher = std::make_unique<PageFetcher>();
    m_probe = FakeProbe();
    m_check = std::make_unique<TrafficCheck>(*m_view, *m_fetcher, m_probe);
    // Default limit 1000, above the sample's current month, so no warning unless a test lowers it.
    fillAccount();
}

void TestTrafficCheck::fillAccount(const QString& limit)
{
    // Host and port only, with no scheme; refusalNamesItsCause overrides this field with broken or
    // prefixed domains.
    m_view->account[AccountField::Domain] = QStringLiteral("127.0.0.1:%1").arg(m_server->port());
    m_view->account[AccountField::Limit] = limit;
    // The wrong password row builds its route with this login and another password, so these
    // credentials are turned away with a 401.
    m_view->account[AccountField::Login] = QStringLiteral("web123");
    m_view->account[AccountField::Password] = QStringLiteral("geheim");
}

// Each row is one step of the pure stage table: from a stage, an event gives the next stage and
// one action. A press in any stage but Idle gives None, so a transfer or an open box is never
// doubled; Unloading from Idle, Fetching or Reading gives Stop, and Stopped absorbs every event.
void TestTrafficCheck::stageTable_data()
{
    QTest::addColumn<CheckStage>("stage");
    QTest::addColumn<CheckEvent>("event");
    QTest::addColumn<CheckStage>("next");
    QTest::addColumn<CheckAction>("action");
    using S = CheckStage;
    using E = CheckEvent;
    using A = CheckAction;
    QTest::newRow("idle: a check starts") << S::Idle << E::CheckRequested << S::Fetching << A::StartFetch;
    QTest::newRow("fetching: second press ignored") << S::Fetching << E::CheckRequested << S::Fetching << A::None;
    QTest::newRow("fetching: page arrives") << S::Fetching << E::PageArrived << S::Reading << A::ReadPage;
    QTest::newRow("fetching: transfer fails") << S::Fetching << E::FetchFailed << S::ShowingRefusal << A::Refuse;
    QTest::newRow("reading: press ignored") << S::Reading << E::CheckRequested << S::Reading << A::None;
    QTest::newRow("reading: page refused") << S::Reading << E::PageRefused << S::ShowingRefusal << A::Refuse;
    // Accepted below the limit ends at once in Idle, whereas above the limit the chart is shown
    // and success waits for the warning box to close.
    QTest::newRow("reading: page accepted") << S::Reading << E::PageAccepted << S::Idle << A::ShowChart;
    QTest::newRow("reading: above the limit")
        << S::Reading << E::PageAcceptedAboveLimit << S::ShowingWarning << A::ShowChartAndWarn;
    QTest::newRow("refusal open: press ignored")
        << S::ShowingRefusal << E::CheckRequested << S::ShowingRefusal << A::None;
    // Closing a refusal gives no action, while closing the warning gives Succeed; only the latter
    // counts as an evaluation.
    QTest::newRow("refusal closed") << S::ShowingRefusal << E::BoxClosed << S::Idle << A::None;
    QTest::newRow("warning open: press ignored")
        << S::ShowingWarning << E::CheckRequested << S::ShowingWarning << A::None;
    QTest::newRow("warning closed: success") << S::ShowingWarning << E::BoxClosed << S::Idle << A::Succeed;
    QTest::newRow("idle: stray page ignored") << S::Idle << E::PageArrived << S::Idle << A::None;
    QTest::newRow("idle: stray box answer ignored") << S::Idle << E::BoxClosed << S::Idle << A::None;
    QTest::newRow("idle: unloading") << S::Idle << E::Unloading << S::Stopped << A::Stop;
    QTest::newRow("fetching: unloading") << S::Fetching << E::Unloading << S::Stopped << A::Stop;
    QTest::newRow("reading: unloading") << S::Reading << E::Unloading << S::Stopped << A::Stop;
    QTest::newRow("stopped: nothing starts") << S::Stopped << E::CheckRequested << S::Stopped << A::None;
    QTest::newRow("stopped: late page shows nothing") << S::Stopped << E::PageAccepted << S::Stopped << A::None;
    QTest::newRow("stopped: unloading again") << S::Stopped << E::Unloading << S::Stopped << A::None;
}

// Drives nextCheckStep directly, without a view, fetcher or server.
void TestTrafficCheck::stageTable()
{
    QFETCH(CheckStage, stage);
    QFETCH(CheckEvent, event);
    QFETCH(CheckStage, next);
    QFETCH(CheckAction, action);
    // The braced CheckTransition is in parentheses because its comma would otherwise split the
    // macro's arguments.
    QCOMPARE(nextCheckStep(stage, event), (CheckTransition{next, action}));
}

void TestTrafficCheck::successfulCheck()
{
    QSignalSpy evaluated(m_check.get(), &TrafficCheck::evaluated);
    m_check->startTrafficRequest();
    QCOMPARE(m_check->stage(), CheckStage::Fetching);
    QCOMPARE(m_check->ticksSinceStart(), std::optional<int>(0));
    // The second press falls on Fetching and is dropped, so neither a new request nor a reset of
    // the tick count happens: after one tick the count reads 1, not 0.
    m_check->startTrafficRequest(); // ignored, the count included
    m_check->onTick();
    m_check->startTrafficRequest();
    QCOMPARE(m_check->ticksSinceStart(), std::optional<int>(1));
    // QTRY_COMPARE spins the event loop until the reply from the real socket has been read.
    QTRY_COMPARE(evaluated.count(), 1);
    QCOMPARE(m_view->statusTexts, (QStringList{Starting, Receiving, Complete}));
    QCOMPARE(m_check->stage(), CheckStage::Idle);
    QVERIFY(m_view->boxes.isEmpty());
    // Three presses, one request.
    QCOMPARE(m_server->requests().size(), 1);

    const RecordingChart& chart = m_view->recordingChart;
    QVERIFY(chart.visible);
    QVERIFY(chart.legend);
    QCOMPARE(chart.rows.size(), 6);
    // Labels keep the page's leading blanks and are lower case; the current month, December, comes
    // last.
    QCOMPARE(chart.rows.first().label, QStringLiteral("      juli 2026"));
    // Compared as float so that the float stored in the row meets a float literal and not a double
    // one.
    QCOMPARE(float(chart.rows.last().trafficMB), 412.87f);
    for (const ChartRow& row : chart.rows) {
        QCOMPARE(row.limitMB, 1000.0);
    }
}

// A domain pasted with blanks around it is asked for without them; the field keeps them.
void TestTrafficCheck::pastedDomainWithBlanksIsChecked()
{
    // Leading blanks and a trailing tab, to show that trimming is done for the request only.
    const QString typed = QStringLiteral("  127.0.0.1:%1 \t").arg(m_server->port());
    m_view->account[AccountField::Domain] = typed;
    QSignalSpy evaluated(m_check.get(), &TrafficCheck::evaluated);
    m_check->startTrafficRequest();
    QTRY_COMPARE(evaluated.count(), 1);
    QVERIFY(m_view->boxes.isEmpty());
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_view->recordingChart.rows.size(), 6);
    QCOMPARE(m_view->accountText(AccountField::Domain), typed);
}

void TestTrafficCheck::refusalHoldsTheCheckUntilClosed()
{
    // A 404 fails the transfer itself, so no Receiving or Complete text appears before Refused.
    m_server->setRoute("/logs/traffic.html", HttpTestServer::status(404, "Not Found"));
    m_check->startTrafficRequest();
    QTRY_COMPARE(m_check->stage(), CheckStage::ShowingRefusal);
    QCOMPARE(m_view->statusTexts, (QStringList{Starting, Refused}));
    QCOMPARE(m_view->boxes.size(), 1);
    QCOMPARE(m_view->boxes.first().icon, MainView::Icon::Error);
    QVERIFY(m_view->boxes.first().text.startsWith(
        QStringLiteral("Bei den erhaltenen Daten handelt es sich offenbar nicht um Ihre Web-Statistik.")));
    QCOMPARE(m_view->boxes.first().detail, QStringLiteral("Fehlerbericht: 404: Not Found"));

    // While the refusal is open no second check starts.
    m_check->startTrafficRequest();
    // Gives a wrongly started request time to reach the server before the count is taken.
    QTest::qWait(50);
    QCOMPARE(m_server->requests().size(), 1);

    // Answering the box delivers BoxClosed at once, which the stage table turns into Idle.
    m_view->answerBox();
    QCOMPARE(m_check->stage(), CheckStage::Idle);
    // A page that arrives whole but is no statistics page is refused without a report.
    m_server->setRoute("/logs/traffic.html", HttpTestServer::page("<html><p>Wartungsarbeiten</p></html>"));
    m_check->startTrafficRequest();
    QTRY_COMPARE(m_check->stage(), CheckStage::ShowingRefusal);
    // The first two texts belong to the 404 attempt; this page arrives whole, so all three
    // transfer texts come before Refused.
    QCOMPARE(m_view->statusTexts.mid(2), (QStringList{Starting, Receiving, Complete, Refused}));
    QVERIFY(m_view->boxes.first().detail.isEmpty());
    QCOMPARE(m_view->recordingChart.shown, 0);
}

// What a test types into the domain field; refusalNamesItsCause maps each to its text.
enum class Domain { TestServer, TestServerOverHttps, ClosedPort, UnknownHost, Invalid, Blanks, WithUserInfo };
Q_DECLARE_METATYPE(Domain)

void TestTrafficCheck::refusalNamesItsCause_data()
{
    QTest::addColumn<Domain>("domain");
    QTest::addColumn<HttpTestServer::Route>("route");
    QTest::addColumn<QString>("cause");

    // The sample page, used where the fault lies in the domain rather than in the answer.
    const auto page = HttpTestServer::page(samplePage());
    QTest::newRow("wrong password") << Domain::TestServer << HttpTestServer::page(samplePage(), "web123", "anders")
                                    << "Ursache: Anmeldung abgelehnt (401) – bitte Login und Passwort prüfen";
    QTest::newRow("no page") << Domain::TestServer << HttpTestServer::status(404, "Not Found")
                             << "Ursache: Seite nicht gefunden (404) – bitte den Domain-Namen prüfen";
    QTest::newRow("server error") << Domain::TestServer << HttpTestServer::status(503, "Service Unavailable")
                                  << "Ursache: Fehler auf dem Server (503)";
    QTest::newRow("redirect without target") << Domain::TestServer << HttpTestServer::status(301, "Moved")
                                             << "Ursache: Unerwartete Antwort des Servers (301)";
    QTest::newRow("dead server") << Domain::ClosedPort << page
                                 << "Ursache: Server antwortet nicht (Verbindung abgelehnt)";
    QTest::newRow("TLS failure") << Domain::TestServerOverHttps << page << "Ursache: Sichere Verbindung fehlgeschlagen";
    QTest::newRow("unknown host") << Domain::UnknownHost << page
                                  << "Ursache: Server nicht gefunden – bitte den Domain-Namen prüfen";
    QTest::newRow("mistyped domain") << Domain::Invalid << page << "Ursache: Domain-Name ungültig";
    QTest::newRow("domain of blanks") << Domain::Blanks << page << "Ursache: Domain-Name ungültig";
    QTest::newRow("domain with user info") << Domain::WithUserInfo << page << "Ursache: Domain-Name ungültig";
    QTest::newRow("no statistics page") << Domain::TestServer << HttpTestServer::page("<html>Wartung</html>")
                                        << "Ursache: Die Seite enthält keine lesbare Traffic-Tabelle";
    // Figures that cannot be traffic: the page is refused whole, whichever month holds them.
    const auto months = [](const QByteArray& current, const QByteArray& older) {
        return HttpTestServer::page(trafficPage({{"Dezember 2026", current}, {"November 2026", older}}));
    };
    QTest::newRow("negative current month") << Domain::TestServer << months("-1.000,5 MB", "702 MB")
                                            << "Ursache: Die Traffic-Tabelle enthält einen negativen Wert";
    QTest::newRow("negative older month") << Domain::TestServer << months("702 MB", "-0,5 MB")
                                          << "Ursache: Die Traffic-Tabelle enthält einen negativen Wert";
    QTest::newRow("current month nan")
        << Domain::TestServer << months("nan MB", "702 MB")
        << "Ursache: Die Traffic-Tabelle enthält einen Wert, der keine endliche Zahl ist";
    QTest::newRow("older month infinite")
        << Domain::TestServer << months("702 MB", "inf MB")
        << "Ursache: Die Traffic-Tabelle enthält einen Wert, der keine endliche Zahl ist";
    // 1e308 fits a double but lies far beyond the largest float, about 3.4e38.
    QTest::newRow("beyond single precision") << Domain::TestServer << months("1e308", "702 MB")
                                             << "Ursache: Die Traffic-Tabelle enthält einen unmöglich großen Wert";
}

// The refusal's own text stays; the cause follows it as a line of its own.
void TestTrafficCheck::refusalNamesItsCause()
{
    QFETCH(Domain, domain);
    QFETCH(HttpTestServer::Route, route);
    QFETCH(QString, cause);
    m_server->setRoute("/logs/traffic.html", route);
    const QString port = QString::number(m_server->port());
    // Four labels of 63 characters under the reserved top-level name invalid, which a resolver
    // never resolves to an address.
    const QString label(63, u'x');
    const QHash<Domain, QString> domains{
        {Domain::TestServer, QStringLiteral("127.0.0.1:") + port},
        {Domain::TestServerOverHttps, QStringLiteral("https://127.0.0.1:") + port},
        {Domain::ClosedPort, QStringLiteral("127.0.0.1:%1").arg(HttpTestServer::closedPort())},
        {Domain::UnknownHost, QStringList{label, label, label, label, QStringLiteral("invalid")}.join(u'.')},
        {Domain::Invalid, QStringLiteral("www.beispiel.de/statistik")},
        {Domain::Blanks, QStringLiteral("   ")},
        {Domain::WithUserInfo, QStringLiteral("web123@127.0.0.1:") + port},
    };
    // Overrides the domain that init filled in; the route above still decides what a reachable
    // server answers.
    m_view->account[AccountField::Domain] = domains.value(domain);

    m_check->startTrafficRequest();
    QTRY_COMPARE(m_check->stage(), CheckStage::ShowingRefusal);
    QCOMPARE(m_view->boxes.size(), 1);
    const QString text = m_view->boxes.first().text;
    // The refusal's paragraphs are joined by a double carriage return, and the cause is appended
    // after another.
    QVERIFY2(text.startsWith(QStringLiteral("Bei den erhaltenen Daten handelt es sich offenbar nicht um Ihre "
                                            "Web-Statistik.\r\rBitte überprüfen Sie Domain-Namen, Login, Passwort "
                                            "und ggf. auch Ihre Verbindung.\r\r")),
             qPrintable(text));
    // The part after the last carriage return; for example text ending "\r\rUrsache: Domain-Name
    // ungültig" yields that cause alone.
    QCOMPARE(text.section(u'\r', -1), cause);
    QCOMPARE(m_view->boxes.first().icon, MainView::Icon::Error);
    QCOMPARE(m_view->recordingChart.shown, 0);
    // A domain that gives no address sends nothing, and no transfer report points elsewhere.
    if (cause.endsWith(QStringLiteral("Domain-Name ungültig"))) {
        QCOMPARE(m_view->boxes.first().detail, QString());
        QVERIFY(m_server->requests().isEmpty());
    }
}

void TestTrafficCheck::pageReadInItsCharset_data()
{
    // The Content-Type header column; the route's default headers are kept and only this one is
    // added.
    QTest::addColumn<QByteArray>("contentType"); // empty: no header
    QTest::addColumn<QByteArray>("page");

    // The same page with ä as the two UTF-8 bytes C3 A4 and as the single byte E4.
    const QByteArray utf8 = trafficPage({{"m\xC3\xA4rz 2026", "412,87 MB"}, {"februar 2026", "1,00 MB"}});
    const QByteArray cp1252 = trafficPage({{"m\xE4rz 2026", "412,87 MB"}, {"februar 2026", "1,00 MB"}});
    // header: the charset comes from Content-Type; meta: the header names none and a meta tag
    // after the head gives it.
    QTest::newRow("header") << QByteArray("text/html; charset=utf-8") << utf8;
    QTest::newRow("meta") << QByteArray("text/html")
                          << QByteArray(utf8).replace("<HEAD>", "<HEAD><meta charset=\"UTF-8\">");
    // With neither header nor meta the single byte E4 must still read as ä, as it does in
    // Windows-1252.
    QTest::newRow("none") << QByteArray() << cp1252;
}

void TestTrafficCheck::pageReadInItsCharset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, page);
    HttpTestServer::Route route = HttpTestServer::page(page);
    if (!contentType.isEmpty()) {
        route.headers.append({"Content-Type", contentType});
    }
    m_server->setRoute("/logs/traffic.html", route);
    QSignalSpy evaluated(m_check.get(), &TrafficCheck::evaluated);
    m_check->startTrafficRequest();
    QTRY_COMPARE(evaluated.count(), 1);
    const QList<ChartRow>& rows = m_view->recordingChart.rows;
    QCOMPARE(rows.size(), 2);
    // endsWith because labels carry leading blanks; the current month, März, is the last row.
    QVERIFY2(rows.last().label.endsWith(QStringLiteral("märz 2026")), qPrintable(rows.last().label));
}

void TestTrafficCheck::limitWarningEndsTheCheckWhenClosed()
{
    // A limit of 450 against the sample's current 412.87 MB; the test expects that to warn.
    fillAccount(QStringLiteral("450"));
    QSignalSpy evaluated(m_check.get(), &TrafficCheck::evaluated);
    m_check->startTrafficRequest();
    QTRY_COMPARE(m_check->stage(), CheckStage::ShowingWarning);
    QCOMPARE(m_view->recordingChart.shown, 1);
    // The window must appear so that the warning can be seen.
    QCOMPARE(m_view->shown, 1); // the window comes up for the warning
    QCOMPARE(m_view->boxes.size(), 1);
    QCOMPARE(m_view->boxes.first().text,
             QStringLiteral("Warnung:\r\rDas Traffic-Limit für diese Website liegt bei 450 MB.\r\r"
                            "Zurzeit sind bereits 412,87 MB aufgelaufen!"));
    // Success waits for the warning box: evaluated is emitted only once it is answered.
    QCOMPARE(evaluated.count(), 0);
    m_view->answerBox();
    QCOMPARE(evaluated.count(), 1);
    QCOMPARE(m_check->stage(), CheckStage::Idle);

    // Once per run: the next check above the limit shows its chart without a warning.
    m_check->startTrafficRequest();
    QTRY_COMPARE(evaluated.count(), 2);
    QVERIFY(m_view->boxes.isEmpty());
}

// Columns: the probe's connection name, the LAN and Autostop options, the limit, and whether the
// first tick starts a transfer. An empty name is offline; a LAN connection counts only with the
// LAN option; a limit of 100 brings the warning.
void TestTrafficCheck::automaticCheck_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("lan");
    QTest::addColumn<bool>("autostop");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("starts");
    QTest::newRow("offline") << "" << true << false << "1000" << false;
    QTest::newRow("LAN connection without LAN option") << "LAN-Verbindung" << false << false << "1000" << false;
    QTest::newRow("LAN connection with LAN option") << "LAN-Verbindung" << true << false << "1000" << true;
    QTest::newRow("online, Autostop") << "DSL" << false << true << "1000" << true;
    QTest::newRow("online, Autostop after the warning") << "DSL" << false << true << "100" << true;
}

void TestTrafficCheck::automaticCheck()
{
    QFETCH(QString, connection);
    QFETCH(bool, lan);
    QFETCH(bool, autostop);
    QFETCH(QString, limit);
    QFETCH(bool, starts);
    m_probe.name = connection;
    m_view->options[OptionBox::UsingLAN] = lan ? BoxState::Ticked : BoxState::Clear;
    m_view->options[OptionBox::AutoStop] = autostop ? BoxState::Ticked : BoxState::Clear;
    fillAccount(limit);
    QSignalSpy evaluated(m_check.get(), &TrafficCheck::evaluated);
    m_check->startAutomaticCheck();
    // The automatic check starts on a tick, not when armed.
    m_check->onTick();
    if (!starts) {
        m_check->onTick();
        // Not started: each tick asks the probe again, two ticks giving two calls, and the check
        // keeps waiting.
        QCOMPARE(m_probe.asked, 2); // asked again on every tick
        QCOMPARE(m_check->autoCheck(), AutoCheck::WaitingForConnection);
        QCOMPARE(m_check->stage(), CheckStage::Idle);
        return;
    }
    QCOMPARE(m_check->autoCheck(), AutoCheck::Started);
    if (limit == QLatin1String("100")) {
        QTRY_COMPARE(m_view->boxes.size(), 1);
        // With the warning open the program is not unloaded yet; Autostop acts only after success.
        QCOMPARE(m_view->unloads, 0); // Autostop waits until the warning is closed
        m_view->answerBox();
    }
    QTRY_COMPARE(evaluated.count(), 1);
    QCOMPARE(m_check->autoCheck(), AutoCheck::Off);
    // After success the automatic check is off, and unloading happens once, only with Autostop.
    QCOMPARE(m_view->unloads, autostop ? 1 : 0);

    // A manual check never closes the program.
    m_check->startTrafficRequest();
    QTRY_COMPARE(evaluated.count(), 2);
    QCOMPARE(m_view->unloads, autostop ? 1 : 0);
}

// A 500 refuses the automatic attempt; once its box is closed, the attempt is re-armed only when
// the request's count of TickLimit ticks runs out.
void TestTrafficCheck::automaticAttemptRearmedAfterThirtyTicks()
{
    m_server->setRoute("/logs/traffic.html", HttpTestServer::status(500, "Internal Server Error"));
    m_check->startAutomaticCheck();
    m_check->onTick();
    QTRY_COMPARE(m_check->stage(), CheckStage::ShowingRefusal);
    m_view->answerBox();
    // The start tick plus these TickLimit - 2 give TickLimit - 1 ticks; the attempt is still
    // Started.
    for (int tick = 1; tick < TrafficCheck::TickLimit - 1; ++tick) {
        m_check->onTick();
    }
    QCOMPARE(m_check->autoCheck(), AutoCheck::Started);
    m_check->onTick(); // the 30th tick of the count: the status clears and the attempt is re-armed
    QCOMPARE(m_view->statusTexts.constLast(), QStringLiteral(" "));
    QCOMPARE(m_check->autoCheck(), AutoCheck::WaitingForConnection);
    // The re-armed attempt starts on the next tick, sending a second request.
    m_check->onTick();
    QTRY_COMPARE(m_server->requests().size(), 2);
}

void TestTrafficCheck::refusedAttemptRetriedOnlyAfterItsBoxCloses()
{
    // At logon with a wrong password and nobody at the machine: the refusal stays open for longer
    // than an attempt's 30 ticks.
    m_server->setRoute("/logs/traffic.html", HttpTestServer::status(401, "Unauthorized"));
    m_check->startAutomaticCheck();
    m_check->onTick();
    QTRY_COMPARE(m_check->stage(), CheckStage::ShowingRefusal);
    // The start tick plus 3 * TickLimit - 1 more: three times an attempt's length with the refusal
    // still open.
    for (int tick = 1; tick < 3 * TrafficCheck::TickLimit; ++tick) {
        m_check->onTick();
    }
    // No second box stacks up behind the open one, and the attempt is not used up.
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_view->boxes.size(), 1);
    // The attempt was re-armed but cannot start while the box is open, so it is still waiting.
    QCOMPARE(m_check->autoCheck(), AutoCheck::WaitingForConnection);

    m_view->answerBox();
    m_check->onTick();
    QTRY_COMPARE(m_server->requests().size(), 2);
    QCOMPARE(m_check->autoCheck(), AutoCheck::Started);
    QTRY_COMPARE(m_view->boxes.size(), 1);
    m_view->answerBox();
    // Closed at once, the next retry still waits for the 30 ticks of its attempt.
    for (int tick = 1; tick < TrafficCheck::TickLimit; ++tick) {
        m_check->onTick();
    }
    // Lets a wrongly started request reach the server before counting.
    QTest::qWait(50);
    QCOMPARE(m_server->requests().size(), 2);
    // The TickLimit-th tick re-arms the attempt, the next one starts the third request.
    m_check->onTick();
    m_check->onTick();
    QTRY_COMPARE(m_server->requests().size(), 3);

    // Once the password is right, the retry succeeds and the automatic check ends.
    m_server->setRoute("/logs/traffic.html", HttpTestServer::page(samplePage()));
    // The third request was sent before the route changed, so its refusal box still comes.
    QTRY_COMPARE(m_view->boxes.size(), 1);
    m_view->answerBox();
    // Ticks until the fourth request goes out, bounded by one attempt's length plus one, so a
    // broken check fails here rather than looping.
    for (int tick = 0; tick <= TrafficCheck::TickLimit && m_server->requests().size() < 4; ++tick) {
        m_check->onTick();
    }
    QTRY_COMPARE(m_check->autoCheck(), AutoCheck::Off);
}

// A stalling route keeps the manual transfer running for the whole test.
void TestTrafficCheck::attemptRefusedDuringAManualTransferIsNotUsedUp()
{
    HttpTestServer::Route stalling;
    stalling.stall = true;
    m_server->setRoute("/logs/traffic.html", stalling);
    m_check->startTrafficRequest();
    QTRY_COMPARE(m_server->requests().size(), 1);
    m_check->startAutomaticCheck();
    // Each tick's start meets the Fetching stage, which drops the request, so the attempt never
    // leaves WaitingForConnection.
    for (int tick = 0; tick < 2 * TrafficCheck::TickLimit; ++tick) {
        m_check->onTick();
    }
    // Refused while the manual transfer runs, the automatic attempt waits for its turn.
    QCOMPARE(m_check->autoCheck(), AutoCheck::WaitingForConnection);
    QCOMPARE(m_server->requests().size(), 1);
}

void TestTrafficCheck::ticksNeededOnlyWhileCountingOrWaiting()
{
    // Counts when needsTicks flips, so a caller can start or stop its timer.
    QSignalSpy changes(m_check.get(), &TrafficCheck::ticksNeededChanged);
    QVERIFY(!m_check->needsTicks());
    // A tick while nothing counts or waits changes nothing and emits no signal.
    m_check->onTick();
    QCOMPARE(changes.count(), 0);

    // A request: its 30 ticks count, through its end and past it.
    m_check->startTrafficRequest();
    QVERIFY(m_check->needsTicks());
    QTRY_COMPARE(m_check->stage(), CheckStage::Idle);
    // The start plus TickLimit - 1 ticks: the count runs on past the finished transfer.
    for (int tick = 1; tick < TrafficCheck::TickLimit; ++tick) {
        m_check->onTick();
    }
    QVERIFY(m_check->needsTicks());
    m_check->onTick();
    QVERIFY(!m_check->needsTicks());
    // One change to true at the start, one to false at the TickLimit-th tick.
    QCOMPARE(changes.count(), 2);

    // The automatic check waits for a connection on every tick, until the window is opened.
    m_probe.name.clear();
    m_check->startAutomaticCheck();
    QVERIFY(m_check->needsTicks());
    m_check->onTick();
    m_check->showMainWindow();
    // Opening the window ends the wait, so ticks are no longer needed; the fourth change is that
    // false.
    QVERIFY(!m_check->needsTicks());
    QCOMPARE(changes.count(), 4);
    QCOMPARE(changes.at(3).at(0).toBool(), false);
}

void TestTrafficCheck::stopDropsTheTransferAndShowsNothing()
{
    HttpTestServer::Route stalling;
    stalling.stall = true;
    m_server->setRoute("/logs/traffic.html", stalling);
    m_check->startTrafficRequest();
    QTRY_COMPARE(m_server->requests().size(), 1);
    QVERIFY(m_check->transferRunning());
    // Stop drops the running transfer at once, as if unloading.
    m_check->stop();
    QCOMPARE(m_check->stage(), CheckStage::Stopped);
    QVERIFY(!m_fetcher->isRunning());
    m_check->startTrafficRequest();
    QTest::qWait(50);
    QCOMPARE(m_server->requests().size(), 1);
    // Only the start text: the dropped transfer reports nothing and the later press starts
    // nothing.
    QCOMPARE(m_view->statusTexts, QStringList{Starting});
}

// Runs the tests under a QCoreApplication, with no GUI; the moc include is needed because the
// class with Q_OBJECT is defined in this source.
QTEST_GUILESS_MAIN(TestTrafficCheck)
#include "tst_trafficcheck.moc"
