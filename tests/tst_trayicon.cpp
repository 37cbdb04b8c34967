// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/trayicon.h"
#include "window/traytip.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

// Which activation of the tray icon brings the window back, the tip a notification area takes and
// the icon's menu.
class TestTrayIcon : public QObject
{
    Q_OBJECT
private slots:
    void activations_data();
    void activations();
    void tipIsCut();
    void menuOffersTheWindowsCommands();
};

void TestTrayIcon::activations_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("shows");
    QTest::newRow("left press") << QSystemTrayIcon::Trigger << true;
    QTest::newRow("right press opens the menu") << QSystemTrayIcon::Context << false;
    QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << false;
    QTest::newRow("middle press") << QSystemTrayIcon::MiddleClick << false;
    QTest::newRow("unknown") << QSystemTrayIcon::Unknown << false;
}

void TestTrayIcon::activations()
{
    QFETCH(QSystemTrayIcon::ActivationReason, reason);
    QTEST(activationShowsWindow(reason), "shows");
}

void TestTrayIcon::tipIsCut()
{
    const QString tip = QStringLiteral(" Pegelwart: Klicken für Dialog ... ");
    QCOMPARE(trayTipText(tip), tip);
    const QString longTip(80, QLatin1Char('x'));
    QCOMPARE(trayTipText(longTip), QString(63, QLatin1Char('x')));
}

void TestTrayIcon::menuOffersTheWindowsCommands()
{
    TrayIcon tray;
    QMenu* menu = tray.systemTrayIcon().contextMenu();
    QVERIFY(menu);
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << action->text();
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("&Einblenden"), QStringLiteral("&Prüfen"), QStringLiteral("&Ende")}));

    auto* check = menu->findChild<QAction*>(QStringLiteral("checkAction"));
    QVERIFY(check);
    QVERIFY(!check->isEnabled()); // as the check button before the account fields are read
    tray.setCheckEnabled(true);
    QVERIFY(check->isEnabled());
    tray.setCheckEnabled(false);
    QVERIFY(!check->isEnabled());

    QSignalSpy shows(&tray, &TrayIcon::showWindowRequested);
    QSignalSpy checks(&tray, &TrayIcon::checkRequested);
    QSignalSpy quits(&tray, &TrayIcon::quitRequested);
    for (const char* name : {"showAction", "checkAction", "quitAction"}) {
        tray.setCheckEnabled(true);
        menu->findChild<QAction*>(QLatin1String(name))->trigger();
    }
    QCOMPARE(shows.count(), 1);
    QCOMPARE(checks.count(), 1);
    QCOMPARE(quits.count(), 1);
    // A disabled "&Prüfen" starts nothing.
    tray.setCheckEnabled(false);
    check->trigger();
    QCOMPARE(checks.count(), 1);
}

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
