/*
 * Tests the main window Form1 through Qt Test, one fresh window per test slot. Each slot builds a
 * Form1 with makeForm over a temporary INI path and the shared FakeProbe, calls Form_Load, then
 * checks widgets found by object name, stored settings, emitted signals and tray state. init gives
 * every test its own directory, probe and empty application settings, so nothing one test stores
 * leaks into the next. writeAccount must run before Form_Load, because the load is what reads the
 * encoded account fields. The slots with a _data partner run once per row, fetching columns with
 * QFETCH or QTEST.
 */
#include "components/chartcontrol.h"
#include "core/form1.h"
#include "fakeprobe.h"
#include "modalanswer.h"
#include "system/appsettings.h"
#include "system/inifile.h"
#include "system/storedtext.h"
#include "tray/trayicon.h"
#include "util/twips.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

// The main window as a user meets it: its controls, the start-up from the stored fields and
// options, hiding, closing and ending.
class TestForm1 : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsAsDesigned_data();
    void controlsAsDesigned();
    void captionsKeysAndFonts();
    void tabOrder();
    void accessibleNames();
    void startsFromStoredAccountFields();
    void checkButtonFollowsAccountData_data();
    void checkButtonFollowsAccountData();
    void statusTextHasLeadingBlank();
    void commandLineStartsAutomaticCheck_data();
    void commandLineStartsAutomaticCheck();
    void closeButtonHidesAndStoresPlacement();
    void hideButtonHidesWithoutStoringPlacement();
    void endUnloads();
    void sessionEndClosesSilently();
    void trayPressBringsWindowBack();
    void noConnectionLibraryEndsAtOnce();

private:
    // Only constructs the window; every caller still has to call Form_Load, which is where stored
    // fields, options and the tray icon come into play.
    std::unique_ptr<Form1> makeForm(const QStringList& arguments = {});
    // Writes the four fields in this order under keys 0 to 3 of section "common", so domain is key
    // 0, limit key 1, login key 2 and password key 3.
    void writeAccount(const QString& domain, const QString& limit, const QString& login, const QString& password);

    // Recreated in init and destroyed in cleanup, which removes the INI file written during the
    // test.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
    // Passed to every Form1; tests set its name or level before Form_Load to steer how the load
    // behaves.
    FakeProbe m_probe;
};

// Runs before each test slot, so every slot starts with no INI file, a default probe and no stored
// placement.
void TestForm1::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = m_dir->filePath(QStringLiteral("Pegelwart.INI"));
    // Resets the probe, so a cleared name or a level of 0 from one test does not carry into the
    // next.
    m_probe = FakeProbe();
    // Clearing the settings is what lets hideButtonHidesWithoutStoringPlacement expect "-1" for
    // _Top and lets the close test prove that the placement keys were written by itself.
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
}

void TestForm1::cleanup()
{
    // Drops handlers queued by onNextModal or answerMessageBox that never fired, so they cannot
    // answer a dialog in a later test.
    cancelPendingAnswers();
    m_dir.reset();
}

std::unique_ptr<Form1> TestForm1::makeForm(const QStringList& arguments)
{
    auto form = std::make_unique<Form1>(arguments, m_probe, m_ini);
    return form;
}

void TestForm1::writeAccount(const QString& domain, const QString& limit, const QString& login, const QString& password)
{
    // Random source that EncodeStoredText uses while encoding each value.
    SystemStoredTextRandom random;
    IniStore ini;
    const QString values[] = {domain, limit, login, password};
    for (int i = 0; i < 4; ++i) {
        // The key is the field index as text, and the encoded value rather than the plain text
        // goes into the file, so the later reads in Form_Load have to decode it to match.
        QVERIFY(ini.WriteIniValue(QStringLiteral("common"), QString::number(i),
                                  *ZKSAMMLUNG2DIVFU::EncodeStoredText(values[i], random), m_ini));
    }
}

