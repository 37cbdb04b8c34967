// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// Driver of the soak run; bench/soak.sh builds and runs it against bench/soak_server.py.
//
// One program instance, built as the program builds it (the main window with its settings, check,
// transfer client and chart), makes checks one after another as the user makes them: a click on
// "&Prüfen", and OK on every box that appears. The next check starts when the last one is back at
// rest. The answers come in a fixed round: the statistics page, a page that is none, 401, 404, 500,
// a connection closed mid-body, a refused connection (the domain typed with a port nobody listens
// on) and a server that stops sending. After check 100 (in a shorter run, halfway), every 1000 and at
// the end the resident memory and the open file descriptors are recorded; the verdict compares the
// end with the first of them. A check that does not come back to rest within a minute fails the run.
//
//   soak_driver COUNT SERVER_PORT CLOSED_PORT TIMEOUT_MS

#include "app/startup.h"
#include "net/networkmanagerprobe.h"
#include "net/pagefetcher.h"
#include "settings/paths.h"
#include "window/mainwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

const QString Login = QStringLiteral("web4711");
const QString Password = QStringLiteral("soak-Passwort");
// Far above any month of the page, so that no limit warning comes.
const QString Limit = QStringLiteral("1000000");

/// What a check meets, in the order of the round.
enum class Answer { Page, OtherPage, WrongCredentials, NotFound, ServerError, ClosedMidBody, Refused, Stalled };
constexpr std::array Round = {Answer::Page,        Answer::OtherPage,     Answer::WrongCredentials, Answer::NotFound,
                              Answer::ServerError, Answer::ClosedMidBody, Answer::Refused,          Answer::Stalled};

const char* answerName(Answer answer)
{
    switch (answer) {
    case Answer::Page:
        return "page";
    case Answer::OtherPage:
        return "other page";
    case Answer::WrongCredentials:
        return "401";
    case Answer::NotFound:
        return "404";
    case Answer::ServerError:
        return "500";
    case Answer::ClosedMidBody:
        return "closed mid-body";
    case Answer::Refused:
        return "refused connection";
    case Answer::Stalled:
        return "time-out";
    }
    return "";
}

/// The start of the refusal's failure report each answer leads to; empty for a page that is read.
QString expectedReport(Answer answer)
{
    switch (answer) {
    case Answer::Page:
    case Answer::OtherPage:
        return {};
    case Answer::WrongCredentials:
        return QStringLiteral("Fehlerbericht: 401:");
    case Answer::NotFound:
        return QStringLiteral("Fehlerbericht: 404:");
    case Answer::ServerError:
        return QStringLiteral("Fehlerbericht: 500:");
    case Answer::ClosedMidBody:
        return QStringLiteral("Fehlerbericht: 2:");
    case Answer::Refused:
        return QStringLiteral("Fehlerbericht: 1:");
    case Answer::Stalled:
        return QStringLiteral("Fehlerbericht: 4:");
    }
    return {};
}

struct Sample
{
    int checks = 0;
    long rssKb = 0;
    int fds = 0;
    long heapKb = 0;
    int threads = 0;
    double seconds = 0;
};

