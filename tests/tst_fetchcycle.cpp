// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chartcontrol.h"
#include "fakeprobe.h"
#include "httptestserver.h"
#include "modalanswer.h"
#include "net/pagefetcher.h"
#include "settings/appsettings.h"
#include "trafficpages.h"
#include "window/mainwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {
// The status text once a check is refused.
const QString StatusRefused = QStringLiteral(" Daten können nicht ausgewertet werden");
// The refusal box's text; failuresAreRefused expects the cause line after it.
const QString RefusalText = QStringLiteral("Bei den erhaltenen Daten handelt es sich offenbar nicht um Ihre "
                                           "Web-Statistik.\n\nBitte überprüfen Sie Domain-Namen, Login, Passwort "
                                           "und ggf. auch Ihre Verbindung.");
// The login every route expects, as raw bytes, the form the server compares.
const QByteArray User = "web123";
// Holds ":", "@", a backslash, "/" and "ü". failuresAreRefused checks that no error detail
// contains its start, "Ge:h".
const QByteArray Password = "Ge:h@im\\n/ü";

// A server that takes the request and never answers.
HttpTestServer::Route stallingRoute()
{
    // Used for the time-out, the tick count and closing during a transfer, where the transfer must
    // stay open.
    HttpTestServer::Route route;
    route.stall = true;
    return route;
}
} // namespace

// One check on the real window over real sockets: the status texts, the chart, the refusals,
// the limit warning, the automatic check and closing during a transfer.
class TestFetchCycle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checkShowsStagesAndChart();
    void credentialsReachServerAsTyped();
    void secondPressIgnoredWhileRunning();
    void failuresAreRefused_data();
    void failuresAreRefused();
    void everyCheckProvesCredentials();
    void statusClearedOnThirtiethTick();
    void limitWarning_data();
    void limitWarning();
    void warningOncePerRun();
    void automaticCheckWaitsForConnection_data();
    void automaticCheckWaitsForConnection();
    void autostopClosesAfterAutomaticCheck();
    void userWorkingInTheWindowEndsTheAutomaticCheck();
    void closingDuringTransferAsks();
    void proxyUsedWhenTicked();
    void windowStaysResponsiveDuringLongPage();

private:
    // Builds the window on this test's INI file and stops its ticker, so ticks come only from the
    // tests.
    std::unique_ptr<MainWindow> loadForm(StartMode mode = StartMode::Interactive);
    // Sets the fields directly and then recomputes the check button's state with
    // accountDataComplete, because nothing was typed into them.
    void fillAccount(MainWindow& form, const QString& domain, const QString& limit = QStringLiteral("1000"),
                     const QByteArray& password = Password);
    QString domainOf(const HttpTestServer& server) const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }
    void pressCheck(MainWindow& form)
    {
        QTest::mouseClick(form.findChild<QPushButton*>("checkButton"), Qt::LeftButton);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeProbe m_probe;
};

void TestFetchCycle::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A fresh probe, so a connection name set by an earlier test does not carry over.
    m_probe = FakeProbe();
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
}

void TestFetchCycle::cleanup()
{
    cancelPendingAnswers();
    // Deletes this test's folder and its INI file after each test.
    m_dir.reset();
}

std::unique_ptr<MainWindow> TestFetchCycle::loadForm(StartMode mode)
{
    auto form = std::make_unique<MainWindow>(mode, m_probe, m_dir->filePath(QStringLiteral("Pegelwart.INI")));
    form->load();
    // Windows that start hidden, as in automatic mode, are not shown.
    if (!form->startsHidden()) {
        form->show();
    }
    // Ticks are given by the tests where they matter.
    form->ticker().stop();
    return form;
}

void TestFetchCycle::fillAccount(MainWindow& form, const QString& domain, const QString& limit,
                                 const QByteArray& password)
{
    form.setAccountText(AccountField::Domain, domain);
    form.setAccountText(AccountField::Limit, limit);
    form.setAccountText(AccountField::Login, QString::fromUtf8(User));
    form.setAccountText(AccountField::Password, QString::fromUtf8(password));
    form.setCheckButtonEnabled(accountDataComplete(form));
}