void TestForm1::controlsAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    // Rectangles are in twips and relative to each widget's parent, which is why Btn0 in Frame3
    // and PropTB9 in Frame1 share the offset 180, 360.
    QTest::newRow("Frame1") << "Frame1" << QRect(60, 60, 4755, 5895);
    QTest::newRow("Layer") << "Layer" << QRect(120, 300, 4515, 5415);
    QTest::newRow("Frame2") << "Frame2" << QRect(4920, 60, 3375, 3735);
    QTest::newRow("PropTB9") << "PropTB9" << QRect(180, 360, 1515, 315);
    QTest::newRow("PropTB0") << "PropTB0" << QRect(1680, 360, 1515, 315);
    QTest::newRow("PropTB6") << "PropTB6" << QRect(180, 720, 1515, 315);
    QTest::newRow("PropTB2") << "PropTB2" << QRect(1680, 720, 1515, 315);
    QTest::newRow("PropTB7") << "PropTB7" << QRect(180, 1080, 1515, 315);
    QTest::newRow("PropTB3") << "PropTB3" << QRect(1680, 1080, 1515, 315);
    QTest::newRow("PropTB8") << "PropTB8" << QRect(180, 1440, 1515, 315);
    QTest::newRow("PropTB1") << "PropTB1" << QRect(1680, 1440, 1515, 315);
    QTest::newRow("UsingLANChk") << "UsingLANChk" << QRect(180, 1800, 2175, 375);
    QTest::newRow("ProxyChk") << "ProxyChk" << QRect(180, 2160, 1995, 375);
    QTest::newRow("AutoStartChk") << "AutoStartChk" << QRect(180, 2520, 1365, 375);
    QTest::newRow("AutoUnloadChk") << "AutoUnloadChk" << QRect(180, 2880, 1725, 375);
    QTest::newRow("Do3DChartChk") << "Do3DChartChk" << QRect(180, 3240, 2295, 375);
    QTest::newRow("Frame3") << "Frame3" << QRect(4920, 3900, 3375, 2055);
    QTest::newRow("Btn0") << "Btn0" << QRect(180, 360, 1305, 375);
    QTest::newRow("Btn1") << "Btn1" << QRect(1560, 360, 1635, 375);
    QTest::newRow("Btn20") << "Btn20" << QRect(180, 840, 915, 375);
    QTest::newRow("Btn21") << "Btn21" << QRect(1140, 840, 1035, 375);
    QTest::newRow("Btn22") << "Btn22" << QRect(2220, 840, 975, 375);
    QTest::newRow("Image1") << "Image1" << QRect(180, 1380, 3015, 495);
}

void TestForm1::controlsAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    auto form = makeForm();
    QVERIFY(form->Form_Load());
    auto* widget = form->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    // Each coordinate and size is converted and rounded on its own at the primary screen's logical
    // DPI, and the comparison is exact, so the form has to place its widgets with the same
    // per-value rounding.
    auto px = [dpi](int t) { return qRound(Twips::toPixels(t, dpi)); };
    QCOMPARE(widget->geometry(), QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
}

void TestForm1::captionsKeysAndFonts()
{
    auto form = makeForm();
    auto* lan = form->findChild<QCheckBox*>(QStringLiteral("UsingLANChk"));
    // Checked before Form_Load on purpose: the grayed state shows that the load, not the
    // constructor, sets the stored value.
    QCOMPARE(lan->checkState(), Qt::PartiallyChecked); // grayed until the load applies the stored state
    QVERIFY(form->Form_Load());
    QCOMPARE(form->windowTitle(), QStringLiteral("Pegelwart"));
    QVERIFY(!form->windowIcon().isNull());

    // The ampersand marks the mnemonic letter, so "&Prüfen" gives Alt+P; the captions are compared
    // exactly as written here.
    const QList<QPair<QString, QString>> captions = {{"Btn0", "&Prüfen"},
                                                     {"Btn1", "&Ausblenden"},
                                                     {"Btn20", "&Info"},
                                                     {"Btn21", "&Hilfe"},
                                                     {"Btn22", "&Ende"},
                                                     {"UsingLANChk", "Benutze &LAN"},
                                                     {"ProxyChk", "Benutze Prox&y"},
                                                     {"AutoStartChk", "Auto&start"},
                                                     {"AutoUnloadChk", "Autosto&p"},
                                                     {"Do3DChartChk", "3D-Darstelllung"}};
    for (const auto& [name, caption] : captions) {
        auto* button = form->findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), caption);
    }
    for (const char* frame : {"Frame1", "Frame2", "Frame3"}) {
        QVERIFY(form->findChild<QGroupBox*>(QLatin1String(frame))->font().bold());
    }
    QCOMPARE(form->findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(),
             QStringLiteral("Monatlicher Traffic in MB"));
    QCOMPARE(form->findChild<QGroupBox*>(QStringLiteral("Frame2"))->title(), QStringLiteral("Einstellungen"));
    QCOMPARE(form->findChild<QGroupBox*>(QStringLiteral("Frame3"))->title(), QStringLiteral("Steuerung"));
    QVERIFY(form->findChild<QPushButton*>(QStringLiteral("Btn0"))->font().bold());
    QVERIFY(form->findChild<QPushButton*>(QStringLiteral("Btn1"))->font().bold());
    // Only the two main buttons are bold; the end button keeps the normal font.
    QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("Btn22"))->font().bold());
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("PropTB3"))->echoMode(), QLineEdit::Password);
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("PropTB0"))->echoMode(), QLineEdit::Normal);

    // The chart lies hidden over the chart area; the red notice sits in its middle.
    auto* layer = form->findChild<QWidget*>(QStringLiteral("Layer"));
    auto* chart = form->findChild<ChartControl*>(QStringLiteral("MyChart"));
    QCOMPARE(chart->parentWidget(), layer);
    // The chart covers the whole Layer from its top-left corner.
    QCOMPARE(chart->geometry(), QRect(QPoint(0, 0), layer->size()));
    QVERIFY(!chart->isChartVisible());
    auto* label = form->findChild<QLabel*>(QStringLiteral("Label1"));
    QCOMPARE(label->text(), QStringLiteral("Es liegen noch noch keine Daten zur Auswertung vor ..."));
    // A tolerance of one pixel absorbs integer halving, for example a layer 301 wide gives 150
    // while the label's centre may fall on 151.
    QVERIFY(qAbs(label->geometry().center().x() - layer->width() / 2) <= 1);
    QVERIFY(qAbs(label->geometry().center().y() - layer->height() / 2) <= 1);

    // The status bar runs along the bottom of the window.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Allows up to two pixels between the status bar's bottom edge and the window height, for
    // frame or rounding.
    QVERIFY(form->statusBar()->geometry().bottom() >= form->height() - 2);
}

