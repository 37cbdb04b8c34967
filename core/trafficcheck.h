#pragma once

#include "core/trafficparser.h"
#include "system/inifile.h"
#include "system/storedtext.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class ConnectionProbe;
class PageFetcher;
class MainView;

/// The core of the program: its run-time state, the status bar, the fetch cycle with its timer,
/// and the evaluation of a received statistics page. Talks to the window only through MainView.
class TrafficCheck : public QObject
{
    Q_OBJECT
public:
    /// Ticks of the 500 ms timer after which the status bar is cleared and an automatic attempt re-armed.
    static constexpr int TickLimit = 30;
    static constexpr int ChunkSize = 1024;
    /// The chart numbers its rows with 16 bits; a longer history shows its newest months.
    static constexpr int MaxChartRows = 32767;

    TrafficCheck(MainView& view, PageFetcher& inet, ConnectionProbe& probe, StoredTextRandom& random,
            QObject* parent = nullptr);

    // State of the run, reset only by a new start.
    bool FormLoaded = false;
    QString IniFilePath;
    QString ProxyName;
    int ProxyPort = 0;
    bool AutoCheckMode = false;
    bool AutoCheckStarted = false;
    bool RequestActive = false;
    int RequestTicks = 0;
    bool LimitWarningShown = false;
    int ConnectionApiLevel = 0;

    /// Writes text into the status bar, behind a blank.
    void ShowStatus(const QString& text);
    /// Brings the window back from the tray and ends the automatic-check mode.
    void ShowMainWindow();
    /// Domain, login and password each hold at least one character.
    bool AccountDataComplete() const;
    /// Starts a check unless one is under way or the account data is incomplete.
    void StartTrafficRequest();
    /// Stops the running transfer and waits until the client is idle.
    void CancelTransfer();
    /// True while the transfer runs or its page is still being received.
    bool TransferRunning() const;
    /// True while a transfer runs or a received page is being read and shown; no new check starts then.
    bool CheckBusy() const;
    /// The timer's handler, every 500 ms.
    void Ticker_Timer();
    /// The transfer client's state handler.
    void InetCtrl_StateChanged(int state);
    /// Reads a received page (complete) or an error report (not complete) and shows the result.
    void EvaluateTrafficData(const QString& text, bool complete);

    /// Stores an option in the settings store; tells the user when the store cannot be written.
    void StoreAppSetting(const QString& key, const QVariant& value);
    /// Tells the user that file could not be written, so that nothing is lost unnoticed.
    void ReportWriteFailure(const QString& file);
    /// Called once the window is unloading: nothing may touch it afterwards.
    void setUnloading() { m_unloading = true; }
    bool unloading() const { return m_unloading; }

    IniStore& iniStore() { return m_ini; }
    StoredTextRandom& random() { return m_random; }
    MainView& view() { return m_view; }

signals:
    /// A successful evaluation has filled the chart (tests and benchmarks wait for it).
    void evaluated();

private:
    void receivePage();
    /// The evaluation proper; true when the chart shows the page.
    bool evaluate(const QString& text, bool complete);
    void showRefusal(const QString& detail);
    void fillChart(const QList<TrafficRow>& rows, float limit);
    void warnAboveLimit(float current, float limit);
    void applyProxy();
    void yieldEvents();

    MainView& m_view;
    PageFetcher& m_inet;
    ConnectionProbe& m_probe;
    StoredTextRandom& m_random;
    IniStore m_ini;
    QElapsedTimer m_sinceEvents;
    bool m_receiving = false;
    int m_evaluating = 0;
    bool m_unloading = false;
};