void TestFetchCycle::checkShowsStagesAndChart()
{
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage(), User, Password));
    auto form = loadForm();
    QVERIFY(form);
    fillAccount(*form, domainOf(server));
    // Records every status change in order, so any extra text would fail the comparison below.
    QSignalSpy status(form.get(), &MainWindow::statusTextChanged);
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    pressCheck(*form);
    QTRY_COMPARE(evaluated.count(), 1);
    QStringList texts;
    for (const auto& args : status) {
        texts << args.at(0).toString();
    }
    // Exactly these three texts, in this order, and no others.
    QCOMPARE(texts, (QStringList{" Starte Anfrage an Server...", " Erhalte Daten ...", " Daten vollständig"}));

    const ChartControl& chart = form->chartControl();
    QVERIFY(chart.isChartVisible());
    QVERIFY(chart.legendVisible());
    QCOMPARE(chart.title(), QStringLiteral("Traffic-Auswertung"));
    QCOMPARE(chart.columnCount(), 2);
    // Months oldest first, as the chart's rows run.
    const QStringList labels = {"juli", "august", "september", "oktober", "november", "dezember"};
    const double figures[] = {702, 655.4, 1120, 987.05, 1048.3, 412.87};
    QCOMPARE(chart.rowCount(), 6);
    for (int r = 1; r <= 6; ++r) {
        QCOMPARE(chart.rowLabel(r), QStringLiteral("      %1 2026").arg(labels[r - 1]));
        // Compared as float, so values such as 655.4 match regardless of double rounding.
        QCOMPARE(float(chart.value(r, 1)), float(figures[r - 1]));
        // Column 2 is the limit, 1000 from fillAccount's default.
        QCOMPARE(chart.value(r, 2), 1000.0);
    }
    // The request went to the statistics page with the account's credentials.
    const HttpTestServer::Request last = server.requests().constLast();
    QCOMPARE(last.path, QByteArray("/logs/traffic.html"));
    QCOMPARE(last.user, User);
}

void TestFetchCycle::credentialsReachServerAsTyped()
{
    // ":" "@" "/" and a backslash in the password can neither change the host nor get lost.
    HttpTestServer server;
    // "%41" would turn into "A" if the password were percent-decoded anywhere; the server must see
    // all eleven bytes unchanged.
    const QByteArray password = "a:b@c/d\\e%41";
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage(), User, password));
    auto form = loadForm();
    QVERIFY(form);
    fillAccount(*form, domainOf(server), QStringLiteral("1000"), password);
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    pressCheck(*form);
    QTRY_COMPARE(evaluated.count(), 1);
    QCOMPARE(server.requests().constLast().password, password);
}

void TestFetchCycle::secondPressIgnoredWhileRunning()
{
    HttpTestServer server;
    HttpTestServer::Route slow = HttpTestServer::page(samplePage());
    // 100-byte pieces every 30 ms keep the transfer running long enough for the second press.
    slow.pieceSize = 100;
    slow.pieceDelay = 30;
    server.setRoute("/logs/traffic.html", slow);
    auto form = loadForm();
    QVERIFY(form);
    fillAccount(*form, domainOf(server));
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    pressCheck(*form);
    // Waits until the request has arrived, so the check is surely running.
    QTRY_COMPARE(server.requests().size(), 1);
    // A single tick makes the count since the start equal to 1.
    form->check().onTick();
    QCOMPARE(form->check().ticksSinceStart(), std::optional<int>(1));
    pressCheck(*form);
    // The second press is ignored: no new request, and the count stays at 1 instead of starting
    // over.
    QCOMPARE(form->check().ticksSinceStart(),
             std::optional<int>(1)); // a refused start changes nothing, not even the count
    QTRY_COMPARE(evaluated.count(), 1);
    // Gives a second request 100 ms to show up before the count is compared.
    QTest::qWait(100);
    QCOMPARE(server.requests().size(), 1);
}

