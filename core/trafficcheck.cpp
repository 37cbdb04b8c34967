/*
 * Performs a traffic check from the request to the filled chart. StartTrafficRequest builds the
 * request from the account fields and hands it to the PageFetcher; its StateChanged signal reaches
 * InetCtrl_StateChanged, which either evaluates an error report or lets receivePage collect the
 * body. EvaluateTrafficData parses the text, fills the chart, warns near the limit and emits
 * evaluated when a result was shown. Ticker_Timer, called by a timer, starts the automatic check
 * once the probe finds a connection and times out a request after TickLimit ticks. The flags
 * m_receiving, m_evaluating and m_unloading guard the steps that process events in between.
 */
#include "core/trafficcheck.h"

#include "components/ichart.h"
#include "components/pagefetcher.h"
#include "core/mainview.h"
#include "core/requesturl.h"
#include "net/connectionprobe.h"
#include "system/appsettings.h"
#include "util/numbers.h"
#include "util/placeholders.h"

#include <QNetworkProxy>

using namespace Numbers;
using namespace Placeholders;

namespace {

const QString StatusStarting = QStringLiteral("Starte Anfrage an Server...");
const QString StatusReceiving = QStringLiteral("Erhalte Daten ...");
const QString StatusComplete = QStringLiteral("Daten vollständig");
const QString StatusRefused = QStringLiteral("Daten können nicht ausgewertet werden");

// Long receptions and parses let the window breathe this often; more often only costs time.
constexpr int EventIntervalMs = 15;

} // namespace

TrafficCheck::TrafficCheck(MainView& view, PageFetcher& inet, ConnectionProbe& probe, StoredTextRandom& random, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_inet(inet)
    , m_probe(probe)
    , m_random(random)
{
    // Connected once here; every response and error reaches the check only through this signal.
    connect(&m_inet, &PageFetcher::StateChanged, this, &TrafficCheck::InetCtrl_StateChanged);
    m_sinceEvents.start();
}

void TrafficCheck::ShowStatus(const QString& text)
{
    // The status text is always prefixed with one space, even when it is empty.
    m_view.setStatusText(QLatin1Char(' ') + text);
}

void TrafficCheck::ShowMainWindow()
{
    // An explicit show leaves automatic-check mode, so the finished check will not unload the
    // window.
    AutoCheckMode = false;
    m_view.showWindow();
}

bool TrafficCheck::AccountDataComplete() const
{
    // Domain name, login and password (fields 0, 2 and 3) must be filled; the limit field is
    // optional.
    return !m_view.accountText(0).isEmpty() && !m_view.accountText(2).isEmpty() && !m_view.accountText(3).isEmpty();
}

bool TrafficCheck::TransferRunning() const
{
    return m_inet.StillExecuting() || m_receiving;
}

bool TrafficCheck::CheckBusy() const
{
    return TransferRunning() || m_evaluating > 0;
}

void TrafficCheck::StartTrafficRequest()
{
    // A busy check, a missing field or an unload makes the call a silent no-op; the request is not
    // remembered.
    if (CheckBusy() || !AccountDataComplete() || m_unloading) {
        return;
    }
    // The tick count restarts with each request, giving it TickLimit ticks before the status is
    // cleared.
    RequestTicks = 0;
    RequestActive = true;
    ShowStatus(StatusStarting);
    applyProxy();
    m_inet.Execute(BuildRequestUrl(m_view.accountText(0), m_view.accountText(2), m_view.accountText(3)));
}

void TrafficCheck::applyProxy()
{
    // The HTTP proxy applies only for state exactly 1; every other state uses the default proxy.
    if (m_view.optionState(OptionBox::Proxy) == 1) {
        m_inet.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, ProxyName, quint16(ProxyPort)));
    } else {
        m_inet.setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    }
}

void TrafficCheck::CancelTransfer()
{
    m_inet.Cancel();
    // Spins on the window's event loop until the fetcher is idle, so a new request never meets a
    // running one.
    while (m_inet.StillExecuting()) {
        m_view.processEvents();
    }
}

void TrafficCheck::Ticker_Timer()
{
    // An automatic check waits for the first tick with a named connection; the LAN box decides
    // whether a LAN connection counts.
    if (AutoCheckMode && !AutoCheckStarted) {
        const bool lanAllowed = m_view.optionState(OptionBox::UsingLAN) != 0;
        if (!m_probe.GetConnectionName(lanAllowed).isEmpty()) {
            AutoCheckStarted = true;
            StartTrafficRequest();
        }
    }
    if (RequestActive) {
        ++RequestTicks;
        // After TickLimit ticks the request counts as over, and resetting AutoCheckStarted lets
        // automatic mode retry.
        if (RequestTicks >= TickLimit) {
            ShowStatus(QString());
            RequestActive = false;
            AutoCheckStarted = false;
        }
    }
}

void TrafficCheck::InetCtrl_StateChanged(int state)
{
    if (m_unloading) {
        return;
    }
    // Errors become a "code: info" report that is evaluated as incomplete, so the transfer is
    // cancelled and a refusal can carry the report.
    if (state == PageFetcher::icError) {
        const QString report = QString::number(m_inet.ResponseCode()) + QStringLiteral(": ") + m_inet.ResponseInfo();
        EvaluateTrafficData(report, false);
    } else if (state == PageFetcher::icResponseCompleted) {
        receivePage();
    }
}