void TestForm1::tabOrder()
{
    auto form = makeForm();
    QVERIFY(form->Form_Load());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // PropTB9, PropTB6, PropTB7 and PropTB8 are absent from the expected order, so the walk below
    // has to pass over them as well.
    const QStringList expected = {"PropTB0",       "PropTB2",      "PropTB3", "PropTB1", "UsingLANChk", "AutoStartChk",
                                  "AutoUnloadChk", "Do3DChartChk", "Btn1",    "Btn20",   "Btn21",       "Btn22"};
    // ProxyChk is disabled while "Benutze LAN" is clear and "&Prüfen" while fields are empty,
    // so the keyboard passes over both.
    form->findChild<QWidget*>(QStringLiteral("PropTB0"))->setFocus();
    // The focus chain is walked by hand instead of sending Tab keys, skipping every widget that
    // lacks tab focus or is disabled or hidden; the names reached are collected and compared with
    // the expected order.
    QStringList seen = {QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        QWidget* next = QApplication::focusWidget()->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || !next->isVisible()) {
            next = next->nextInFocusChain();
        }
        next->setFocus(Qt::TabFocusReason);
        seen << next->objectName();
    }
    QCOMPARE(seen, expected);
}

void TestForm1::accessibleNames()
{
    auto form = makeForm();
    QVERIFY(form->Form_Load());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Names come from the accessibility interface, so they reflect accessible names, not captions;
    // "Prüfen" drops the mnemonic ampersand.
    const QList<QPair<QString, QString>> names = {{"PropTB0", "Domain-Name"},  {"PropTB1", "Limit in MB"},
                                                  {"PropTB2", "Login"},        {"PropTB3", "Passwort"},
                                                  {"Btn0", "Prüfen"},          {"UsingLANChk", "Benutze LAN"},
                                                  {"Frame2", "Einstellungen"}, {"StatusDisplay", "Status"}};
    for (const auto& [object, name] : names) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(form->findChild<QWidget*>(object));
        QVERIFY2(iface, qPrintable(object));
        QCOMPARE(iface->text(QAccessible::Name), name);
    }
    auto* password = form->findChild<QLineEdit*>(QStringLiteral("PropTB3"));
    password->setText(QStringLiteral("streng-geheim"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(password);
    QVERIFY(iface->state().passwordEdit);
    // The value reported to assistive tools must not reveal the typed password.
    QVERIFY(!iface->text(QAccessible::Value).contains(QStringLiteral("geheim")));
}

void TestForm1::startsFromStoredAccountFields()
{
    // The backslash and the umlaut check that encoding, the INI file and decoding keep such
    // characters intact.
    writeAccount(QStringLiteral("www.beispiel.de"), QStringLiteral("1500"), QStringLiteral("web123"),
                 QStringLiteral("Pässwort\\1"));
    auto form = makeForm();
    QVERIFY(form->Form_Load());
    QCOMPARE(form->accountText(0), QStringLiteral("www.beispiel.de"));
    QCOMPARE(form->accountText(1), QStringLiteral("1500"));
    QCOMPARE(form->accountText(2), QStringLiteral("web123"));
    QCOMPARE(form->accountText(3), QStringLiteral("Pässwort\\1"));
    QVERIFY(form->findChild<QPushButton*>(QStringLiteral("Btn0"))->isEnabled());
    QCOMPARE(form->core().IniFilePath, m_ini);
    // Nothing stored yet: the options come up with their defaults.
    QCOMPARE(form->optionState(OptionBox::UsingLAN), 0);
    QCOMPARE(form->optionState(OptionBox::Proxy), 0);
    QVERIFY(!form->findChild<QCheckBox*>(QStringLiteral("ProxyChk"))->isEnabled());
    // Default proxy name and port that the core holds when nothing is stored.
    QCOMPARE(form->core().ProxyName, QStringLiteral("MeinProxy"));
    QCOMPARE(form->core().ProxyPort, 8080);
    QVERIFY(form->core().FormLoaded);
}

void TestForm1::checkButtonFollowsAccountData_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("all there") << "d"
                               << "l"
                               << "p" << true;
    // A single blank counts as filled, so the button follows empty versus non-empty text without
    // trimming.
    QTest::newRow("blanks count") << " "
                                  << " "
                                  << " " << true;
    QTest::newRow("no domain") << ""
                               << "l"
                               << "p" << false;
    QTest::newRow("no login") << "d"
                              << ""
                              << "p" << false;
    QTest::newRow("no password") << "d"
                                 << "l"
                                 << "" << false;
    QTest::newRow("nothing") << ""
                             << ""
                             << "" << false;
}