long statusField(const QByteArray& status, const QByteArray& name)
{
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith(name + ':')) {
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

Sample takeSample(int checks, double seconds)
{
    QFile file(QStringLiteral("/proc/self/status"));
    file.open(QIODevice::ReadOnly);
    const QByteArray status = file.readAll();
    file.close();
    Sample sample;
    sample.checks = checks;
    sample.rssKb = statusField(status, "VmRSS");
    sample.threads = int(statusField(status, "Threads"));
    // Counted with the file above closed; the listing's own descriptor is left out by QDir.
    sample.fds = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    const struct mallinfo2 heap = mallinfo2();
    sample.heapKb = long((heap.uordblks + heap.hblkhd) / 1024);
    sample.seconds = seconds;
    return sample;
}

class Soak : public QObject
{
public:
    Soak(MainWindow& window, int count, int serverPort, int closedPort)
        : m_window(window)
        , m_count(count)
        , m_domain(QStringLiteral("127.0.0.1:%1").arg(serverPort))
        , m_closedDomain(QStringLiteral("127.0.0.1:%1").arg(closedPort))
    {
        m_checkButton = window.findChild<QPushButton*>(QStringLiteral("checkButton"));
        connect(&window.check(), &TrafficCheck::stageChanged, this, [this](CheckStage stage) {
            // The stage changes before the step's action runs (the chart, the success): the
            // check is looked at once the event loop is back.
            if (stage == CheckStage::Idle) {
                QTimer::singleShot(0, this, [this] { onCheckEnded(); });
            }
        });
        connect(&window.check(), &TrafficCheck::evaluated, this, [this] { m_evaluated = true; });
        qApp->installEventFilter(this);
        m_stuck.setSingleShot(true);
        m_stuck.setInterval(StuckMs);
        connect(&m_stuck, &QTimer::timeout, this, [this] {
            std::printf("check %d (%s) did not end within %d s\nFAIL\n", m_started, answerName(current()),
                        StuckMs / 1000);
            std::fflush(stdout);
            QCoreApplication::exit(1);
        });
    }

    /// Types the account as the user does: each field filled, then confirmed with Return.
    void typeAccount()
    {
        typeField("domainEdit", m_domain);
        typeField("loginEdit", Login);
        typeField("passwordEdit", Password);
        typeField("limitEdit", Limit);
    }

    void start()
    {
        m_clock.start();
        startCheck();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every box of the window is answered as the user answers it once it is on the screen.
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                m_boxes.append(box);
                QTimer::singleShot(0, this, [this] { answerBoxes(); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void typeField(const char* name, const QString& text)
    {
        auto* edit = m_window.findChild<QLineEdit*>(QLatin1String(name));
        edit->setText(text);
        // The window stores a field when it is left or confirmed, not on every editingFinished.
        emit edit->returnPressed();
    }

    Answer current() const { return Round[size_t(m_started - 1) % Round.size()]; }

    void startCheck()
    {
        ++m_started;
        m_evaluated = false;
        m_report.clear();
        m_otherBoxes = 0;
        if (current() == Answer::Refused) {
            typeField("domainEdit", m_closedDomain);
        }
        m_stuck.start();
        m_checkButton->click();
    }

    void answerBoxes()
    {
        while (!m_boxes.isEmpty()) {
            QMessageBox* box = m_boxes.takeFirst();
            if (!box || !box->isVisible()) {
                continue;
            }
            const bool refusal = box->text().startsWith(QStringLiteral("Bei den erhaltenen Daten"));
            if (refusal) {
                m_report = box->detailedText();
            } else {
                ++m_otherBoxes;
                if (m_otherBoxes == 1 && m_unexpected < 5) {
                    std::fprintf(stderr, "check %d: unexpected box: %s\n", m_started, qPrintable(box->text()));
                }
            }
            box->button(QMessageBox::Ok)->click();
        }
    }

    void onCheckEnded()
    {
        m_stuck.stop();
        const Answer answer = current();
        if (answer == Answer::Refused) {
            typeField("domainEdit", m_domain);
        }
        const QString expected = expectedReport(answer);
        const bool asExpected =
            m_otherBoxes == 0 && (answer == Answer::Page        ? m_evaluated && m_report.isEmpty()
                                  : answer == Answer::OtherPage ? !m_evaluated && m_report.isEmpty()
                                                                : !m_evaluated && m_report.startsWith(expected));
        if (!asExpected && ++m_unexpected <= 5) {
            std::fprintf(stderr, "check %d (%s): evaluated=%d report=\"%s\"\n", m_started, answerName(answer),
                         int(m_evaluated), qPrintable(m_report));
        }
        const bool sampleDue = m_started == baseline() || m_started % 1000 == 0 || m_started == m_count;
        if (!sampleDue) {
            continueOrFinish();
            return;
        }
        // The last transfer's client and connection are released on the way back to the event
        // loop; the sample waits for that, so each one sees the program at rest.
        const double seconds = m_clock.elapsed() / 1000.0;
        QTimer::singleShot(SettleMs, this, [this, seconds] {
            m_samples.append(takeSample(m_started, seconds));
            printSample(m_samples.constLast());
            continueOrFinish();
        });
    }

    /// The check after which the first sample is taken: 100, or halfway in a shorter run.
    int baseline() const { return std::max(1, std::min(100, m_count / 2)); }

    void continueOrFinish()
    {
        if (m_started < m_count) {
            startCheck();
        } else {
            finish();
        }
    }

    static void printSample(const Sample& s)
    {
        std::printf("%8d %10ld %5d %10ld %8d %10.1f\n", s.checks, s.rssKb, s.fds, s.heapKb, s.threads, s.seconds);
        std::fflush(stdout);
    }

    void finish()
    {
        const double seconds = m_clock.elapsed() / 1000.0;
        const Sample* first = nullptr;
        for (const Sample& s : std::as_const(m_samples)) {
            if (s.checks == baseline() && s.checks < m_count) {
                first = &s;
            }
        }
        const Sample& last = m_samples.constLast();
        std::printf("\n%d checks in %.1f s: %.1f checks/s (the pauses of %d ms before the samples included)\n", m_count,
                    seconds, m_count / seconds, SettleMs * int(m_samples.size()));
        // A check that met another answer than its turn in the round (a stray time-out on a busy
        // machine) is listed above; the verdict is about the program's growth alone.
        std::printf("answers: %d as the round has them, %d otherwise\n", m_count - m_unexpected, m_unexpected);
        bool pass = false;
        if (!first) {
            std::printf("fewer than 2 checks: nothing to compare\n");
        } else {
            const long rssGrowth = last.rssKb - first->rssKb;
            const int fdGrowth = last.fds - first->fds;
            const bool rssFlat = std::labs(rssGrowth) <= 1024;
            const bool fdsFlat = fdGrowth == 0;
            std::printf("resident memory:  %ld KB after %d checks, %ld KB at the end: %+ld KB (at most 1024): %s\n",
                        first->rssKb, first->checks, last.rssKb, rssGrowth, rssFlat ? "flat" : "GROWN");
            std::printf("heap in use:      %ld KB after %d checks, %ld KB at the end: %+ld KB\n", first->heapKb,
                        first->checks, last.heapKb, last.heapKb - first->heapKb);
            std::printf("open descriptors: %d after %d checks, %d at the end: %+d: %s\n", first->fds, first->checks,
                        last.fds, fdGrowth, fdsFlat ? "flat" : "GROWN");
            pass = rssFlat && fdsFlat;
        }
        std::printf("%s\n", pass ? "PASS" : "FAIL");
        std::fflush(stdout);
        QCoreApplication::exit(pass ? 0 : 1);
    }

    static constexpr int SettleMs = 200;
    /// The longest a check may take: its time-outs and boxes take far less.
    static constexpr int StuckMs = 60000;

    MainWindow& m_window;
    const int m_count;
    const QString m_domain;
    const QString m_closedDomain;
    QPushButton* m_checkButton = nullptr;
    QElapsedTimer m_clock;
    int m_started = 0;
    bool m_evaluated = false;
    QString m_report;
    int m_otherBoxes = 0;
    int m_unexpected = 0;
    QList<QPointer<QMessageBox>> m_boxes;
    QList<Sample> m_samples;
    QTimer m_stuck;
};

// The offscreen platform says this for every box it shows; nothing else is dropped.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s COUNT SERVER_PORT CLOSED_PORT TIMEOUT_MS\n", argv[0]);
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const int serverPort = std::atoi(argv[2]);
    const int closedPort = std::atoi(argv[3]);
    const int timeoutMs = std::atoi(argv[4]);

    Startup::describeApplication();
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    // The table's figures with a decimal point, whatever the program's German locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setQuitOnLastWindowClosed(false);
    Startup::loadQtTranslations(app);
    SystemConnectionProbe probe;
    if (!Startup::passConnectionGate(probe)) {
        return 1;
    }
    MainWindow window(StartMode::Interactive, probe, Paths::getUserConfigFolder() + QStringLiteral("Pegelwart.INI"));
    window.load();
    window.show();
    // The server that stops sending is given up after this long without data.
    window.pageTransfer().setTimeout(timeoutMs);

    Soak soak(window, count, serverPort, closedPort);
    soak.typeAccount();
    std::printf("%8s %10s %5s %10s %8s %10s\n", "checks", "VmRSS KB", "fds", "heap KB", "threads", "seconds");
    QTimer::singleShot(0, &soak, [&soak] { soak.start(); });
    return app.exec();
}
