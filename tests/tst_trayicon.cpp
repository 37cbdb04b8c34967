#include "window/trayicon.h"
#include "window/traytip.h"

#include <QTest>

Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

// Which activation of the tray icon brings the window back, and the tip a notification area takes.
class TestTrayIcon : public QObject
{
    Q_OBJECT
private slots:
    void activations_data();
    void activations();
    void tipIsCut();
};

void TestTrayIcon::activations_data()
{
    QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
    QTest::addColumn<bool>("shows");
    QTest::newRow("left press") << QSystemTrayIcon::Trigger << true;
    QTest::newRow("right press") << QSystemTrayIcon::Context << true;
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

QTEST_GUILESS_MAIN(TestTrayIcon)
#include "tst_trayicon.moc"
