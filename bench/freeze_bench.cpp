// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// Driver of bench/freeze-bench.sh: runs the real main window through one check against a server on
// 127.0.0.1 and measures how late the window's thread handles events meanwhile.
//
//     freeze_bench PORT [--3d]
//
// A thread of its own posts an event with its posting time to the window's thread every 10 ms,
// from the press of "&Prüfen" until the check has ended (the chart shown, or the refusal box open;
// the box is answered). Each event's delay is the time from its posting to its handling. A limit
// warning is left open for 3 s, as a user reads it, and then answered with Enter, posted like a
// key press. Prints one line:
//     events=N max_ms=... median_ms=... p95_ms=... busy_ms=... peak_rss_kb=... box_cpu_pct=...
//     ok_ms=... outcome=chart|warned|refused rows=R
// busy_ms is the most processor time the window's thread used between the handling of two events.
// peak_rss_kb is the process's peak resident memory (VmHWM), so each case runs in its own process.
// box_cpu_pct is the processor time the whole process used while the limit warning stood open (from
// 0.5 s after it opened), in percent of that time; ok_ms the time from the Enter to the end of the
// check; both -1 without a limit warning. idle_rss_kb is the peak resident memory of the idle window,
// just before the check starts.
//
//     freeze_bench --first-draw 2d|3d
//
// The chart's first drawing instead: the window shows a year of months in the chart of the given
// kind, as an evaluation leaves it, while a thread of its own sends _NET_WM_PING to the window every
// 20 ms, as window managers do to find a hung window, and times each answer. Prints one line:
//     pings=N max_ping_ms=... median_ping_ms=... peak_rss_kb=... rss_kb=...
// max_ping_ms is the longest round trip (or the wait of an unanswered ping) from the first ping before
// the chart is filled until a second after; peak_rss_kb and rss_kb are the process's peak and present
// resident memory at the end.

#include "chart/chartcontrol.h"
#include "net/connectionprobe.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

class AlwaysOnline : public ConnectionProbe
{
public:
    ConnectionApi detectConnectionApi() override { return ConnectionApi::NamedConnection; }
    QString getConnectionName(bool) override { return QStringLiteral("Messnetz"); }
};

const QEvent::Type StampType = QEvent::Type(QEvent::User + 17);
// How long the limit warning stays open before it is answered, and after how long in that time the
// processor time starts to count.
constexpr int WarningOpenMs = 3000;
constexpr int WarningSettleMs = 500;

// One clock for both threads: QElapsedTimer's monotonic clock, in nanoseconds since its start.
QElapsedTimer& benchClock()
{
    static QElapsedTimer timer;
    return timer;
}

class StampEvent : public QEvent
{
public:
    StampEvent()
        : QEvent(StampType)
        , posted(benchClock().nsecsElapsed())
    {}
    const qint64 posted;
};

// The processor time the calling thread has used, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Records the delay of every stamp event it handles, and the processor time the window's thread
// used between two of them: a long delay with little processor time is a wait for the processor
// (a machine busy with other work), one with much processor time is the window's own work.
class DelayRecorder : public QObject
{
public:
    std::vector<double> delaysMs;
    double longestBusyMs = 0;
    bool recording = true;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != StampType) {
            return QObject::event(event);
        }
        const qint64 cpu = threadCpuNs();
        if (recording) {
            delaysMs.push_back(double(benchClock().nsecsElapsed() - static_cast<StampEvent*>(event)->posted) / 1e6);
            if (m_lastCpu != 0) {
                longestBusyMs = std::max(longestBusyMs, double(cpu - m_lastCpu) / 1e6);
            }
        }
        m_lastCpu = cpu;
        return true;
    }

private:
    qint64 m_lastCpu = 0;
};

// Posts a stamp event to the recorder every 10 ms from a thread of its own, so that a blocked
// window thread does not hold the posting back.
class StampPoster : public QThread
{
public:
    explicit StampPoster(QObject* receiver)
        : m_receiver(receiver)
    {}
    void finish() { m_running.storeRelease(0); }

protected:
    void run() override
    {
        qint64 next = benchClock().nsecsElapsed();
        while (m_running.loadAcquire() != 0) {
            QCoreApplication::postEvent(m_receiver, new StampEvent, Qt::HighEventPriority);
            next += 10'000'000;
            const qint64 wait = next - benchClock().nsecsElapsed();
            if (wait > 0) {
                QThread::usleep(quint64(wait / 1000));
            }
        }
    }

private:
    QObject* m_receiver;
    QAtomicInt m_running = 1;
};