void TrafficCheck::receivePage()
{
    // Counts as running until the last piece is read, so no second check can replace the body
    // while the window's events run between the pieces.
    m_receiving = true;
    ShowStatus(StatusReceiving);
    QString received;
    qsizetype noted = -1;
    // The loop ends when a read adds no characters; with noted at -1 at least one read is made, so
    // a 300-character body stops after the second, empty read.
    while (received.size() != noted && !m_unloading) {
        noted = received.size();
        PageFetcher::ChunkError error;
        received += m_inet.GetChunk(ChunkSize, PageFetcher::icString, &error);
        if (error.number != 0) {
            // On a read error the collected text is discarded in favour of the error report.
            received = QString::number(error.number) + QStringLiteral(": ") + error.description;
            EvaluateTrafficData(received, false);
        }
        yieldEvents();
    }
    m_receiving = false;
    // Unloading while reading abandons the body without parsing it.
    if (m_unloading) {
        return;
    }
    ShowStatus(StatusComplete);
    EvaluateTrafficData(received, true);
}

void TrafficCheck::yieldEvents()
{
    // Throttles event processing to once per EventIntervalMs, no matter how often it is called.
    if (m_sinceEvents.elapsed() >= EventIntervalMs) {
        m_view.processEvents();
        m_sinceEvents.restart();
    }
}

void TrafficCheck::EvaluateTrafficData(const QString& text, bool complete)
{
    if (!complete) {
        // For incomplete data the transfer is stopped first.
        CancelTransfer();
    }
    // m_evaluating holds CheckBusy true while the parser runs the window's events, blocking a
    // second check from a tick or click.
    ++m_evaluating;
    const bool shown = evaluate(text, complete);
    --m_evaluating;
    if (shown) {
        emit evaluated();
    }
}

bool TrafficCheck::evaluate(const QString& text, bool complete)
{
    // The parse yields events through yieldEvents, so an unload may begin during it and is tested
    // right after.
    const std::optional<QList<TrafficRow>> rows = ParseTrafficPage(text, [this] { yieldEvents(); });
    if (m_unloading) {
        return false;
    }
    if (!rows) {
        ShowStatus(StatusRefused);
        // The detail carries the incoming text only for incomplete data, such as an error report;
        // complete data that fails gets the message alone.
        showRefusal(complete ? QString() : text);
        return false;
    }
    // Field 1 is read as a number and rounded to single precision to give the limit.
    const float limit = RoundToSingle(readNumber(m_view.accountText(1)));
    fillChart(*rows, limit);
    warnAboveLimit(rows->constLast().TrafficMB, limit);
    // An automatic check with AutoUnload set unloads the window after showing its result.
    if (AutoCheckMode && m_view.optionState(OptionBox::AutoUnload) != 0 && !m_unloading) {
        m_view.unloadWindow();
    }
    // Once a result is shown, automatic mode ends so no further automatic check starts.
    AutoCheckStarted = false;
    AutoCheckMode = false;
    return true;
}

void TrafficCheck::showRefusal(const QString& report)
{
    const QString text = FillPlaceholders(
        QStringLiteral("Bei den erhaltenen Daten handelt es sich offenbar nicht um Ihre Web-Statistik.\\n\\n"
                       "Bitte überprüfen Sie Domain-Namen, Login, Passwort und ggf. auch Ihre Verbindung."));
    const QString detail = report.isEmpty() ? QString() : QStringLiteral("Fehlerbericht: ") + report;
    m_view.messageBox(text, MainView::Icon::Error, MainView::Buttons::Ok, MainView::Answer::Ok, detail);
}

void TrafficCheck::fillChart(const QList<TrafficRow>& rows, float limit)
{
    // The chart holds at most MaxChartRows rows, the newest ones: with MaxChartRows + 2 rows,
    // first is 2 and rows[2] becomes chart row 1.
    const qsizetype first = qMax<qsizetype>(0, rows.size() - MaxChartRows);
    const int count = int(rows.size() - first);
    // Numbers for the chart are written in the C locale, with a decimal point regardless of the
    // user's settings.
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
        // The limit fills column 2 of each row, beside that row's traffic in column 1.
        chart.setColumn(2);
        chart.setData(limitText);
    }
}

void TrafficCheck::warnAboveLimit(float current, float limit)
{
    // The threshold is 90 % of the limit: a 500 MB limit warns above 450 MB, while exactly 450 MB
    // stays silent.
    const float threshold = float(0.9 * double(limit));
    // The warning shows only once while LimitWarningShown is set; a value that is not a number
    // also fails the negated test and stays silent.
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

void TrafficCheck::StoreAppSetting(const QString& key, const QVariant& value)
{
    // When saving fails the user is told the settings file's path; the caller goes on either way.
    if (!AppSettings::SaveAppSetting(key, value)) {
        ReportWriteFailure(AppSettings::AppSettingsFile());
    }
}

void TrafficCheck::ReportWriteFailure(const QString& file)
{
    m_view.messageBox(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\n\n"
                                     "Die Datei \u201E%1\u201C lässt sich nicht schreiben. Bitte prüfen Sie, "
                                     "ob der Ordner vorhanden und beschreibbar ist.")
                          .arg(file),
                      MainView::Icon::Warning);
}
