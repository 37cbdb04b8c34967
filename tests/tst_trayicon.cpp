// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/statusnotifieritem.h"
#include "window/hideway.h"
#include "window/trayicon.h"
#include "window/traytip.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

// QTest can only hold these enums in data columns and QFETCH them once they are declared as
// metatypes.
Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)
Q_DECLARE_METATYPE(HideCause)
Q_DECLARE_METATYPE(HideWay)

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
    void busMenuFollowsTheMenu();
    void busMenuLabels_data();
    void busMenuLabels();
    void hideWays_data();
    void hideWays();
};

void TestTrayIcon::activations_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("shows");
    // Only Trigger brings the window back; Context opens the menu instead, and the other reasons
    // do nothing.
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
    // 80 characters come back as the first 63, the same limit as the tray hook's tip.
    QCOMPARE(trayTipText(longTip), QString(63, QLatin1Char('x')));
}

void TestTrayIcon::menuOffersTheWindowsCommands()
{
    TrayIcon tray;
    // QVERIFY stops the test here if the icon has no menu, before any action is looked up.
    QMenu* menu = tray.menu();
    QVERIFY(menu);
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << action->text();
    }
    // The labels are compared as a list, so both their order and their mnemonics must match.
    QCOMPARE(texts, (QStringList{QStringLiteral("&Einblenden"), QStringLiteral("&Prüfen"), QStringLiteral("&Ende")}));

    // Actions are found by object name, so the test relies on the names showAction, checkAction
    // and quitAction.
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
    // The check action is enabled again before each trigger, so each of the three actions emits
    // its signal exactly once.
    for (const char* name : {"showAction", "checkAction", "quitAction"}) {
        tray.setCheckEnabled(true);
        menu->findChild<QAction*>(QLatin1String(name))->trigger();
    }
    QCOMPARE(shows.count(), 1);
    QCOMPARE(checks.count(), 1);
    QCOMPARE(quits.count(), 1);
    // A disabled "&Prüfen" starts nothing.
    tray.setCheckEnabled(false);
    // Triggering a disabled QAction does nothing, so checkRequested stays at the single emission
    // from the loop.
    check->trigger();
    QCOMPARE(checks.count(), 1);
}

void TestTrayIcon::busMenuFollowsTheMenu()
{
    // The menu a tray on the bus shows has the same entries, greyed where the menu's are.
    TrayIcon tray;
    DBusMenu& busMenu = tray.statusNotifierItem().menu();
    // Entries are counted from 1: entry 1 shows the window, entry 2 checks and follows
    // setCheckEnabled, and entry 3 quits, in the menu's order.
    QCOMPARE(busMenu.entryCount(), 3);
    QVERIFY(busMenu.isEnabled(1));
    QVERIFY(!busMenu.isEnabled(2));
    tray.setCheckEnabled(true);
    QVERIFY(busMenu.isEnabled(2));
    QVERIFY(busMenu.isEnabled(3));
    // A choice there triggers the entry here, once the host has had its answer.
    QSignalSpy quits(&tray, &TrayIcon::quitRequested);
    // Emitting triggered(3) as the bus host would must end in exactly one quitRequested.
    emit busMenu.triggered(3);
    QCOMPARE(quits.count(), 1);
}

void TestTrayIcon::busMenuLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("busLabel");
    // A mnemonic & becomes _, a doubled && becomes a plain &, a literal _ is doubled, and a lone
    // trailing & is dropped.
    QTest::newRow("mnemonic") << QStringLiteral("&Prüfen") << QStringLiteral("_Prüfen");
    QTest::newRow("inside") << QStringLiteral("Auto&start") << QStringLiteral("Auto_start");
    QTest::newRow("plain ampersand") << QStringLiteral("A && B") << QStringLiteral("A & B");
    QTest::newRow("underscore") << QStringLiteral("a_b &c") << QStringLiteral("a__b _c");
    QTest::newRow("trailing ampersand") << QStringLiteral("Ende&") << QStringLiteral("Ende");
    QTest::newRow("none") << QStringLiteral("Ende") << QStringLiteral("Ende");
}

void TestTrayIcon::busMenuLabels()
{
    QFETCH(QString, label);
    QTEST(dbusMenuLabel(label), "busLabel");
}

void TestTrayIcon::hideWays_data()
{
    QTest::addColumn<HideCause>("cause");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("minimises");
    QTest::addColumn<HideWay>("way");
    // With a tray, the button and an automatic start hide the window. Without one, the window is
    // minimised where minimising works; otherwise only the button hides it, while an automatic
    // start or a lost tray leaves it shown.
    QTest::newRow("button, tray") << HideCause::User << true << true << HideWay::Hide;
    QTest::newRow("button, tray, Wayland") << HideCause::User << true << false << HideWay::Hide;
    QTest::newRow("button, no tray, X11") << HideCause::User << false << true << HideWay::Minimise;
    QTest::newRow("button, no tray, Wayland") << HideCause::User << false << false << HideWay::Hide;
    QTest::newRow("autostart, tray") << HideCause::AutomaticStart << true << false << HideWay::Hide;
    QTest::newRow("autostart, no tray, X11") << HideCause::AutomaticStart << false << true << HideWay::Minimise;
    QTest::newRow("autostart, no tray, Wayland") << HideCause::AutomaticStart << false << false << HideWay::StayShown;
    QTest::newRow("tray gone, X11") << HideCause::TrayGone << false << true << HideWay::Minimise;
    QTest::newRow("tray gone, Wayland") << HideCause::TrayGone << false << false << HideWay::StayShown;
}

void TestTrayIcon::hideWays()
{
    QFETCH(HideCause, cause);
    QFETCH(bool, tray);
    QFETCH(bool, minimises);
    QTEST(hideWay(cause, tray, minimises), "way");
}

QTEST_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
