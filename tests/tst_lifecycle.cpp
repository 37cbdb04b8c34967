// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakeprobe.h"
#include "programcopy.h"
#include "programwindow.h"
#include "settings/inifile.h"
#include "settings/storedtext.h"
#include "window/mainwindow.h"

#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

using namespace TestSupport;

// The window's life on a desktop with a real window manager (openbox under Xvfb), which frames the
// window only once it is mapped.
class TestLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void placementRoundTripsAcrossStarts_data();
    void placementRoundTripsAcrossStarts();
    void autostartBoxRegistersWithTheSession();
    void sigtermStoresAndEnds();
    void restoringFromTheTaskBarEndsTheAutomaticCheck();
    void runningProgramDumpsNoCore();
    void secondStartLeavesTheFirstRunning();

private:
    std::unique_ptr<MainWindow> start();
    static QRect shownFrame(MainWindow& form);

    QTemporaryDir m_dir;
    FakeProbe m_probe;
};

void TestLifecycle::init()
{
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
}

std::unique_ptr<MainWindow> TestLifecycle::start()
{
    auto form =
        std::make_unique<MainWindow>(StartMode::Interactive, m_probe, m_dir.filePath(QStringLiteral("Pegelwart.INI")));
    form->load();
    form->show();
    return form;
}

QRect TestLifecycle::shownFrame(MainWindow& form)
{
    if (!QTest::qWaitForWindowExposed(&form)) {
        return {};
    }
    // Settled once the window manager's frame is around it and the window has its restored size.
    (void)QTest::qWaitFor([&] { return form.frameGeometry().size() != form.size(); }, 5000);
    QTest::qWait(300);
    return form.frameGeometry();
}

void TestLifecycle::placementRoundTripsAcrossStarts_data()
{
    QTest::addColumn<QRect>("moveTo");
    QTest::newRow("as placed first") << QRect();
    QTest::newRow("moved and resized by the user") << QRect(123, 87, 700, 560);
}

void TestLifecycle::placementRoundTripsAcrossStarts()
{
    QFETCH(QRect, moveTo);
    QRect expected;
    {
        auto form = start();
        QVERIFY(shownFrame(*form).isValid());
        QVERIFY2(form->frameGeometry().size() != form->size(), "openbox gave the window no frame");
        if (!moveTo.isNull()) {
            form->setGeometry(moveTo);
        }
        expected = shownFrame(*form);
        form->requestUnload(UnloadReason::Program);
        QVERIFY(form->isUnloaded());
    }
    // "&Ende" and a new start, three times over: the outer frame comes back where and as large as it was.
    for (int run = 1; run <= 3; ++run) {
        auto form = start();
        QCOMPARE(shownFrame(*form), expected);
        form->requestUnload(UnloadReason::Program);
    }
}

void TestLifecycle::autostartBoxRegistersWithTheSession()
{
    const QString entry = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart/Pegelwart.desktop");
    QFile::remove(entry);
    {
        auto form = start();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto* box = form->findChild<QCheckBox*>(QStringLiteral("autoStartCheckBox"));
        QVERIFY(!box->isChecked());
        QVERIFY(!QFile::exists(entry));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());
        QVERIFY(QFile::exists(entry));
        form->requestUnload(UnloadReason::Program);
    }
    auto form = start();
    auto* box = form->findChild<QCheckBox*>(QStringLiteral("autoStartCheckBox"));
    QVERIFY(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QVERIFY(!QFile::exists(entry));
    form->requestUnload(UnloadReason::Program);
}

namespace {

// The real program, started as the user or the session would start it, from a copy in a folder of
// its own: it keeps its account fields beside itself.
bool startProgram(QProcess& program, const QStringList& arguments = {})
{
    static QTemporaryDir folder;
    const QString copy = copyProgramInto(folder.path());
    if (copy.isEmpty()) {
        return false;
    }
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(copy, arguments);
    return program.waitForStarted(10000);
}

} // namespace

void TestLifecycle::restoringFromTheTaskBarEndsTheAutomaticCheck()
{
    // Started with the session on a desktop without a notification area, the window waits
    // minimised for the connection. Being mapped by the window manager changes nothing; the user
    // restoring it from the task bar ends the automatic mode, as a click on the tray icon does.
    const QString ini = m_dir.filePath(QStringLiteral("Pegelwart.INI"));
    SystemStoredTextRandom random;
    IniStore store;
    const QString values[] = {QStringLiteral("127.0.0.1:9"), QStringLiteral("1000"), QStringLiteral("l"),
                              QStringLiteral("p")};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(store.writeIniValue(QStringLiteral("common"), QString::number(i),
                                    *StoredText::encodeStoredText(values[i], random), ini));
    }
    m_probe.name.clear(); // offline: the automatic check waits
    auto form = std::make_unique<MainWindow>(StartMode::Autostart, m_probe, ini);
    form->load();
    QVERIFY(form->isMinimized());
    QTest::qWait(1000);
    QCOMPARE(form->check().autoCheck(), AutoCheck::WaitingForConnection);

    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("windowactivate"), QString::number(form->winId())}),
             0);
    QTRY_VERIFY_WITH_TIMEOUT(!form->isMinimized(), 5000);
    QTRY_COMPARE(form->check().autoCheck(), AutoCheck::Off);
    QFile::remove(ini);
}

void TestLifecycle::sigtermStoresAndEnds()
{
    QProcess program;
    QVERIFY(startProgram(program));
    QTRY_VERIFY_WITH_TIMEOUT(programWindowShown(program), 20000);
    // A desktop without a session manager, or a service manager, ends the program with SIGTERM.
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QSettings settings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart"));
    QVERIFY(settings.value(QStringLiteral("_Width")).toDouble() > 0);
}

void TestLifecycle::runningProgramDumpsNoCore()
{
    // Started by a user who allows core dumps: the program's memory holds the typed password.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    QCOMPARE(setrlimit(RLIMIT_CORE, &unlimited), 0);
    QProcess program;
    QVERIFY(startProgram(program));
    QTRY_VERIFY_WITH_TIMEOUT(programWindowShown(program), 20000);
    QFile limits(QStringLiteral("/proc/%1/limits").arg(program.processId()));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(limits.readAll());
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    // "Max core file size  <soft>  <hard>  bytes"
    const QRegularExpressionMatch core = QRegularExpression(QStringLiteral("^Max core file size\\s+(\\S+)\\s+(\\S+)"),
                                                            QRegularExpression::MultilineOption)
                                             .match(text);
    QVERIFY2(core.hasMatch(), qPrintable(text));
    QCOMPARE(core.captured(1), QStringLiteral("0"));
    QCOMPARE(core.captured(2), QStringLiteral("0"));
}

void TestLifecycle::secondStartLeavesTheFirstRunning()
{
    QProcess first;
    QVERIFY(startProgram(first));
    QTRY_VERIFY_WITH_TIMEOUT(programWindowShown(first), 20000);
    for (const QStringList& arguments : {QStringList{}, QStringList{QStringLiteral("/AUTOSTART")}}) {
        QProcess second;
        QVERIFY(startProgram(second, arguments));
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
    }
    QVERIFY(programWindowShown(first));
    first.terminate();
    QVERIFY(first.waitForFinished(10000));
    // Ended, it leaves the way free for the next start.
    QProcess next;
    QVERIFY(startProgram(next));
    QTRY_VERIFY_WITH_TIMEOUT(programWindowShown(next), 20000);
    next.terminate();
    QVERIFY(next.waitForFinished(10000));
}

QTEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