void TestForm1::checkButtonFollowsAccountData()
{
    QFETCH(QString, domain);
    QFETCH(QString, login);
    QFETCH(QString, password);
    // The limit is always written empty, so only domain, login and password decide whether
    // "&Prüfen" is enabled.
    writeAccount(domain, QString(), login, password);
    auto form = makeForm();
    QVERIFY(form->Form_Load());
    QTEST(form->findChild<QPushButton*>(QStringLiteral("Btn0"))->isEnabled(), "enabled");
}

void TestForm1::statusTextHasLeadingBlank()
{
    auto form = makeForm();
    QVERIFY(form->Form_Load());
    auto* status = form->findChild<QLabel*>(QStringLiteral("StatusDisplay"));
    form->core().ShowStatus(QStringLiteral("Daten vollständig"));
    // ShowStatus puts one blank before the text; an empty text still leaves that single blank.
    QCOMPARE(status->text(), QStringLiteral(" Daten vollständig"));
    form->core().ShowStatus(QString());
    QCOMPARE(status->text(), QStringLiteral(" "));
}

void TestForm1::commandLineStartsAutomaticCheck_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("automatic");
    // The switch counts in any case and with surrounding blanks, only as the sole argument, and
    // only when the account is complete: the last row leaves the password empty.
    QTest::newRow("switch") << QStringList{"/AUTOSTART"} << true << true;
    QTest::newRow("lower case") << QStringList{"/autostart"} << true << true;
    QTest::newRow("blanks around") << QStringList{"  /AutoStart "} << true << true;
    QTest::newRow("further word") << QStringList{"/AUTOSTART", "x"} << true << false;
    QTest::newRow("other switch") << QStringList{"/START"} << true << false;
    QTest::newRow("none") << QStringList{} << true << false;
    QTest::newRow("incomplete account") << QStringList{"/AUTOSTART"} << false << false;
}

void TestForm1::commandLineStartsAutomaticCheck()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, complete);
    QFETCH(bool, automatic);
    // With complete false the password is written empty, which is the incomplete account of the
    // last row.
    writeAccount(QStringLiteral("d"), QString(), QStringLiteral("l"), complete ? QStringLiteral("p") : QString());
    auto form = makeForm(arguments);
    QVERIFY(form->Form_Load());
    QCOMPARE(form->core().AutoCheckMode, automatic);
    QVERIFY(!form->isVisible()); // shown by the caller, and only when not automatic
    // The tray icon is added on every row, whether or not the check is automatic.
    QVERIFY(form->trayIcon().added());
}

