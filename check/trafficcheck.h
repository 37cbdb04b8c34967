// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "check/checkstages.h"
#include "page/trafficparser.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class BackgroundPageReader;
class ConnectionProbe;
class MainView;
class PageTransfer;

/// The automatic check after a start with the desktop session.
enum class AutoCheck {
    Off,                  ///< a manual start, or the automatic check has succeeded or was given up
    WaitingForConnection, ///< each tick asks whether the machine is online
    Started,              ///< the automatic request of this attempt has gone out
};

/// The fetch cycle and the evaluation of a received statistics page: one check at a time, in the
/// stages of CheckStage, driven by the transfer's signals, the reading's result, the answers of
/// its message boxes and the 500 ms tick. Talks to the window only through MainView.
class TrafficCheck : public QObject
{
    Q_OBJECT
public:
    /// Ticks of the 500 ms timer after which the status bar is cleared and an automatic attempt re-armed.
    static constexpr int TickLimit = 30;

    TrafficCheck(MainView& view, PageTransfer& fetcher, ConnectionProbe& probe, QObject* parent = nullptr);
    ~TrafficCheck() override;

    /// Writes text into the status bar, behind a blank.
    void showStatus(const QString& text);
    /// Brings the window back from the tray and ends the automatic-check mode.
    void showMainWindow();
    /// Ends the automatic-check mode: the user has taken the window over.
    void endAutomaticCheck();
    bool accountDataComplete() const;
    /// Starts a check unless one is under way (its transfer or one of its boxes) or the account
    /// data is incomplete. Returns whether the request went out.
    bool startTrafficRequest();
    /// Enters the automatic-check mode: the check starts on the first tick that finds the machine online.
    void startAutomaticCheck();
    /// The timer's handler, every 500 ms.
    void onTick();
    /// Drops a running transfer and shows nothing more; called once when the program ends.
    void stop();

    CheckStage stage() const { return m_stage; }
    AutoCheck autoCheck() const { return m_autoCheck; }
    /// Ticks counted since the last start, while the count runs.
    std::optional<int> ticksSinceStart() const { return m_ticksSinceStart; }
    /// True while the transfer runs or its page is still being read.
    bool transferRunning() const;
    bool limitWarningShown() const { return m_limitWarningShown; }
    /// True while the tick has something to do: a request's 30 ticks are counting, or the
    /// automatic check waits for its turn. Otherwise the ticks would change nothing.
    bool needsTicks() const;

signals:
    /// A check has succeeded: the chart shows its page and a limit warning has been closed.
    void evaluated();
    /// The check has gone to another stage.
    void stageChanged(CheckStage stage);
    /// needsTicks() has changed.
    void ticksNeededChanged(bool needed);

private:
    void handle(CheckEvent event);
    void startFetch();
    void onPiece(const QByteArray& piece);
    void dropReading();
    void readPage();
    void onPageRead(const std::optional<TrafficMonths>& months);
    void refuse();
    void showChart();
    void warnAboveLimit();
    void succeed();
    void onFetchFailed(int code, const QString& info);
    void noteTicksNeeded();

    MainView& m_view;
    PageTransfer& m_fetcher;
    ConnectionProbe& m_probe;

    CheckStage m_stage = CheckStage::Idle;
    AutoCheck m_autoCheck = AutoCheck::Off;
    std::optional<int> m_ticksSinceStart;
    bool m_limitWarningShown = false;
    bool m_ticksNeeded = false;

    /// What the stage's action works on: the page being read, the failure report, the page's rows and limit.
    /// The page is read on a worker thread as it arrives, so the window goes on answering.
    std::unique_ptr<BackgroundPageReader> m_reading;
    QString m_failureReport;
    /// The German line under the refusal that names its cause.
    QString m_refusalCause;
    bool m_requestUrlValid = true;
    std::optional<TrafficMonths> m_rows;
    float m_limit = 0;
};
