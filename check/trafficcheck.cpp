// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/trafficcheck.h"

#include "check/mainview.h"
#include "check/refusalcause.h"
#include "check/requesturl.h"
#include "check/trafficchart.h"
#include "net/connectionprobe.h"
#include "net/pagefetcher.h"
#include "page/figurecheck.h"
#include "util/numbers.h"
#include "util/placeholders.h"

#include <QPromise>
#include <QThreadPool>

using namespace Numbers;
using namespace Placeholders;

namespace {

const QString StatusStarting = QStringLiteral("Starte Anfrage an Server...");
const QString StatusReceiving = QStringLiteral("Erhalte Daten ...");
const QString StatusComplete = QStringLiteral("Daten vollständig");
const QString StatusRefused = QStringLiteral("Daten können nicht ausgewertet werden");

} // namespace

TrafficCheck::TrafficCheck(MainView& view, PageFetcher& fetcher, ConnectionProbe& probe, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_fetcher(fetcher)
    , m_probe(probe)
{
    connect(&m_fetcher, &PageFetcher::finished, this, [this](const QByteArray& body) {
        m_page = body;
        m_pageContentType = m_fetcher.contentType();
        handle(CheckEvent::PageArrived);
        m_page.clear();
    });
    connect(&m_fetcher, &PageFetcher::failed, this, &TrafficCheck::onFetchFailed);
    connect(&m_reading, &QFutureWatcherBase::finished, this, &TrafficCheck::onPageRead);
}

TrafficCheck::~TrafficCheck()
{
    // A page still being read finishes on its own; nobody listens for it any more.
    m_reading.disconnect(this);
}

void TrafficCheck::showStatus(const QString& text)
{
    m_view.setStatusText(QLatin1Char(' ') + text);
}

void TrafficCheck::showMainWindow()
{
    endAutomaticCheck();
    m_view.showWindow();
}

void TrafficCheck::endAutomaticCheck()
{
    m_autoCheck = AutoCheck::Off;
    noteTicksNeeded();
}

bool TrafficCheck::accountDataComplete() const
{
    return ::accountDataComplete(m_view);
}

bool TrafficCheck::transferRunning() const
{
    return m_stage == CheckStage::Fetching || m_stage == CheckStage::Reading;
}

bool TrafficCheck::startTrafficRequest()
{
    if (!accountDataComplete()) {
        return false;
    }
    const bool starts = nextCheckStep(m_stage, CheckEvent::CheckRequested).action == CheckAction::StartFetch;
    handle(CheckEvent::CheckRequested);
    return starts;
}

void TrafficCheck::startAutomaticCheck()
{
    m_autoCheck = AutoCheck::WaitingForConnection;
    noteTicksNeeded();
}

bool TrafficCheck::needsTicks() const
{
    return m_ticksSinceStart.has_value() || m_autoCheck == AutoCheck::WaitingForConnection;
}

void TrafficCheck::noteTicksNeeded()
{
    if (needsTicks() != m_ticksNeeded) {
        m_ticksNeeded = !m_ticksNeeded;
        emit ticksNeededChanged(m_ticksNeeded);
    }
}

void TrafficCheck::stop()
{
    handle(CheckEvent::Unloading);
}

void TrafficCheck::onTick()
{
    if (m_autoCheck == AutoCheck::WaitingForConnection) {
        const bool lanAllowed = m_view.optionState(OptionBox::UsingLAN) != BoxState::Clear;
        // An attempt refused because the last check is still under way, its refusal open among
        // it, is not used up: the next tick tries again, so no refusals pile up while nobody is
        // at the machine and the retries go on once the box is closed.
        if (!m_probe.getConnectionName(lanAllowed).isEmpty() && startTrafficRequest()) {
            m_autoCheck = AutoCheck::Started;
        }
    }
    if (m_ticksSinceStart && ++*m_ticksSinceStart >= TickLimit) {
        // Only the count ends here: a transfer still running ends by its own time-out.
        showStatus(QString());
        m_ticksSinceStart.reset();
        if (m_autoCheck == AutoCheck::Started) {
            m_autoCheck = AutoCheck::WaitingForConnection;
        }
    }
    noteTicksNeeded();
}

void TrafficCheck::handle(CheckEvent event)
{
    const CheckTransition step = nextCheckStep(m_stage, event);
    if (step.next != m_stage) {
        m_stage = step.next;
        emit stageChanged(m_stage);
    }
    switch (step.action) {
    case CheckAction::None:
        break;
    case CheckAction::StartFetch:
        startFetch();
        break;
    case CheckAction::ReadPage:
        readPage();
        break;
    case CheckAction::Refuse:
        refuse();
        break;
    case CheckAction::ShowChart:
        showChart();
        succeed();
        break;
    case CheckAction::ShowChartAndWarn:
        showChart();
        warnAboveLimit();
        break;
    case CheckAction::Succeed:
        succeed();
        break;
    case CheckAction::Stop:
        m_fetcher.cancel();
        break;
    }
    noteTicksNeeded();
}

void TrafficCheck::startFetch()
{
    m_ticksSinceStart = 0;
    showStatus(StatusStarting);
    const QUrl url = buildRequestUrl(m_view.accountText(AccountField::Domain), m_view.accountText(AccountField::Login),
                                     m_view.accountText(AccountField::Password));
    m_requestUrlValid = url.isValid();
    m_fetcher.start(url);
}

void TrafficCheck::readPage()
{
    showStatus(StatusReceiving);
    // A long page is decoded and read on a worker thread, so the window goes on answering.
    auto promise = std::make_shared<QPromise<std::optional<QList<TrafficRow>>>>();
    m_reading.setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, page = std::exchange(m_page, {}), contentType = m_pageContentType] {
        promise->start();
        promise->addResult(readStatisticsPage(page, contentType));
        promise->finish();
    });
}