void TestFetchCycle::failuresAreRefused_data()
{
    QTest::addColumn<HttpTestServer::Route>("route");
    QTest::addColumn<QString>("domain"); // empty: the test server
    QTest::addColumn<QString>("detail"); // a part of the error report, empty for an unreadable page

    // The route expects the password "anderes", but the form sends Password, so the server answers
    // 401.
    QTest::newRow("wrong password") << HttpTestServer::page(samplePage(), User, "anderes") << ""
                                    << "401";
    QTest::newRow("not found") << HttpTestServer::status(404, "Not Found") << ""
                               << "404";
    QTest::newRow("server error") << HttpTestServer::status(500, "Internal Server Error") << ""
                                  << "500";
    // A table, but no statistics: the transfer works, so no detail is expected.
    QTest::newRow("no statistics page") << HttpTestServer::page("<html><table><tr><td>x</td></tr></table></html>") << ""
                                        << "";
    QTest::newRow("empty body") << HttpTestServer::page(QByteArray()) << ""
                                << "";
    HttpTestServer::Route cut = HttpTestServer::page(samplePage());
    // The response promises 5000 bytes more than it sends, so the body ends early.
    cut.announcedLength = samplePage().size() + 5000;
    QTest::newRow("body cut") << cut << ""
                              << ":";
    // Never answered; the 500 ms time-out set in failuresAreRefused ends it.
    QTest::newRow("time-out") << stallingRoute() << ""
                              << ":";
    // A port with nothing listening, so the connection is refused at once.
    QTest::newRow("connection refused") << HttpTestServer::Route()
                                        << QStringLiteral("127.0.0.1:%1").arg(HttpTestServer::closedPort()) << ":";
    // A name longer than any the resolver asks for: it fails here, without asking a name server.
    const QString label(63, u'x');
    // Four labels of 63 characters and "invalid" make 4 × 64 + 7 = 263 characters.
    QTest::newRow("host unknown") << HttpTestServer::Route()
                                  << QStringList{label, label, label, label, QStringLiteral("invalid")}.join(u'.')
                                  << ":";
    // Nothing is sent, so there is no transfer to report.
    QTest::newRow("no host at all") << HttpTestServer::Route() << "ab@cd"
                                    << "";
    HttpTestServer::Route huge;
    // 3 MiB against the 1 MiB limit set in failuresAreRefused.
    huge.generatedLength = 3 * 1024 * 1024;
    QTest::newRow("body too large") << huge << ""
                                    << ":";
}

void TestFetchCycle::failuresAreRefused()
{
    QFETCH(HttpTestServer::Route, route);
    QFETCH(QString, domain);
    QFETCH(QString, detail);
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", route);
    auto form = loadForm();
    QVERIFY(form);
    // A short time-out keeps the stalling row quick; the 1 MiB cap makes the 3 MiB body too large.
    form->pageTransfer().setTimeout(500);
    form->pageTransfer().setMaxBodyBytes(1024 * 1024);
    fillAccount(*form, domain.isEmpty() ? domainOf(server) : domain);
    SeenDialog seen;
    answerMessageBox(QMessageBox::Ok, &seen);
    pressCheck(*form);
    // 15 s covers the slowest cause, the host-name failure.
    QTRY_VERIFY_WITH_TIMEOUT(seen.seen, 15000);
    // The refusal's own text, then its cause as a visible line below it.
    QVERIFY2(seen.text.startsWith(RefusalText + QStringLiteral("\n\nUrsache: ")), qPrintable(seen.text));
    // Four line breaks: two in the refusal text and two before "Ursache:". The cause must
    // therefore fit on one line.
    QCOMPARE(seen.text.count(u'\n'), 4);
    QCOMPARE(seen.title, QStringLiteral("Pegelwart"));
    QCOMPARE(seen.icon, int(QMessageBox::Critical));
    QTRY_COMPARE(form->findChild<QLabel*>("statusLabel")->text(), StatusRefused);
    if (detail.isEmpty()) {
        QVERIFY(seen.detail.isEmpty());
    } else {
        QVERIFY2(seen.detail.contains(detail), qPrintable(seen.detail));
    }
    // "Ge:h" is the start of Password, which no error detail may contain.
    QVERIFY(!seen.detail.contains(QStringLiteral("Ge:h")));
    QVERIFY(!form->chartControl().isChartVisible());
    // A refusal leaves the window loaded.
    QVERIFY(!form->isUnloaded());
    // The transfer has ended.
    QVERIFY(!form->pageTransfer().isRunning());
}