void TestForm1::closeButtonHidesAndStoresPlacement()
{
    auto form = makeForm();
    QVERIFY(form->Form_Load());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    // close() returns false because the close is refused: the window hides or minimizes, stays
    // loaded without emitting unloaded, and stores its placement.
    QVERIFY(!form->close());
    QVERIFY(!form->isVisible() || form->isMinimized());
    QCOMPARE(unloaded.count(), 0);
    QVERIFY(form->trayIcon().added());
    for (const char* key : {"_Top", "_Left", "_Width", "_Height"}) {
        // GetAppSetting falls back to the given default -1, returned as the text "-1", so any
        // other value means the key was written.
        QVERIFY2(ZKSAMMLUNG::GetAppSetting(QLatin1String(key), -1) != QStringLiteral("-1"), key);
    }
    QVERIFY(ZKSAMMLUNG::GetAppSetting(QStringLiteral("_Width"), -1).toDouble() > 0);
}

void TestForm1::hideButtonHidesWithoutStoringPlacement()
{
    auto form = makeForm();
    QVERIFY(form->Form_Load());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The hide button only hides; _Top still reads the default, and the window stays loaded.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Btn1")), Qt::LeftButton);
    QVERIFY(!form->isVisible() || form->isMinimized());
    QCOMPARE(ZKSAMMLUNG::GetAppSetting(QStringLiteral("_Top"), -1), QStringLiteral("-1"));
    QVERIFY(!form->isUnloaded());
}

void TestForm1::endUnloads()
{
    auto form = makeForm();
    QVERIFY(form->Form_Load());
    form->show();
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    // The end button unloads at once: one unloaded signal, tray icon removed, hook released,
    // ticker stopped and the placement stored.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("Btn22")), Qt::LeftButton);
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(form->isUnloaded());
    QVERIFY(!form->trayIcon().added());
    QVERIFY(!form->trayHook().hooked());
    QVERIFY(!form->ticker().isActive());
    QVERIFY(ZKSAMMLUNG::GetAppSetting(QStringLiteral("_Width"), -1).toDouble() > 0);
}

void TestForm1::sessionEndClosesSilently()
{
    auto form = makeForm();
    QVERIFY(form->Form_Load());
    form->show();
    bool asked = false;
    // Arms a handler for the next modal dialog with a 300 ms limit; if Unload asked anything, the
    // handler would set asked and reject the dialog.
    onNextModal(
        [&](QDialog* dialog) {
            asked = true;
            dialog->reject();
        },
        nullptr, 300);
    QSignalSpy unloaded(form.get(), &Form1::unloaded);
    // Unload with 2 must succeed and emit unloaded exactly once.
    QVERIFY(form->Unload(2));
    QCOMPARE(unloaded.count(), 1);
    // Waits past the handler's 300 ms limit so that a dialog opened late would still have been
    // seen.
    QTest::qWait(400);
    QVERIFY(!asked); // no transfer runs: nothing to ask
}

void TestForm1::trayPressBringsWindowBack()
{
    writeAccount(QStringLiteral("d"), QString(), QStringLiteral("l"), QStringLiteral("p"));
    auto form = makeForm({QStringLiteral("/AUTOSTART")});
    // Changed after makeForm but before Form_Load, so the test relies on the probe being read
    // during the load.
    m_probe.name.clear(); // offline: the automatic check waits
    QVERIFY(form->Form_Load());
    QVERIFY(form->core().AutoCheckMode);
    QVERIFY(!form->isVisible());
    // A press of the left button on the icon arrives as activation "Trigger".
    emit form->trayIcon().systemTrayIcon().activated(QSystemTrayIcon::Trigger);
    QVERIFY(form->isVisible());
    QVERIFY(!form->core().AutoCheckMode);
    form->hide();
    // A context activation brings back a hidden window as well.
    emit form->trayIcon().systemTrayIcon().activated(QSystemTrayIcon::Context);
    QVERIFY(form->isVisible());
}

void TestForm1::noConnectionLibraryEndsAtOnce()
{
    // A level of 0 makes Form_Load fail before the window sets itself up.
    m_probe.level = 0;
    auto form = makeForm();
    SeenDialog seen;
    // Answers the expected message box with Ok and records its text in seen, so the test does not
    // block on the dialog.
    answerMessageBox(QMessageBox::Ok, &seen);
    QVERIFY(!form->Form_Load());
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QStringLiteral("Ihr System ist nicht aktuell genug:\n\nSie müssen zumindest den Internet "
                                       "Explorer V4.0 installiert haben!"));
    // After the failed load no tray icon was added and FormLoaded stays false.
    QVERIFY(!form->trayIcon().added());
    QVERIFY(!form->core().FormLoaded);
}

// QTEST_MAIN creates the application object and runs every private slot in order; the moc include
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
