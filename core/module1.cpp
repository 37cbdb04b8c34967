/*
 * Carries one traffic check from request to chart. StartTrafficRequest sends the account's request
 * through the fetcher, InetCtrl_StateChanged reacts to an error or to the end of the response,
 * receivePage reads the body in pieces, and EvaluateTrafficData parses it, fills the chart and
 * warns near the limit. A timer calls Ticker_Timer, which starts the automatic check once a
 * connection exists and clears the status after TickLimit ticks. m_receiving and m_evaluating make
 * CheckBusy refuse a second check while events run mid-transfer or mid-parse, and m_unloading
 * stops each step once the window is going.
 */
#include "core/module1.h"

#include "components/ichart.h"
#include "components/inetctrl.h"
#include "core/mainview.h"
#include "core/requesturl.h"
#include "net/connectionprobe.h"
#include "system/appsettings.h"
#include "util/numbers.h"
#include "util/placeholders.h"

#include <QNetworkProxy>

using namespace ZKSAMMLUNG2DIVFU;

namespace {

const QString StatusStarting = QStringLiteral("Starte Anfrage an Server...");
const QString StatusReceiving = QStringLiteral("Erhalte Daten ...");
const QString StatusComplete = QStringLiteral("Daten vollständig");
const QString StatusRefused = QStringLiteral("Daten können nicht ausgewertet werden");

// Long receptions and parses let the window breathe this often; more often only costs time.
constexpr int EventIntervalMs = 15;

} // namespace

Module1::Module1(MainView& view, InetCtrl& inet, ConnectionProbe& probe, StoredTextRandom& random, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_inet(inet)
    , m_probe(probe)
    , m_random(random)
{
    // The fetcher's state changes drive everything after the request is sent; without this
    // connection no response would ever be read.
    connect(&m_inet, &InetCtrl::StateChanged, this, &Module1::InetCtrl_StateChanged);
    m_sinceEvents.start();
}

void Module1::ShowStatus(const QString& text)
{
    // Every status text gets a leading space, including the empty one that clears the status.
    m_view.setStatusText(QLatin1Char(' ') + text);
}

void Module1::ShowMainWindow()
{
    // Showing the window on request ends automatic-check mode, so evaluate will not unload the
    // window after the check.
    AutoCheckMode = false;
    m_view.showWindow();
}

bool Module1::AccountDataComplete() const
{
    // Only fields 0, 2 and 3 are required (domain name, login, password by the panel's captions);
    // the limit in field 1 may stay empty.
    return !m_view.accountText(0).isEmpty() && !m_view.accountText(2).isEmpty() && !m_view.accountText(3).isEmpty();
}

bool Module1::TransferRunning() const
{
    return m_inet.StillExecuting() || m_receiving;
}

bool Module1::CheckBusy() const
{
    return TransferRunning() || m_evaluating > 0;
}

void Module1::StartTrafficRequest()
{
    // Returns silently when a check is running or being evaluated, a required field is empty, or
    // the window is unloading; nothing is queued for later.
    if (CheckBusy() || !AccountDataComplete() || m_unloading) {
        return;
    }
    // Restarts the timeout that Ticker_Timer counts in ticks.
    RequestTicks = 0;
    RequestActive = true;
    ShowStatus(StatusStarting);
    applyProxy();
    m_inet.Execute(BuildRequestUrl(m_view.accountText(0), m_view.accountText(2), m_view.accountText(3)));
}

void Module1::applyProxy()
{
    // Only state 1 selects the HTTP proxy; any other state falls back to the default proxy.
    if (m_view.optionState(OptionBox::Proxy) == 1) {
        m_inet.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, ProxyName, quint16(ProxyPort)));
    } else {
        m_inet.setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    }
}

void Module1::CancelTransfer()
{
    m_inet.Cancel();
    // Waits, while the window keeps handling events, until the fetcher reports it has stopped, so
    // the next request finds it idle.
    while (m_inet.StillExecuting()) {
        m_view.processEvents();
    }
}