void TestFetchCycle::everyCheckProvesCredentials()
{
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage(), User, Password));
    auto form = loadForm();
    QVERIFY(form);
    fillAccount(*form, domainOf(server));
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    pressCheck(*form);
    QTRY_COMPARE(evaluated.count(), 1);
    // A wrong new password must be refused, not answered from what the client remembers.
    fillAccount(*form, domainOf(server), QStringLiteral("1000"), "falsch");
    SeenDialog seen;
    answerMessageBox(QMessageBox::Ok, &seen);
    pressCheck(*form);
    QTRY_VERIFY(seen.seen);
    QCOMPARE(seen.text,
             RefusalText + QStringLiteral("\n\nUrsache: Anmeldung abgelehnt (401) – bitte Login und Passwort prüfen"));
    // The failed check adds no evaluation.
    QCOMPARE(evaluated.count(), 1);
    // The chart keeps the last good evaluation.
    QVERIFY(form->chartControl().isChartVisible());
    // Still the sample page's six months.
    QCOMPARE(form->chartControl().rowCount(), 6);
}

void TestFetchCycle::statusClearedOnThirtiethTick()
{
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", stallingRoute());
    auto form = loadForm();
    QVERIFY(form);
    fillAccount(*form, domainOf(server));
    auto* status = form->findChild<QLabel*>("statusLabel");
    pressCheck(*form);
    // The first status appears at once, before any tick.
    QCOMPARE(status->text(), QStringLiteral(" Starte Anfrage an Server..."));
    // Ticks 1 to 29 leave the status as it is.
    for (int tick = 1; tick < 30; ++tick) {
        form->check().onTick();
    }
    QCOMPARE(status->text(), QStringLiteral(" Starte Anfrage an Server..."));
    form->check().onTick();
    // The 30th tick clears the status to a single space and ends the count.
    QCOMPARE(status->text(), QStringLiteral(" "));
    QVERIFY(!form->check().ticksSinceStart());
    // The count only ends; the transfer goes on until it ends by itself.
    QVERIFY(form->pageTransfer().isRunning());
}

void TestFetchCycle::limitWarning_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QByteArray>("current");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QString>("text");
    // Builds the expected warning text from the limit and the current figure as the box shows
    // them.
    auto text = [](const char* limit, const char* current) {
        return QStringLiteral("Warnung:\n\nDas Traffic-Limit für diese Website liegt bei %1 MB.\n\nZurzeit sind "
                              "bereits %2 MB aufgelaufen!")
            .arg(QLatin1String(limit), QLatin1String(current));
    };
    QTest::newRow("well below") << "1000" << QByteArray("412,87 MB") << false << QString();
    // 450 is exactly 90 percent of 500. Only a figure above that warns, so this row does not.
    QTest::newRow("exactly 90 percent") << "500" << QByteArray("450 MB") << false << QString();
    // 450.01 lies above 450, so this row warns.
    QTest::newRow("just above 90 percent") << "500" << QByteArray("450,01 MB") << true << text("500", "450,01");
    // "1.048,30" is read as 1048.3 and shown as "1048,3".
    QTest::newRow("above the limit") << "1000" << QByteArray("1.048,30 MB") << true << text("1000", "1048,3");
    // An empty limit counts as 0. Any positive figure then warns, and the text names 0 MB.
    QTest::newRow("no limit") << "" << QByteArray("0,5 MB") << true << text("0", "0,5");
    // The limit is cut at the comma, so "1,5" becomes 1; 0.95 lies above 0.9.
    QTest::newRow("decimal comma cut") << "1,5" << QByteArray("0,95 MB") << true << text("1", "0,95");
    // "1.500" is read as 1.5 and shown as "1,5"; 1.4 lies above 1.35.
    QTest::newRow("thousands point cut") << "1.500" << QByteArray("1,4 MB") << true << text("1,5", "1,4");
    // 0 MB against a limit of 0 is not above it, so this row does not warn.
    QTest::newRow("nothing this month") << "" << QByteArray("0 MB") << false << QString();
}

