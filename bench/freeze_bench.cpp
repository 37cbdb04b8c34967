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

#include <algorithm>
#include <cstdio>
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

} // namespace

int main(int argc, char* argv[])
{
    benchClock().start();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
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