// The processor time all threads of the process have used, in nanoseconds.
qint64 processCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

double percentile(std::vector<double> values, double share)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size() - 1) + 0.5))];
}

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Sends _NET_WM_PING to a window every 20 ms over an X connection of its own and times the answers,
// which the window's thread gives as it handles the message: the way window managers tell that a
// window hangs.
class WindowPinger : public QThread
{
public:
    explicit WindowPinger(xcb_window_t window)
        : m_window(window)
    {}
    void finish() { m_running.storeRelease(0); }
    std::vector<double> roundTripsMs;

protected:
    void run() override
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection) != 0) {
            std::fprintf(stderr, "freeze_bench: no X connection for the pings\n");
            xcb_disconnect(connection);
            return;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const auto atom = [connection](const char* name) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
            const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(reply);
            return value;
        };
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        const xcb_atom_t ping = atom("_NET_WM_PING");
        // The window answers to the root window, for whoever selects its structure changes (as Qt
        // sends it) or redirects its children (a window manager).
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);

        std::vector<qint64> sent;
        std::vector<bool> answered;
        qint64 next = benchClock().nsecsElapsed();
        while (m_running.loadAcquire() != 0) {
            const qint64 now = benchClock().nsecsElapsed();
            if (now >= next) {
                xcb_client_message_event_t message{};
                message.response_type = XCB_CLIENT_MESSAGE;
                message.format = 32;
                message.window = m_window;
                message.type = protocols;
                message.data.data32[0] = ping;
                message.data.data32[1] = uint32_t(sent.size());
                message.data.data32[2] = m_window;
                xcb_send_event(connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT,
                               reinterpret_cast<const char*>(&message));
                xcb_flush(connection);
                sent.push_back(now);
                answered.push_back(false);
                next += 20'000'000;
            }
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* answer = reinterpret_cast<xcb_client_message_event_t*>(event);
                    const uint32_t serial = answer->data.data32[1];
                    if (answer->data.data32[0] == ping && serial < sent.size() && !answered[serial]) {
                        answered[serial] = true;
                        roundTripsMs.push_back(double(benchClock().nsecsElapsed() - sent[serial]) / 1e6);
                    }
                }
                free(event);
            }
            QThread::usleep(1000);
        }
        // A ping still unanswered has waited this long at least.
        const qint64 end = benchClock().nsecsElapsed();
        for (size_t i = 0; i < sent.size(); ++i) {
            if (!answered[i]) {
                roundTripsMs.push_back(double(end - sent[i]) / 1e6);
            }
        }
        xcb_disconnect(connection);
    }

private:
    xcb_window_t m_window;
    QAtomicInt m_running = 1;
};

