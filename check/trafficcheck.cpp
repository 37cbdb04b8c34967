// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/trafficcheck.h"

#include "check/mainview.h"
#include "check/refusalcause.h"
#include "check/requesturl.h"
#include "check/trafficchart.h"
#include "net/connectionprobe.h"
#include "net/pagetransfer.h"
#include "page/backgroundreader.h"
#include "page/figurecheck.h"
#include "util/numbers.h"
#include "util/placeholders.h"

using namespace Numbers;
using namespace Placeholders;

namespace {

// Drives one traffic check at a time through the stages that nextCheckStep() computes. Every event
// goes through handle(), which moves the stage, emits stageChanged, runs the chosen action and
// then updates whether ticks are needed. The fetcher's pieces feed a BackgroundPageReader. The
// fetcher's end becomes PageArrived and its failure becomes FetchFailed. The reader's result
// becomes PageAccepted, PageAcceptedAboveLimit or PageRefused, and a closed message box becomes
// BoxClosed. m_rows, m_limit, m_failureReport and m_refusalCause carry a check's data from the
// event that sets them to the action that uses them.
const QString StatusStarting = QStringLiteral("Starte Anfrage an Server...");
const QString StatusReceiving = QStringLiteral("Erhalte Daten ...");
const QString StatusComplete = QStringLiteral("Daten vollständig");
const QString StatusRefused = QStringLiteral("Daten können nicht ausgewertet werden");

} // namespace

TrafficCheck::TrafficCheck(MainView& view, PageTransfer& fetcher, ConnectionProbe& probe, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_fetcher(fetcher)
    , m_probe(probe)
{
    connect(&m_fetcher, &PageTransfer::received, this, &TrafficCheck::onPiece);
    connect(&m_fetcher, &PageTransfer::finished, this, [this] { handle(CheckEvent::PageArrived); });
    connect(&m_fetcher, &PageTransfer::failed, this, &TrafficCheck::onFetchFailed);
}

// A page still being read is dropped with its reader; nobody listens for it any more.
TrafficCheck::~TrafficCheck() = default;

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
    // The decision is taken before handle() because handle() changes m_stage; asking afterwards
    // would test the stage the request has already led to.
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
    // Emits only on a real change, so listeners see each switch of needsTicks() once.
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
        // Any box state other than Clear counts as allowing the LAN.
        const bool lanAllowed = m_view.optionState(OptionBox::UsingLAN) != BoxState::Clear;
        // An attempt refused because the last check is still under way, its refusal open among
        // it, is not used up: the next tick tries again, so no refusals pile up while nobody is
        // at the machine and the retries go on once the box is closed.
        if (!m_probe.getConnectionName(lanAllowed).isEmpty() && startTrafficRequest()) {
            m_autoCheck = AutoCheck::Started;
        }
    }
    // startFetch() sets the count to 0, so the 30th tick, 15 s at 500 ms each, brings it to
    // TickLimit.
    if (m_ticksSinceStart && ++*m_ticksSinceStart >= TickLimit) {
        // Only the count ends here: a transfer still running ends by its own time-out.
        showStatus(QString());
        m_ticksSinceStart.reset();
        // An automatic attempt that has not succeeded by then is re-armed so that a later online
        // tick tries again; succeed() has already set Off for one that succeeded.
        if (m_autoCheck == AutoCheck::Started) {
            m_autoCheck = AutoCheck::WaitingForConnection;
        }
    }
    noteTicksNeeded();
}

void TrafficCheck::handle(CheckEvent event)
{
    const CheckTransition step = nextCheckStep(m_stage, event);
    // stageChanged fires only when the stage really differs, not for actions within the same
    // stage.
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
    // Here succeed() is left out because warnAboveLimit() reads m_rows->last() for its text, and
    // succeed() would reset m_rows first.
    case CheckAction::ShowChartAndWarn:
        showChart();
        warnAboveLimit();
        break;
    case CheckAction::Succeed:
        succeed();
        break;
    case CheckAction::Stop:
        // Cancels the transfer and drops the reader, so no further piece or result reaches this
        // check.
        m_fetcher.cancel();
        dropReading();
        break;
    }
    // Runs after every action, since any of them may change the stage, the automatic mode or the
    // tick count.
    noteTicksNeeded();
}

void TrafficCheck::startFetch()
{
    // Starts the 30-tick count that onTick() uses to clear the status bar.
    m_ticksSinceStart = 0;
    showStatus(StatusStarting);
    const QUrl url = buildRequestUrl(m_view.accountText(AccountField::Domain), m_view.accountText(AccountField::Login),
                                     m_view.accountText(AccountField::Password));
    // Remembered for onFetchFailed(): a failure on an invalid URL is blamed on the domain, not on
    // the server's code.
    m_requestUrlValid = url.isValid();
    // A reader left from an earlier page is dropped, so the first piece of this transfer creates a
    // fresh one.
    dropReading();
    m_fetcher.start(url);
}