void Module1::Ticker_Timer()
{
    // In automatic mode the check starts on the first tick on which the probe names a connection;
    // AutoCheckStarted keeps later ticks from starting it again.
    if (AutoCheckMode && !AutoCheckStarted) {
        const bool lanAllowed = m_view.optionState(OptionBox::UsingLAN) != 0;
        if (!m_probe.GetConnectionName(lanAllowed).isEmpty()) {
            AutoCheckStarted = true;
            StartTrafficRequest();
        }
    }
    if (RequestActive) {
        ++RequestTicks;
        // At TickLimit the status is cleared and AutoCheckStarted reset, so in automatic mode a
        // later tick with a connection tries again.
        if (RequestTicks >= TickLimit) {
            ShowStatus(QString());
            RequestActive = false;
            AutoCheckStarted = false;
        }
    }
}

void Module1::InetCtrl_StateChanged(int state)
{
    if (m_unloading) {
        return;
    }
    // A transfer error is evaluated as incomplete data of the form "code: info", which cancels the
    // transfer and, unless it parses, shows the refusal with that report.
    if (state == InetCtrl::icError) {
        const QString report = QString::number(m_inet.ResponseCode()) + QStringLiteral(": ") + m_inet.ResponseInfo();
        EvaluateTrafficData(report, false);
    } else if (state == InetCtrl::icResponseCompleted) {
        receivePage();
    }
}

void Module1::receivePage()
{
    // Counts as running until the last piece is read, so no second check can replace the body
    // while the window's events run between the pieces.
    m_receiving = true;
    ShowStatus(StatusReceiving);
    QString received;
    qsizetype noted = -1;
    // Reads until a piece adds nothing; noted starts at -1 so the first read always happens, and a
    // 500-character body ends after the second read returns nothing.
    while (received.size() != noted && !m_unloading) {
        noted = received.size();
        InetCtrl::ChunkError error;
        received += m_inet.GetChunk(ChunkSize, InetCtrl::icString, &error);
        if (error.number != 0) {
            // A read error replaces what was received with the error report and evaluates it as
            // incomplete.
            received = QString::number(error.number) + QStringLiteral(": ") + error.description;
            EvaluateTrafficData(received, false);
        }
        yieldEvents();
    }
    m_receiving = false;
    // An unload during reception drops the body without evaluating it.
    if (m_unloading) {
        return;
    }
    ShowStatus(StatusComplete);
    EvaluateTrafficData(received, true);
}

void Module1::yieldEvents()
{
    // Processes the window's events at most once every EventIntervalMs, however often it is
    // called.
    if (m_sinceEvents.elapsed() >= EventIntervalMs) {
        m_view.processEvents();
        m_sinceEvents.restart();
    }
}

void Module1::EvaluateTrafficData(const QString& text, bool complete)
{
    if (!complete) {
        // Incomplete data stops the transfer before parsing.
        CancelTransfer();
    }
    // The counter keeps CheckBusy true while the parser yields events, so a tick or click
    // meanwhile cannot start another check.
    ++m_evaluating;
    const bool shown = evaluate(text, complete);
    --m_evaluating;
    if (shown) {
        emit evaluated();
    }
}

bool Module1::evaluate(const QString& text, bool complete)
{
    // The parser calls back into yieldEvents, so the window can begin unloading during the parse;
    // that case is checked right after.
    const std::optional<QList<TrafficRow>> rows = ParseTrafficPage(text, [this] { yieldEvents(); });
    if (m_unloading) {
        return false;
    }
    if (!rows) {
        ShowStatus(StatusRefused);
        // Complete data that fails to parse gets no detail; for incomplete data the text itself,
        // such as an error report, becomes the detail.
        showRefusal(complete ? QString() : text);
        return false;
    }
    // The limit is the number read from field 1, rounded to single precision, and feeds both the
    // chart and the warning.
    const float limit = RoundToSingle(BaseVal(m_view.accountText(1)));
    fillChart(*rows, limit);
    warnAboveLimit(rows->constLast().TrafficMB, limit);
    // An automatic check with the AutoUnload box set closes the window once the chart is filled.
    if (AutoCheckMode && m_view.optionState(OptionBox::AutoUnload) != 0 && !m_unloading) {
        m_view.unloadWindow();
    }
    // Automatic mode ends after any shown result, so the timer does not start another automatic
    // check.
    AutoCheckStarted = false;
    AutoCheckMode = false;
    return true;
}