void TestFetchCycle::limitWarning()
{
    QFETCH(QString, limit);
    QFETCH(QByteArray, current);
    QFETCH(bool, warns);
    QFETCH(QString, text);
    HttpTestServer server;
    server.setRoute("/logs/traffic.html",
                    HttpTestServer::page(trafficPage({{"Dezember 2026", current}, {"November 2026", "10 MB"}})));
    auto form = loadForm();
    QVERIFY(form);
    fillAccount(*form, domainOf(server), limit);
    // The window is hidden so the check can show that only a warning brings it up.
    form->hide(); // the warning brings the window up
    SeenDialog seen;
    answerMessageBox(QMessageBox::Ok, &seen);
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    pressCheck(*form);
    QTRY_COMPARE(evaluated.count(), 1);
    QCOMPARE(seen.seen, warns);
    QCOMPARE(form->check().limitWarningShown(), warns);
    // The window is visible exactly when a warning was shown.
    QCOMPARE(form->isVisible(), warns);
    if (warns) {
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.icon, int(QMessageBox::Critical));
    }
    // "1.500" gives 1.5. Otherwise the part before the comma is read: "1,5" gives 1, and "" gives
    // 0 because toFloat of an empty string returns 0. With no comma, left(-1) keeps the whole
    // string.
    const float expectedLimit = limit == QLatin1String("1.500") ? 1.5f : limit.left(limit.indexOf(',')).toFloat();
    // Rows run oldest first, so row 2 is December; column 2 is the limit.
    QCOMPARE(float(form->chartControl().value(2, 2)), expectedLimit);
}

void TestFetchCycle::warningOncePerRun()
{
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage()));
    auto form = loadForm();
    QVERIFY(form);
    // Limit 100 against the current 412.87 MB, so the first check warns.
    fillAccount(*form, domainOf(server), QStringLiteral("100"));
    // Counts every modal box the handlers see.
    int warnings = 0;
    onNextModal([&](QDialog* dialog) {
        ++warnings;
        pressButton(dialog, QMessageBox::Ok);
    });
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    pressCheck(*form);
    QTRY_COMPARE(evaluated.count(), 1);
    // The limit is lowered to 50 without a second warning.
    form->setAccountText(AccountField::Limit, QStringLiteral("50")); // a changed limit does not warn again
    onNextModal(
        [&](QDialog* dialog) {
            ++warnings;
            pressButton(dialog, QMessageBox::Ok);
        },
        nullptr, 1000);
    pressCheck(*form);
    QTRY_COMPARE(evaluated.count(), 2);
    // Waits 1.1 s, so a late second box would still be counted.
    QTest::qWait(1100);
    QCOMPARE(warnings, 1);
    // The chart uses the new limit even though no warning came.
    QCOMPARE(form->chartControl().value(1, 2), 50.0);
}

void TestFetchCycle::automaticCheckWaitsForConnection_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<bool>("lan");
    QTest::addColumn<bool>("starts");
    // An empty connection name means offline, so no check starts even with the LAN option.
    QTest::newRow("offline") << "" << true << false;
    QTest::newRow("online") << "DSL-Verbindung" << false << true;
    // A connection named "LAN-Verbindung" counts only with the LAN option ticked.
    QTest::newRow("LAN connection without LAN option") << "LAN-Verbindung" << false << false;
    QTest::newRow("LAN connection with LAN option") << "LAN-Verbindung" << true << true;
}