void TrafficCheck::onPageRead()
{
    if (m_stage != CheckStage::Reading) {
        return;
    }
    m_rows = m_reading.result();
    showStatus(StatusComplete);
    if (const FigureFault fault = m_rows ? findFigureFault(*m_rows) : FigureFault::None; fault != FigureFault::None) {
        m_rows.reset();
        m_refusalCause = refusalCauseForFigureFault(fault);
    }
    if (!m_rows) {
        handle(CheckEvent::PageRefused);
        return;
    }
    m_limit = roundToSingle(readNumber(m_view.accountText(AccountField::Limit)));
    const float current = m_rows->constLast().trafficMB;
    const bool aboveThreshold = current > float(0.9 * double(m_limit));
    handle(aboveThreshold && !m_limitWarningShown ? CheckEvent::PageAcceptedAboveLimit : CheckEvent::PageAccepted);
}

void TrafficCheck::onFetchFailed(int code, const QString& info)
{
    // A domain that gives no address never left the machine: the fetcher's own report would only
    // point away from the field to mend.
    m_failureReport = m_requestUrlValid ? QString::number(code) + QStringLiteral(": ") + info : QString();
    m_refusalCause = m_requestUrlValid ? refusalCause(code) : refusalCauseForInvalidDomain();
    handle(CheckEvent::FetchFailed);
}

void TrafficCheck::refuse()
{
    showStatus(StatusRefused);
    const QString text = fillPlaceholders(
        QStringLiteral("Bei den erhaltenen Daten handelt es sich offenbar nicht um Ihre Web-Statistik.\\n\\n"
                       "Bitte überprüfen Sie Domain-Namen, Login, Passwort und ggf. auch Ihre Verbindung."));
    // A page that arrived whole but is no statistics page has no report; a failed transfer has one.
    const QString detail = m_failureReport.isEmpty() ? QString() : QStringLiteral("Fehlerbericht: ") + m_failureReport;
    m_failureReport.clear();
    const QString cause = m_refusalCause.isEmpty() ? refusalCauseForUnreadablePage() : m_refusalCause;
    m_refusalCause.clear();
    m_view.messageBox(text + QStringLiteral("\r\r") + cause, MainView::Icon::Error, MainView::Buttons::Ok,
                      MainView::Answer::Ok, detail, [this](MainView::Answer) { handle(CheckEvent::BoxClosed); });
}

void TrafficCheck::showChart()
{
    QList<ChartRow> rows;
    rows.reserve(m_rows->size());
    for (const TrafficRow& row : std::as_const(*m_rows)) {
        rows.append({row.label, double(row.trafficMB), double(m_limit)});
    }
    TrafficChart& chart = m_view.chart();
    chart.setChartVisible(true);
    chart.setShowLegend(true);
    chart.showRows(rows);
}

void TrafficCheck::warnAboveLimit()
{
    m_view.showWindow();
    m_limitWarningShown = true;
    const QString text =
        fillPlaceholders(QStringLiteral("Warnung:\\n\\nDas Traffic-Limit für diese Website liegt bei %2 MB.\\n\\n"
                                        "Zurzeit sind bereits %1 MB aufgelaufen!"),
                         {formatSingle(m_rows->constLast().trafficMB), formatSingle(m_limit)});
    m_view.messageBox(text, MainView::Icon::Error, MainView::Buttons::Ok, MainView::Answer::Ok, {},
                      [this](MainView::Answer) { handle(CheckEvent::BoxClosed); });
}

void TrafficCheck::succeed()
{
    m_rows.reset();
    const bool automatic = m_autoCheck != AutoCheck::Off;
    m_autoCheck = AutoCheck::Off;
    if (automatic && m_view.optionState(OptionBox::AutoStop) != BoxState::Clear) {
        m_view.unloadWindow();
    }
    emit evaluated();
}