void Module1::showRefusal(const QString& report)
{
    const QString text = FillPlaceholders(
        QStringLiteral("Bei den erhaltenen Daten handelt es sich offenbar nicht um Ihre Web-Statistik.\\n\\n"
                       "Bitte überprüfen Sie Domain-Namen, Login, Passwort und ggf. auch Ihre Verbindung."));
    const QString detail = report.isEmpty() ? QString() : QStringLiteral("Fehlerbericht: ") + report;
    m_view.messageBox(text, MainView::Icon::Error, MainView::Buttons::Ok, MainView::Answer::Ok, detail);
}

void Module1::fillChart(const QList<TrafficRow>& rows, float limit)
{
    // Only the newest MaxChartRows rows are charted: with MaxChartRows + 3 rows, first is 3 and
    // chart rows 1 to MaxChartRows take rows[3] onward.
    const qsizetype first = qMax<qsizetype>(0, rows.size() - MaxChartRows);
    const int count = int(rows.size() - first);
    // The C locale writes the numbers with a decimal point whatever the user's locale.
    const QString limitText = FormatSingle(limit, QLocale::c());
    IChart& chart = m_view.chart();
    chart.setChartVisible(true);
    chart.setShowLegend(true);
    chart.setColumnCount(2);
    chart.setRowCount(count);
    for (int r = 1; r <= count; ++r) {
        const TrafficRow& row = rows[first + r - 1];
        chart.setColumn(1);
        chart.setRow(r);
        chart.setRowLabel(row.Label);
        chart.setData(FormatSingle(row.TrafficMB, QLocale::c()));
        // Column 2 repeats the limit on every row, beside the traffic in column 1.
        chart.setColumn(2);
        chart.setData(limitText);
    }
}

void Module1::warnAboveLimit(float current, float limit)
{
    // Warns above 90 % of the limit: with a limit of 1000 MB, 950 warns and 900 does not, as the
    // test is strict.
    const float threshold = float(0.9 * double(limit));
    // LimitWarningShown lets the warning appear only once; the negated test also stays silent when
    // a value is not a number.
    if (LimitWarningShown || !(current > threshold)) {
        return;
    }
    m_view.showWindow();
    LimitWarningShown = true;
    const QString text =
        FillPlaceholders(QStringLiteral("Warnung:\\n\\nDas Traffic-Limit für diese Website liegt bei %2 MB.\\n\\n"
                                        "Zurzeit sind bereits %1 MB aufgelaufen!"),
                         {FormatSingle(current), FormatSingle(limit)});
    m_view.messageBox(text, MainView::Icon::Error);
}

void Module1::StoreAppSetting(const QString& key, const QVariant& value)
{
    // A failed write is reported with the settings file's path; the caller goes on either way.
    if (!ZKSAMMLUNG::SaveAppSetting(key, value)) {
        ReportWriteFailure(ZKSAMMLUNG::AppSettingsFile());
    }
}

void Module1::ReportWriteFailure(const QString& file)
{
    m_view.messageBox(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\n\n"
                                     "Die Datei \u201E%1\u201C lässt sich nicht schreiben. Bitte prüfen Sie, "
                                     "ob der Ordner vorhanden und beschreibbar ist.")
                          .arg(file),
                      MainView::Icon::Warning);
}