// The chart's first drawing of a year of months in the window, timed by the pings.
int measureFirstDraw(QApplication& app, bool chart3D)
{
    QTemporaryDir dir;
    AlwaysOnline probe;
    MainWindow form(StartMode::Interactive, probe, dir.filePath(QStringLiteral("Pegelwart.INI")));
    form.load();
    form.ticker().stop();
    auto* box3D = form.findChild<QCheckBox*>(QStringLiteral("chart3DCheckBox"));
    if (box3D && box3D->isChecked() != chart3D) {
        box3D->click();
    }
    form.show();

    std::unique_ptr<WindowPinger> pinger;
    QTimer::singleShot(500, &app, [&] {
        pinger = std::make_unique<WindowPinger>(xcb_window_t(form.windowHandle()->winId()));
        pinger->start();
    });
    QTimer::singleShot(700, &app, [&] {
        const QStringList names{"januar", "februar", "märz",      "april",   "mai",      "juni",
                                "juli",   "august",  "september", "oktober", "november", "dezember"};
        QList<ChartRow> rows;
        for (int r = 0; r < 12; ++r) {
            rows.append({QStringLiteral(" %1 2026").arg(names[r]), 400.0 + 75 * (r % 5), 1000});
        }
        // What an evaluation does with the chart.
        TrafficChart& chart = form.chart();
        chart.setChartVisible(true);
        chart.setShowLegend(true);
        chart.showRows(rows);
    });
    QTimer::singleShot(1700, &app, [&] {
        pinger->finish();
        app.quit();
    });
    app.exec();
    pinger->wait();
    const std::vector<double>& trips = pinger->roundTripsMs;
    std::printf("pings=%zu max_ping_ms=%.1f median_ping_ms=%.1f peak_rss_kb=%lld rss_kb=%lld drawing=%s\n",
                trips.size(), trips.empty() ? 0.0 : *std::max_element(trips.begin(), trips.end()),
                percentile(trips, 0.5), peakResidentKb(), residentKb(),
                form.chartControl().drawing() == ChartKind::ThreeD ? "3d" : "2d");
    return trips.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    benchClock().start();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--first-draw")) {
        return measureFirstDraw(app, args.at(2) == QLatin1String("3d"));
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: freeze_bench PORT [--3d]\n");
        return 2;
    }
    const QString port = args.at(1);
    const bool chart3D = args.contains(QStringLiteral("--3d"));

    QTemporaryDir dir;
    AlwaysOnline probe;
    MainWindow form(StartMode::Interactive, probe, dir.filePath(QStringLiteral("Pegelwart.INI")));
    form.load();
    form.show();
    form.ticker().stop();
    form.setAccountText(AccountField::Domain, QStringLiteral("127.0.0.1:") + port);
    form.setAccountText(AccountField::Limit, QStringLiteral("100000000"));
    form.setAccountText(AccountField::Login, QStringLiteral("messung"));
    form.setAccountText(AccountField::Password, QStringLiteral("geheim"));
    form.setCheckButtonEnabled(true);
    auto* box3D = form.findChild<QCheckBox*>(QStringLiteral("chart3DCheckBox"));
    if (chart3D && box3D && !box3D->isChecked()) {
        box3D->click();
    }

    DelayRecorder recorder;
    StampPoster poster(&recorder);
    QString outcome;
    auto end = [&](const QString& how) {
        if (!outcome.isEmpty()) {
            return;
        }
        outcome = how;
        // A little more, so that the handling of the end itself is measured too.
        QTimer::singleShot(300, &app, [&] {
            recorder.recording = false;
            poster.finish();
            app.quit();
        });
    };
    bool warned = false;
    double boxCpuPct = -1;
    double okMs = -1;
    QAtomicInteger<qint64> answeredAt = 0;
    std::unique_ptr<QThread> answerer;
    QObject::connect(&form.check(), &TrafficCheck::evaluated, &app, [&] {
        if (const qint64 answered = answeredAt.loadAcquire(); answered != 0) {
            okMs = double(benchClock().nsecsElapsed() - answered) / 1e6;
        }
        end(warned ? QStringLiteral("warned") : QStringLiteral("chart"));
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        if (form.check().stage() == CheckStage::ShowingRefusal) {
            end(QStringLiteral("refused"));
            box->accept();
            return;
        }
        if (warned) {
            return;
        }
        warned = true;
        // Answered from a thread of its own, as a user presses Enter whatever the window is busy with.
        answerer.reset(QThread::create([box, &boxCpuPct, &answeredAt] {
            // The chart's first drawing, asked for with the evaluation, may still run when the box opens.
            QThread::msleep(WarningSettleMs);
            const qint64 cpuAtOpen = processCpuNs();
            const qint64 openedAt = benchClock().nsecsElapsed();
            QThread::msleep(WarningOpenMs - WarningSettleMs);
            boxCpuPct = 100.0 * double(processCpuNs() - cpuAtOpen) / double(benchClock().nsecsElapsed() - openedAt);
            answeredAt.storeRelease(benchClock().nsecsElapsed());
            // The box lives until this answer closes it.
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        }));
        answerer->start();
    });
    watch.start(20);
    QTimer::singleShot(5 * 60 * 1000, &app, [&] { end(QStringLiteral("timeout")); });

    qint64 idleKb = -1;
    QTimer::singleShot(200, &app, [&] {
        idleKb = peakResidentKb();
        poster.start();
        form.findChild<QPushButton*>(QStringLiteral("checkButton"))->click();
    });
    app.exec();
    poster.wait();
    if (answerer) {
        answerer->wait();
    }

    const std::vector<double>& delays = recorder.delaysMs;
    std::printf("events=%zu max_ms=%.1f median_ms=%.1f p95_ms=%.1f busy_ms=%.1f peak_rss_kb=%lld box_cpu_pct=%.1f "
                "ok_ms=%.1f outcome=%s rows=%d idle_rss_kb=%lld\n",
                delays.size(), delays.empty() ? 0.0 : *std::max_element(delays.begin(), delays.end()),
                percentile(delays, 0.5), percentile(delays, 0.95), recorder.longestBusyMs, peakResidentKb(), boxCpuPct,
                okMs, qPrintable(outcome), form.chartControl().rowCount(), idleKb);
    return 0;
}
