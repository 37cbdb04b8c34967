// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakeprobe.h"
#include "window/mainwindow.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace TestSupport;

namespace {

const QString AppId = QStringLiteral("example.korvex.Pegelwart");

QByteArray swaymsg(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("swaymsg"), arguments);
    return process.waitForFinished(5000) && process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
}

// The compositor's node of the first window that matches, searched depth first.
QJsonObject findNode(const QJsonObject& node, const std::function<bool(const QJsonObject&)>& matches)
{
    if (matches(node)) {
        return node;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node.value(QLatin1String(children)).toArray()) {
            const QJsonObject found = findNode(child.toObject(), matches);
            if (!found.isEmpty()) {
                return found;
            }
        }
    }
    return {};
}

QJsonObject windowNode(const std::function<bool(const QJsonObject&)>& matches)
{
    return findNode(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(),
                    matches);
}

QJsonObject programNode(qint64 pid)
{
    return windowNode([pid](const QJsonObject& node) {
        return node.value(QLatin1String("app_id")).toString() == AppId &&
               node.value(QLatin1String("pid")).toInteger() == pid;
    });
}

} // namespace

// The window as a native Wayland client of sway: the compositor places it, so only its size is
// kept, and a second start brings it forward with its activation token.
class TestWaylandWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void placementKeepsOnlyTheSize();
    void secondStartActivatesTheWindow();

private:
    QTemporaryDir m_dir;
    FakeProbe m_probe;
};

void TestWaylandWindow::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName().startsWith(QLatin1String("wayland")),
             qPrintable(QGuiApplication::platformName()));
    // The application id the program gives itself, which the compositor matches its rules with.
    QGuiApplication::setDesktopFileName(AppId);
    // Floating, the window gets the size it asks for, as on a stacking desktop; and the compositor
    // gives an activated window the focus instead of only marking it.
    QVERIFY(!swaymsg({QStringLiteral("for_window [app_id=\"%1\"] floating enable").arg(AppId)}).isEmpty());
    QVERIFY(!swaymsg({QStringLiteral("focus_on_window_activation focus")}).isEmpty());
}

void TestWaylandWindow::placementKeepsOnlyTheSize()
{
    // Placed last in an X11 session: 3000 twips from the left edge, 1500 from the top.
    QSettings settings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart"));
    settings.clear();
    settings.setValue(QStringLiteral("_Top"), QStringLiteral("1500"));
    settings.setValue(QStringLiteral("_Left"), QStringLiteral("3000"));
    settings.setValue(QStringLiteral("_Width"), QStringLiteral("9000"));
    settings.setValue(QStringLiteral("_Height"), QStringLiteral("7500"));
    settings.sync();

    auto form =
        std::make_unique<MainWindow>(StartMode::Interactive, m_probe, m_dir.filePath(QStringLiteral("Pegelwart.INI")));
    form->load();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The stored size at the screen's logical resolution, as the compositor shows it.
    const QSize expected(qRound(9000 / 1440.0 * form->logicalDpiX()), qRound(7500 / 1440.0 * form->logicalDpiY()));
    QJsonObject node;
    QTRY_VERIFY_WITH_TIMEOUT(!(node = programNode(QCoreApplication::applicationPid())).isEmpty(), 5000);
    const QJsonObject geometry = node.value(QLatin1String("geometry")).toObject();
    QCOMPARE(QSize(geometry.value(QLatin1String("width")).toInt(), geometry.value(QLatin1String("height")).toInt()),
             expected);

    // The user makes it larger, then ends the program.
    swaymsg({QStringLiteral("[pid=%1] resize set 800 640").arg(QCoreApplication::applicationPid())});
    QTRY_VERIFY_WITH_TIMEOUT(form->width() > expected.width() && form->height() > expected.height(), 5000);
    const QSize resized = form->frameGeometry().size();
    form->requestUnload(UnloadReason::Program);
    QVERIFY(form->isUnloaded());

    settings.sync();
    // The X11 position is still there for the next X11 session; the size is the new one.
    QCOMPARE(settings.value(QStringLiteral("_Top")).toString(), QStringLiteral("1500"));
    QCOMPARE(settings.value(QStringLiteral("_Left")).toString(), QStringLiteral("3000"));
    QCOMPARE(settings.value(QStringLiteral("_Width")).toFloat(), float(resized.width() * 1440.0 / form->logicalDpiX()));
    QCOMPARE(settings.value(QStringLiteral("_Height")).toFloat(),
             float(resized.height() * 1440.0 / form->logicalDpiY()));
}

void TestWaylandWindow::secondStartActivatesTheWindow()
{
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
    QProcess first;
    first.setProcessChannelMode(QProcess::ForwardedChannels);
    first.start(QStringLiteral(PW_PROGRAM), {});
    QVERIFY(first.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!programNode(first.processId()).isEmpty(), 10000);

    // Another window takes the focus, as the user turns to another program.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Anderes Programm"));
    other.resize(640, 480);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QTRY_VERIFY_WITH_TIMEOUT(!programNode(first.processId()).value(QLatin1String("focused")).toBool(), 5000);

    // The launcher gets a token from the compositor for the start it makes.
    QProcess tokenSource;
    tokenSource.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(PW_SOURCE_DIR "/tests/support/wayland-token.py")});
    QVERIFY(tokenSource.waitForFinished(10000));
    QCOMPARE(tokenSource.exitCode(), 0);
    const QByteArray token = tokenSource.readAllStandardOutput().trimmed();
    QVERIFY(!token.isEmpty());

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(token));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(PW_PROGRAM), {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(programNode(first.processId()).value(QLatin1String("focused")).toBool(), 5000);

    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

QTEST_MAIN(TestWaylandWindow)
#include "tst_waylandwindow.moc"
