// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakeprobe.h"
#include "window/mainwindow.h"
#include "window/trayicon.h"

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

// The tray icon in a real notification area (an XEmbed tray host under Xvfb), clicked with a real
// mouse; and the window's way back when there is no notification area at all.
class TestTray : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void clickOnIconBringsWindowBack();
    void withoutTrayTheWindowMinimises();
    void trayHostGoingAwayBringsWindowBack();
    void rightClickOpensTheMenu();

private:
    std::unique_ptr<MainWindow> loadForm();
    static bool xdotool(const QStringList& arguments);

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeProbe m_probe;
};

void TestTray::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
}

std::unique_ptr<MainWindow> TestTray::loadForm()
{
    auto form =
        std::make_unique<MainWindow>(StartMode::Interactive, m_probe, m_dir->filePath(QStringLiteral("Pegelwart.INI")));
    form->load();
    form->show();
    return form;
}

bool TestTray::xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

void TestTray::clickOnIconBringsWindowBack()
{
    // One window for both buttons: a second icon would dock where the tray host puts it later.
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QSystemTrayIcon& icon = *form->trayIcon().qtTrayIcon();
    QTRY_VERIFY_WITH_TIMEOUT(form->trayIcon().available(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(icon.geometry().isValid() && !icon.geometry().isEmpty(), 10000);
    QCOMPARE(icon.toolTip(), QStringLiteral(" Pegelwart: Klicken für Dialog ... "));

    for (const char* button : {"1"}) { // xdotool's left button
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("hideButton")), Qt::LeftButton);
        QTRY_VERIFY(!form->isVisible());
        // The tray host may still move the icon after docking it; a click beside it changes
        // nothing, so aim again at where it is now.
        for (int attempt = 0; attempt < 5 && !form->isVisible(); ++attempt) {
            const QPoint centre = icon.geometry().center();
            QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                             QStringLiteral("click"), QLatin1String(button)}));
            (void)QTest::qWaitFor([&] { return form->isVisible(); }, 2000);
        }
        QVERIFY2(form->isVisible(), button);
        QVERIFY(!form->isMinimized());
    }
}

void TestTray::withoutTrayTheWindowMinimises()
{
    auto form = loadForm();
    QVERIFY(form);
    if (form->trayIcon().available()) {
        QSKIP("runs where no notification area exists");
    }
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("hideButton")), Qt::LeftButton);
    // Hidden, it could never come back: it goes to the task bar instead.
    QTRY_VERIFY(form->isMinimized());
    QVERIFY(form->isVisible());
    form->close();
    QTRY_VERIFY(form->isMinimized());
    QVERIFY(!form->isUnloaded());
    // The icon is still added, so it docks once a notification area appears.
    QVERIFY(form->trayIcon().added());
}

void TestTray::trayHostGoingAwayBringsWindowBack()
{
    // The tray host is this test's own, so that it can end it and start a new one.
    const auto startTrayHost = [](QProcess& host) {
        host.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("bottom"),
                                              QStringLiteral("--align"), QStringLiteral("right")});
        return host.waitForStarted(10000);
    };
    QProcess host;
    QVERIFY(startTrayHost(host));
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    auto form = loadForm();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QSystemTrayIcon& icon = *form->trayIcon().qtTrayIcon();
    QTRY_VERIFY_WITH_TIMEOUT(icon.geometry().isValid() && !icon.geometry().isEmpty(), 10000);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("hideButton")), Qt::LeftButton);
    QTRY_VERIFY(!form->isVisible());

    // The panel crashes: the window comes back to the task bar, where the user finds it.
    host.kill();
    QVERIFY(host.waitForFinished(10000));
    QTRY_VERIFY_WITH_TIMEOUT(form->isVisible(), 10000);
    QVERIFY(form->isMinimized());
    QVERIFY(!form->isUnloaded());

    // A new tray host takes the icon again.
    QProcess newHost;
    QVERIFY(startTrayHost(newHost));
    QTRY_VERIFY_WITH_TIMEOUT(form->trayIcon().available(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(icon.geometry().isValid() && !icon.geometry().isEmpty(), 10000);
    newHost.terminate();
    newHost.waitForFinished(5000);
}

void TestTray::rightClickOpensTheMenu()
{
    auto form = loadForm();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QSystemTrayIcon& icon = *form->trayIcon().qtTrayIcon();
    QTRY_VERIFY_WITH_TIMEOUT(form->trayIcon().available(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(icon.geometry().isValid() && !icon.geometry().isEmpty(), 10000);
    QMenu* menu = icon.contextMenu();
    QVERIFY(menu);
    const auto openMenu = [&] {
        for (int attempt = 0; attempt < 5 && !menu->isVisible(); ++attempt) {
            const QPoint centre = icon.geometry().center();
            if (!xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                          QStringLiteral("click"), QStringLiteral("3")})) {
                return false;
            }
            (void)QTest::qWaitFor([&] { return menu->isVisible(); }, 2000);
        }
        return menu->isVisible();
    };
    const auto choose = [&](const char* name) {
        const QPoint target =
            menu->mapToGlobal(menu->actionGeometry(menu->findChild<QAction*>(QLatin1String(name))).center());
        return xdotool({QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y()),
                        QStringLiteral("click"), QStringLiteral("1")});
    };

    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("hideButton")), Qt::LeftButton);
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(openMenu());
    QVERIFY(!form->isVisible()); // the menu, not the window
    // Without account fields the check button is disabled, and so is "&Prüfen".
    QVERIFY(!menu->findChild<QAction*>(QStringLiteral("checkAction"))->isEnabled());
    QVERIFY(choose("showAction"));
    QTRY_VERIFY(form->isVisible());
    QVERIFY(!form->isMinimized());
    QTRY_VERIFY(!menu->isVisible());

    QVERIFY(openMenu());
    QVERIFY(choose("quitAction"));
    QTRY_VERIFY(form->isUnloaded());
    QVERIFY(!form->trayIcon().added());
}

QTEST_MAIN(TestTray)
#include "tst_tray.moc"