void TestFetchCycle::automaticCheckWaitsForConnection()
{
    QFETCH(QString, connection);
    QFETCH(bool, lan);
    QFETCH(bool, starts);
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage()));
    // Built directly, not through loadForm, because the LAN option must be saved and the probe's
    // name set before load runs.
    auto form = std::make_unique<MainWindow>(StartMode::Autostart, m_probe, m_dir->filePath("Pegelwart.INI"));
    QVERIFY(AppSettings::saveAppSetting(QStringLiteral("LAN"), lan ? 1 : 0));
    m_probe.name = connection;
    form->load();
    fillAccount(*form, domainOf(server));
    // The ticker is stopped after startAutomaticCheck, so ticks come only from the test.
    form->check().startAutomaticCheck();
    form->ticker().stop();
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    // One tick decides whether the check starts or keeps waiting.
    form->check().onTick();
    QCOMPARE(form->check().autoCheck(), starts ? AutoCheck::Started : AutoCheck::WaitingForConnection);
    if (!starts) {
        // Gives a request 200 ms to show up, and none may arrive.
        QTest::qWait(200);
        QVERIFY(server.requests().isEmpty());
        return;
    }
    QTRY_COMPARE(evaluated.count(), 1);
    // A successful evaluation ends the automatic mode; the window stays hidden, the program runs.
    QCOMPARE(form->check().autoCheck(), AutoCheck::Off);
    QVERIFY(!form->isVisible());
    QVERIFY(!form->isUnloaded());
}

void TestFetchCycle::autostopClosesAfterAutomaticCheck()
{
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage()));
    // The option that closes the program after an automatic check.
    QVERIFY(AppSettings::saveAppSetting(QStringLiteral("AutoUnload"), 1));
    auto form = loadForm();
    QVERIFY(form);
    // Limit 100 is far below 412.87 MB, so the warning comes before the close.
    fillAccount(*form, domainOf(server), QStringLiteral("100")); // above the limit: warning first
    form->hide();
    form->check().startAutomaticCheck();
    QSignalSpy unloaded(form.get(), &MainWindow::unloaded);
    SeenDialog seen;
    answerMessageBox(QMessageBox::Ok, &seen);
    // This tick starts the automatic check. After the warning is answered, the window unloads.
    form->check().onTick();
    QTRY_COMPARE(unloaded.count(), 1);
    QVERIFY(seen.seen);
    QVERIFY(seen.text.startsWith(QStringLiteral("Warnung:")));

    // Outside the automatic mode, Autostop never closes the program.
    auto manual = loadForm();
    // The same stored options, AutoUnload included, but a manual check leaves the window loaded.
    QVERIFY(manual);
    fillAccount(*manual, domainOf(server));
    QSignalSpy evaluated(&manual->check(), &TrafficCheck::evaluated);
    pressCheck(*manual);
    QTRY_COMPARE(evaluated.count(), 1);
    QVERIFY(!manual->isUnloaded());
}

void TestFetchCycle::userWorkingInTheWindowEndsTheAutomaticCheck()
{
    // Started with the session, the first attempt is refused for a wrong password. The user brings
    // the window up, mends the password and checks: the program must not close itself under their
    // hands (Autostop), nor keep checking on its own.
    HttpTestServer server;
    // The server accepts only "richtig"; the form starts with "falsch".
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage(), User, "richtig"));
    QVERIFY(AppSettings::saveAppSetting(QStringLiteral("AutoUnload"), 1));
    auto form = loadForm();
    fillAccount(*form, domainOf(server), QStringLiteral("1000"), "falsch");
    form->hide();
    form->check().startAutomaticCheck();
    QSignalSpy unloaded(form.get(), &MainWindow::unloaded);
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    SeenDialog refusal;
    answerMessageBox(QMessageBox::Ok, &refusal);
    form->check().onTick();
    QTRY_VERIFY(refusal.seen);
    // Waits until the refused check has ended completely.
    QTRY_COMPARE(form->check().stage(), CheckStage::Idle);
    QVERIFY(form->check().autoCheck() != AutoCheck::Off); // the next attempt follows the 30 ticks

    form->showNormal();
    auto* password = form->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    password->clear();
    // Real key presses in the window end the automatic mode at once, as the next line shows.
    QTest::keyClicks(password, QStringLiteral("richtig"));
    QCOMPARE(form->check().autoCheck(), AutoCheck::Off);
    pressCheck(*form);
    QTRY_COMPARE(evaluated.count(), 1);
    // Leaves 200 ms in which an unwanted close would show.
    QTest::qWait(200);
    QCOMPARE(unloaded.count(), 0);
    QVERIFY(!form->isUnloaded());
}