// The pieces go to the reader as they arrive; while it is behind, the transfer waits for it, so that
// a fast server never piles the page up in memory.
void TrafficCheck::onPiece(const QByteArray& piece)
{
    if (!m_reading) {
        m_reading = std::make_unique<BackgroundPageReader>(m_fetcher.contentType());
        // The paused transfer resumes once the reader has worked through its backlog.
        connect(m_reading.get(), &BackgroundPageReader::caughtUp, this, [this] { m_fetcher.setPaused(false); });
        connect(m_reading.get(), &BackgroundPageReader::finished, this, &TrafficCheck::onPageRead);
    }
    m_reading->addPiece(piece);
    if (m_reading->isBehind()) {
        m_fetcher.setPaused(true);
    }
}

void TrafficCheck::dropReading()
{
    m_reading.reset();
}

void TrafficCheck::readPage()
{
    showStatus(StatusReceiving);
    // With no piece received, an empty piece still creates the reader, so finish() has something
    // to finish and a result follows.
    if (!m_reading) {
        // An empty body.
        onPiece(QByteArray());
    }
    m_reading->finish();
}

void TrafficCheck::onPageRead(const std::optional<TrafficMonths>& months)
{
    // Deferred: this runs inside the reader's own signal.
    m_reading.release()->deleteLater();
    // A stop or failure in the meantime has moved the stage on; the late result is dropped.
    if (m_stage != CheckStage::Reading) {
        return;
    }
    m_rows = months;
    showStatus(StatusComplete);
    // A page whose figures fail findFigureFault() is treated like an unreadable page, but with the
    // fault's own cause.
    if (const FigureFault fault = m_rows ? findFigureFault(*m_rows) : FigureFault::None; fault != FigureFault::None) {
        m_rows.reset();
        m_refusalCause = refusalCauseForFigureFault(fault);
    }
    if (!m_rows) {
        handle(CheckEvent::PageRefused);
        return;
    }
    m_limit = roundToSingle(readNumber(m_view.accountText(AccountField::Limit)));
    const float current = m_rows->last().trafficMB;
    // Strictly above 90 % of the limit: with a limit of 1000 MB, 901 MB warns and 900 MB does not.
    const bool aboveThreshold = current > float(0.9 * double(m_limit));
    // m_limitWarningShown is never cleared in this code, so after the first warning later pages
    // above the threshold go on as PageAccepted.
    handle(aboveThreshold && !m_limitWarningShown ? CheckEvent::PageAcceptedAboveLimit : CheckEvent::PageAccepted);
}

void TrafficCheck::onFetchFailed(int code, const QString& info)
{
    dropReading();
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
    // Cleared once used, so the next refusal does not show this check's report.
    m_failureReport.clear();
    // Without a cause set by a failure or figure fault, the page is taken as unreadable.
    const QString cause = m_refusalCause.isEmpty() ? refusalCauseForUnreadablePage() : m_refusalCause;
    m_refusalCause.clear();
    // The box's closing is reported as BoxClosed, which lets the check leave its stage.
    m_view.messageBox(text + QStringLiteral("\r\r") + cause, MainView::Icon::Error, MainView::Buttons::Ok,
                      MainView::Answer::Ok, detail, [this](MainView::Answer) { handle(CheckEvent::BoxClosed); });
}

void TrafficCheck::showChart()
{
    QList<ChartRow> rows;
    rows.reserve(m_rows->size());
    for (qsizetype i = 0; i < m_rows->size(); ++i) {
        // Every row gets the same limit, so the Limit series runs level across all months.
        rows.append({m_rows->label(i), double(m_rows->trafficMB(i)), double(m_limit)});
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
                         {formatSingle(m_rows->last().trafficMB), formatSingle(m_limit)});
    m_view.messageBox(text, MainView::Icon::Error, MainView::Buttons::Ok, MainView::Answer::Ok, {},
                      [this](MainView::Answer) { handle(CheckEvent::BoxClosed); });
}

void TrafficCheck::succeed()
{
    m_rows.reset();
    // Both WaitingForConnection and Started count as automatic; the mode ends with this success
    // either way.
    const bool automatic = m_autoCheck != AutoCheck::Off;
    m_autoCheck = AutoCheck::Off;
    // Only an automatic check closes the window, and only while the AutoStop box is not clear.
    if (automatic && m_view.optionState(OptionBox::AutoStop) != BoxState::Clear) {
        m_view.unloadWindow();
    }
    emit evaluated();
}