void TestFetchCycle::closingDuringTransferAsks()
{
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", stallingRoute());
    auto form = loadForm();
    QVERIFY(form);
    fillAccount(*form, domainOf(server));
    pressCheck(*form);
    QTRY_COMPARE(server.requests().size(), 1);
    QSignalSpy unloaded(form.get(), &MainWindow::unloaded);

    SeenDialog seen;
    // The first close attempt is answered with No.
    answerMessageBox(QMessageBox::No, &seen);
    QTest::mouseClick(form->findChild<QPushButton*>("quitButton"), Qt::LeftButton);
    QTRY_VERIFY(seen.seen);
    QCOMPARE(seen.text, QStringLiteral("Die Anwendung ist noch aktiv! Wollen Sie wirklich jetzt abbrechen?"));
    QCOMPARE(seen.icon, int(QMessageBox::Question));
    // Leaves 50 ms in which an unwanted unload would show.
    QTest::qWait(50);
    QCOMPARE(unloaded.count(), 0);
    QVERIFY(form->pageTransfer().isRunning());

    // Yes closes the window, stops the transfer and closes the server's connection.
    answerMessageBox(QMessageBox::Yes);
    QTest::mouseClick(form->findChild<QPushButton*>("quitButton"), Qt::LeftButton);
    QTRY_COMPARE(unloaded.count(), 1);
    QVERIFY(!form->pageTransfer().isRunning());
    QTRY_COMPARE(server.closedConnections(), 1);
}

void TestFetchCycle::proxyUsedWhenTicked()
{
    HttpTestServer proxy;
    proxy.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage()));
    // The proxy settings are saved together with the LAN option before the window loads them.
    QVERIFY(AppSettings::saveAppSetting(QStringLiteral("LAN"), 1));
    QVERIFY(AppSettings::saveAppSetting(QStringLiteral("UseProxy"), 1));
    QVERIFY(AppSettings::saveAppSetting(QStringLiteral("ProxyName"), QStringLiteral("127.0.0.1")));
    QVERIFY(AppSettings::saveAppSetting(QStringLiteral("ProxyPort"), proxy.port()));
    auto form = loadForm();
    QVERIFY(form);
    QCOMPARE(form->optionState(OptionBox::Proxy), BoxState::Ticked);
    // A .invalid host never resolves, so the check can only succeed through the proxy.
    fillAccount(*form, QStringLiteral("statistik.invalid"));
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    pressCheck(*form);
    QTRY_COMPARE(evaluated.count(), 1);
    // The proxy receives the absolute URL as the request target.
    QCOMPARE(proxy.requests().constLast().target, QByteArray("http://statistik.invalid/logs/traffic.html"));
}

void TestFetchCycle::windowStaysResponsiveDuringLongPage()
{
    QList<QPair<QByteArray, QByteArray>> months;
    // 40000 months, each figure (i % 997) plus 0.5 MB.
    for (int i = 0; i < 40000; ++i) {
        months.append({"Monat " + QByteArray::number(i), QByteArray::number(i % 997) + ",5 MB"});
    }
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(trafficPage(months)));
    auto form = loadForm();
    QVERIFY(form);
    // A limit this high keeps the warning away.
    fillAccount(*form, domainOf(server), QStringLiteral("1000000"));
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    int ticksDuringWork = 0;
    // Every 5 ms counts a beat while the transfer runs. A blocked event loop would leave the count
    // at 0.
    QTimer beat;
    connect(&beat, &QTimer::timeout, this, [&] {
        if (form->check().transferRunning()) {
            ++ticksDuringWork;
        }
    });
    // Started before the click, so beats during the transfer are counted.
    beat.start(5);
    pressCheck(*form);
    QTRY_COMPARE_WITH_TIMEOUT(evaluated.count(), 1, 30000);
    QVERIFY(ticksDuringWork > 0);
    // More months than the chart can number: the newest ones are shown, the current month last.
    QCOMPARE(form->chartControl().rowCount(), 32767);
    // Months are listed newest first on the page, so "Monat 0" is the newest and fills the last
    // row, in lower case.
    QCOMPARE(form->chartControl().rowLabel(32767), QStringLiteral("  monat 0"));
}

QTEST_MAIN(TestFetchCycle)
#include "tst_fetchcycle.moc"
