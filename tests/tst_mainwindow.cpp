// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/startup.h"
#include "chart/chartcontrol.h"
#include "fakeprobe.h"
#include "httptestserver.h"
#include "modalanswer.h"
#include "settings/appsettings.h"
#include "settings/inifile.h"
#include "settings/storedtext.h"
#include "util/twips.h"
#include "window/mainwindow.h"
#include "window/trayicon.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>

#include <cstdio>
#include <unistd.h>

using namespace TestSupport;

// The main window as a user meets it: its controls, the start-up from the stored fields and
// options, hiding, closing and ending.
namespace {

// What the code under test writes to standard error while it lives.
class StandardErrorCapture
{
public:
    // Flushes first, so anything already sitting in the stdio buffer goes to the real standard
    // error and not into the capture. If the temporary file cannot be opened, nothing is
    // redirected, m_saved stays -1 and release() has nothing to undo.
    StandardErrorCapture()
    {
        std::fflush(stderr);
        if (m_file.open()) {
            // Keeps a duplicate of the original descriptor 2 so that release() can put it back.
            // dup2 then points descriptor 2 at the temporary file, so both stdio and direct writes
            // to descriptor 2 land there.
            m_saved = ::dup(STDERR_FILENO);
            ::dup2(m_file.handle(), STDERR_FILENO);
        }
    }
    // Restores standard error even when text() is never called, for example when a QVERIFY leaves
    // the test early.
    ~StandardErrorCapture() { release(); }
    // Stops capturing before it reads, so nothing written after this call is caught. A second call
    // reads the same file again from its start and does not redirect anything anew.
    QString text()
    {
        release();
        // The writes through descriptor 2 moved the shared file offset to the end, so the read has
        // to start again from 0.
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    // Guarded by m_saved, so it does its work at most once; the destructor and text() may both
    // call it.
    void release()
    {
        if (m_saved >= 0) {
            // Buffered output still waiting in stdio must reach the file before descriptor 2 is
            // switched back. Otherwise it would end up on the real standard error.
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            // Marks the stream as restored, which makes later calls do nothing.
            m_saved = -1;
        }
    }
    // Receives everything written to descriptor 2 while the capture is active.
    QTemporaryFile m_file;
    // Duplicate of the original standard error descriptor, or -1 when nothing is redirected.
    int m_saved = -1;
};

// Which file cannot be written when the program ends.
enum class Unwritable { AccountFile, SettingsFile };

// Takes the application's quit events out of the way once the window has seen them.
class QuitSwallower : public QObject
{
public:
    // Set once a quit event has passed through this filter, so the test can tell that the quit got
    // past the window's own filter.
    bool swallowed = false;
    // Installed on the application, it sees events for every object. Only QEvent::Quit is taken:
    // returning true keeps it from reaching the application, so running event loops do not end.
    // Every other event passes on unchanged.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Quit) {
            swallowed = true;
            return true;
        }
        return false;
    }
};

} // namespace

// Registers both enums with the meta-type system, so they can be used as QTest data columns and
// read back with QFETCH.
Q_DECLARE_METATYPE(UnloadReason)
Q_DECLARE_METATYPE(Unwritable)

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and every data row, so each of them starts with a fresh
    // folder, a default probe and empty settings.
    void init();
    // Runs after every row, even a failed one, and removes that row's folder.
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
    void autostartStartsAutomaticCheck_data();
    void autostartStartsAutomaticCheck();
    void closeButtonHidesAndStoresPlacement();
    void hideButtonHidesWithoutStoringPlacement();
    void endUnloads();
    void sessionEndClosesSilently();
    void failedStoreAtTheEndIsReported_data();
    void failedStoreAtTheEndIsReported();
    void quitFromOutsideEndsWithoutAskingDuringATransfer();
    void trayPressBringsWindowBack();
    void trayMenuFollowsTheButtons();
    void tickerRunsOnlyWhileNeeded();
    void noConnectionLibraryEndsAtOnce();
    void applicationIdNamesTheMenuEntry();
    void boxesAnswerEnterAndEscapeAsTheirButtonsSay_data();
    void boxesAnswerEnterAndEscapeAsTheirButtonsSay();

private:
    // Builds the window without loading or showing it. Each test calls load() and show() itself,
    // which lets captionsKeysAndFonts look at the state before load().
    std::unique_ptr<MainWindow> makeForm(StartMode mode = StartMode::Interactive);
    // Writes the four account fields into the account file that m_ini points to.
    void writeAccount(const QString& domain, const QString& limit, const QString& login, const QString& password);

    // Held by pointer so that init() can make a new temporary folder for each row and cleanup()
    // can delete it together with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Path of the account file inside the current folder. failedStoreAtTheEndIsReported points it
    // somewhere else for one row.
    QString m_ini;
    // Handed to every window, and reset in init() because some tests clear its name or change its
    // level.
    FakeProbe m_probe;
};

void TestMainWindow::init()
{
    // Replacing the pointer destroys the previous folder, if there was one, before the new one is
    // made.
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = m_dir->filePath(QStringLiteral("Pegelwart.INI"));
    // Brings back the default probe. A previous test may have cleared its name or set its level,
    // and that must not carry over.
    m_probe = FakeProbe();
    // Clears the stored placement and options, so a row never sees values written by an earlier
    // one.
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
}

void TestMainWindow::cleanup()
{
    // Runs before the folder goes, so that no answer set up for a dialog in this row is still
    // waiting when the next row starts.
    cancelPendingAnswers();
    // QTemporaryDir removes its folder and contents when destroyed, and that includes the account
    // file.
    m_dir.reset();
}

// Takes the probe by the member, so a test changes the probe's fields on m_probe before load() to
// set what the window meets.
std::unique_ptr<MainWindow> TestMainWindow::makeForm(StartMode mode)
{
    auto form = std::make_unique<MainWindow>(mode, m_probe, m_ini);
    return form;
}

// Stores the four values in section "common" under the keys "0" to "3", in the order domain,
// limit, login, password. For example, the login goes under key "2". Each value is encoded before
// it is written.
void TestMainWindow::writeAccount(const QString& domain, const QString& limit, const QString& login,
                                  const QString& password)
{
    SystemStoredTextRandom random;
    IniStore ini;
    const QString values[] = {domain, limit, login, password};
    // A failed QVERIFY here only returns from this helper; the test is still marked failed, but
    // the calling test function keeps running.
    for (int i = 0; i < 4; ++i) {
        QVERIFY(ini.writeIniValue(QStringLiteral("common"), QString::number(i),
                                  *StoredText::encodeStoredText(values[i], random), m_ini));
    }
}

// Each rectangle is given in twips and relative to the control's parent frame, which is why
// checkButton and domainLabel share the same position (180, 360) inside different frames.
void TestMainWindow::controlsAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::newRow("chartFrame") << "chartFrame" << QRect(60, 60, 4755, 5895);
    QTest::newRow("chartArea") << "chartArea" << QRect(120, 300, 4515, 5415);
    QTest::newRow("settingsFrame") << "settingsFrame" << QRect(4920, 60, 3375, 3735);
    QTest::newRow("domainLabel") << "domainLabel" << QRect(180, 360, 1515, 315);
    QTest::newRow("domainEdit") << "domainEdit" << QRect(1680, 360, 1515, 315);
    QTest::newRow("loginLabel") << "loginLabel" << QRect(180, 720, 1515, 315);
    QTest::newRow("loginEdit") << "loginEdit" << QRect(1680, 720, 1515, 315);
    QTest::newRow("passwordLabel") << "passwordLabel" << QRect(180, 1080, 1515, 315);
    QTest::newRow("passwordEdit") << "passwordEdit" << QRect(1680, 1080, 1515, 315);
    QTest::newRow("limitLabel") << "limitLabel" << QRect(180, 1440, 1515, 315);
    QTest::newRow("limitEdit") << "limitEdit" << QRect(1680, 1440, 1515, 315);
    QTest::newRow("lanCheckBox") << "lanCheckBox" << QRect(180, 1800, 2175, 375);
    QTest::newRow("proxyCheckBox") << "proxyCheckBox" << QRect(180, 2160, 1995, 375);
    QTest::newRow("autoStartCheckBox") << "autoStartCheckBox" << QRect(180, 2520, 1365, 375);
    QTest::newRow("autoStopCheckBox") << "autoStopCheckBox" << QRect(180, 2880, 1725, 375);
    QTest::newRow("chart3DCheckBox") << "chart3DCheckBox" << QRect(180, 3240, 2295, 375);
    QTest::newRow("controlFrame") << "controlFrame" << QRect(4920, 3900, 3375, 2055);
    QTest::newRow("checkButton") << "checkButton" << QRect(180, 360, 1305, 375);
    QTest::newRow("hideButton") << "hideButton" << QRect(1560, 360, 1635, 375);
    QTest::newRow("infoButton") << "infoButton" << QRect(180, 840, 915, 375);
    QTest::newRow("helpButton") << "helpButton" << QRect(1140, 840, 1035, 375);
    QTest::newRow("quitButton") << "quitButton" << QRect(2220, 840, 975, 375);
    QTest::newRow("makerBanner") << "makerBanner" << QRect(180, 1380, 3015, 495);
}

// Converts the designed twips to pixels at the screen's logical dpi and compares the result with
// the widget's parent-relative geometry. With 1440 twips to the inch at 96 dpi, 15 twips make one
// pixel, so chartFrame's (60, 60, 4755, 5895) becomes (4, 4, 317, 393).
void TestMainWindow::controlsAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    auto form = makeForm();
    form->load();
    auto* widget = form->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    // Rounds each of x, y, width and height on its own, so the right and bottom edges follow from
    // the rounded width and height.
    auto px = [dpi](int t) { return qRound(Twips::toPixels(t, dpi)); };
    QCOMPARE(widget->geometry(), QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
}

void TestMainWindow::captionsKeysAndFonts()
{
    auto form = makeForm();
    auto* lan = form->findChild<QCheckBox*>(QStringLiteral("lanCheckBox"));
    // Before load() the LAN box is partially checked; it only gets its stored state once load()
    // applies it.
    QCOMPARE(lan->checkState(), Qt::PartiallyChecked); // grayed until the load applies the stored state
    form->load();
    QCOMPARE(form->windowTitle(), QStringLiteral("Pegelwart"));

    // An ampersand marks the letter that becomes the Alt shortcut of the control.
    const QList<QPair<QString, QString>> captions = {{"checkButton", "&Prüfen"},
                                                     {"hideButton", "&Ausblenden"},
                                                     {"infoButton", "&Info"},
                                                     {"helpButton", "&Hilfe"},
                                                     {"quitButton", "&Ende"},
                                                     {"lanCheckBox", "Benutze &LAN"},
                                                     {"proxyCheckBox", "Benutze Prox&y"},
                                                     {"autoStartCheckBox", "Auto&start"},
                                                     {"autoStopCheckBox", "Autosto&p"},
                                                     {"chart3DCheckBox", "3D-Darstelllung"}};
    for (const auto& [name, caption] : captions) {
        // QAbstractButton covers both the push buttons and the check boxes in the list.
        auto* button = form->findChild<QAbstractButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), caption);
    }
    // All three group frames must have bold titles.
    for (const char* frame : {"chartFrame", "settingsFrame", "controlFrame"}) {
        QVERIFY(form->findChild<QGroupBox*>(QLatin1String(frame))->font().bold());
    }
    QCOMPARE(form->findChild<QGroupBox*>(QStringLiteral("chartFrame"))->title(),
             QStringLiteral("Monatlicher Traffic in MB"));
    QCOMPARE(form->findChild<QGroupBox*>(QStringLiteral("settingsFrame"))->title(), QStringLiteral("Einstellungen"));
    QCOMPARE(form->findChild<QGroupBox*>(QStringLiteral("controlFrame"))->title(), QStringLiteral("Steuerung"));
    QVERIFY(form->findChild<QPushButton*>(QStringLiteral("checkButton"))->font().bold());
    QVERIFY(form->findChild<QPushButton*>(QStringLiteral("hideButton"))->font().bold());
    // The quit button is the one push button checked here that must not be bold.
    QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("quitButton"))->font().bold());
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->echoMode(), QLineEdit::Password);
    QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("domainEdit"))->echoMode(), QLineEdit::Normal);

    // The chart lies hidden over the chart area; the red notice sits in its middle.
    auto* layer = form->findChild<QWidget*>(QStringLiteral("chartArea"));
    auto* chart = form->findChild<ChartControl*>(QStringLiteral("chart"));
    QCOMPARE(chart->parentWidget(), layer);
    QCOMPARE(chart->geometry(), QRect(QPoint(0, 0), layer->size()));
    QVERIFY(!chart->isChartVisible());
    auto* label = form->findChild<QLabel*>(QStringLiteral("noDataLabel"));
    QCOMPARE(label->text(), QStringLiteral("Es liegen noch noch keine Daten zur Auswertung vor ..."));
    // A tolerance of one pixel allows for the integer rounding when the area's width or height is
    // odd.
    QVERIFY(qAbs(label->geometry().center().x() - layer->width() / 2) <= 1);
    QVERIFY(qAbs(label->geometry().center().y() - layer->height() / 2) <= 1);

    // The status bar runs along the bottom of the window.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // For a QRect, bottom() is y + height - 1, so a bar flush with the window's bottom gives
    // height - 1; the check allows one pixel more.
    QVERIFY(form->statusBar()->geometry().bottom() >= form->height() - 2);

    // The window gets the program's icon, in all its sizes, once its first frame is drawn.
    QTRY_VERIFY(!form->windowIcon().isNull());
    // The icon must offer exactly these four sizes, in this order.
    QCOMPARE(form->windowIcon().availableSizes(),
             (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128)}));
    // Both images are converted to the same format, so that the raw bytes can be compared
    // directly.
    const QImage shown =
        form->windowIcon().pixmap(QSize(64, 64), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage file =
        QImage(QStringLiteral(":/pegelwart-64.png")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(shown.size(), file.size());
    // Equal sizes and the same format give the same byte count, so a byte-by-byte comparison
    // checks every pixel of the shown icon against the resource file.
    QVERIFY(std::equal(shown.constBits(), shown.constBits() + shown.sizeInBytes(), file.constBits()));
}

void TestMainWindow::tabOrder()
{
    auto form = makeForm();
    form->load();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QStringList expected = {"domainEdit",  "loginEdit",         "passwordEdit",     "limitEdit",
                                  "lanCheckBox", "autoStartCheckBox", "autoStopCheckBox", "chart3DCheckBox",
                                  "hideButton",  "infoButton",        "helpButton",       "quitButton"};
    // ProxyChk is disabled while "Benutze LAN" is clear and "&Prüfen" while fields are empty,
    // so the keyboard passes over both.
    form->findChild<QWidget*>(QStringLiteral("domainEdit"))->setFocus();
    // Starts the list of seen widgets with the widget that got focus, which is domainEdit.
    QStringList seen = {QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        QWidget* next = QApplication::focusWidget()->nextInFocusChain();
        // Walks the focus chain the way Tab does and skips widgets that take no tab focus, are
        // disabled or are hidden.
        while (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || !next->isVisible()) {
            next = next->nextInFocusChain();
        }
        // Gives focus with the tab reason, just as pressing Tab would.
        next->setFocus(Qt::TabFocusReason);
        seen << next->objectName();
    }
    QCOMPARE(seen, expected);
}

void TestMainWindow::accessibleNames()
{
    auto form = makeForm();
    form->load();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The name that an accessibility tool reads for each control.
    const QList<QPair<QString, QString>> names = {
        {"domainEdit", "Domain-Name"},      {"limitEdit", "Limit in MB"}, {"loginEdit", "Login"},
        {"passwordEdit", "Passwort"},       {"checkButton", "Prüfen"},    {"lanCheckBox", "Benutze LAN"},
        {"settingsFrame", "Einstellungen"}, {"statusLabel", "Status"}};
    for (const auto& [object, name] : names) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(form->findChild<QWidget*>(object));
        QVERIFY2(iface, qPrintable(object));
        QCOMPARE(iface->text(QAccessible::Name), name);
    }
    auto* password = form->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    password->setText(QStringLiteral("streng-geheim"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(password);
    // The password box must report itself as a password field to assistive tools.
    QVERIFY(iface->state().passwordEdit);
    // The value read out by assistive tools must not give away the typed password.
    QVERIFY(!iface->text(QAccessible::Value).contains(QStringLiteral("geheim")));
}

void TestMainWindow::startsFromStoredAccountFields()
{
    // The password holds a non-ASCII letter and a backslash, so the round trip through the account
    // file must keep both unchanged.
    writeAccount(QStringLiteral("www.beispiel.de"), QStringLiteral("1500"), QStringLiteral("web123"),
                 QStringLiteral("Pässwort\\1"));
    auto form = makeForm();
    form->load();
    QCOMPARE(form->accountText(AccountField::Domain), QStringLiteral("www.beispiel.de"));
    QCOMPARE(form->accountText(AccountField::Limit), QStringLiteral("1500"));
    QCOMPARE(form->accountText(AccountField::Login), QStringLiteral("web123"));
    QCOMPARE(form->accountText(AccountField::Password), QStringLiteral("Pässwort\\1"));
    QVERIFY(form->findChild<QPushButton*>(QStringLiteral("checkButton"))->isEnabled());
    // The panel must read from and write to the same account file the window was given.
    QCOMPARE(form->panel().iniFile(), m_ini);
    // Nothing stored yet: the options come up with their defaults.
    QCOMPARE(form->optionState(OptionBox::UsingLAN), BoxState::Clear);
    QCOMPARE(form->optionState(OptionBox::Proxy), BoxState::Clear);
    // The proxy box stays disabled because the LAN box is clear.
    QVERIFY(!form->findChild<QCheckBox*>(QStringLiteral("proxyCheckBox"))->isEnabled());
    // These are the proxy defaults while nothing is stored.
    QCOMPARE(form->panel().proxyName(), QStringLiteral("MeinProxy"));
    QCOMPARE(form->panel().proxyPort(), 8080);
}

// The limit is left empty in every row, so only domain, login and password decide whether the
// button is enabled.
void TestMainWindow::checkButtonFollowsAccountData_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("all there") << "d"
                               << "l"
                               << "p" << true;
    // A single space counts as a filled field, so the button is enabled.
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

void TestMainWindow::checkButtonFollowsAccountData()
{
    QFETCH(QString, domain);
    QFETCH(QString, login);
    QFETCH(QString, password);
    // The limit is written as an empty string, which shows that an empty limit does not disable
    // the button.
    writeAccount(domain, QString(), login, password);
    auto form = makeForm();
    form->load();
    QTEST(form->findChild<QPushButton*>(QStringLiteral("checkButton"))->isEnabled(), "enabled");
}

// showStatus puts one blank in front of every text. An empty text therefore leaves a single blank
// in the label.
void TestMainWindow::statusTextHasLeadingBlank()
{
    auto form = makeForm();
    form->load();
    auto* status = form->findChild<QLabel*>(QStringLiteral("statusLabel"));
    form->check().showStatus(QStringLiteral("Daten vollständig"));
    QCOMPARE(status->text(), QStringLiteral(" Daten vollständig"));
    form->check().showStatus(QString());
    QCOMPARE(status->text(), QStringLiteral(" "));
}

// Only the row that is both started by the session and has a complete account runs the automatic
// check.
void TestMainWindow::autostartStartsAutomaticCheck_data()
{
    QTest::addColumn<bool>("autostart");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("automatic");
    QTest::newRow("autostart") << true << true << true;
    QTest::newRow("by the user") << false << true << false;
    QTest::newRow("incomplete account") << true << false << false;
}

void TestMainWindow::autostartStartsAutomaticCheck()
{
    QFETCH(bool, autostart);
    QFETCH(bool, complete);
    QFETCH(bool, automatic);
    // An incomplete account here means only that the password is empty.
    writeAccount(QStringLiteral("d"), QString(), QStringLiteral("l"), complete ? QStringLiteral("p") : QString());
    auto form = makeForm(autostart ? StartMode::Autostart : StartMode::Interactive);
    form->load();
    QCOMPARE(form->check().autoCheck() != AutoCheck::Off, automatic);
    // The window starts hidden exactly when the automatic check runs.
    QCOMPARE(form->startsHidden(), automatic);
    // Shown by the caller, and only when not automatic; an automatic start without a notification
    // area goes to the task bar instead of into hiding.
    if (automatic && !form->trayIcon().available()) {
        QVERIFY(form->isMinimized());
    } else {
        QVERIFY(!form->isVisible());
    }
    // The tray icon is added in every row, whether the start is automatic or not.
    QVERIFY(form->trayIcon().added());
}

void TestMainWindow::closeButtonHidesAndStoresPlacement()
{
    auto form = makeForm();
    form->load();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QSignalSpy unloaded(form.get(), &MainWindow::unloaded);
    // close() returns false because the window turns the close request into hiding.
    QVERIFY(!form->close());
    // Accepts either outcome, because without a notification area hiding means minimising.
    QVERIFY(!form->isVisible() || form->isMinimized());
    // Closing never unloads the window, so the unloaded signal must not be emitted.
    QCOMPARE(unloaded.count(), 0);
    QVERIFY(form->trayIcon().added());
    // With a default of -1, a missing key reads back as "-1". So each of the four placement keys
    // must really have been stored.
    for (const char* key : {"_Top", "_Left", "_Width", "_Height"}) {
        QVERIFY2(AppSettings::getAppSetting(QLatin1String(key), -1) != QStringLiteral("-1"), key);
    }
    QVERIFY(AppSettings::getAppSetting(QStringLiteral("_Width"), -1).toDouble() > 0);
}

void TestMainWindow::hideButtonHidesWithoutStoringPlacement()
{
    auto form = makeForm();
    form->load();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("hideButton")), Qt::LeftButton);
    QVERIFY(!form->isVisible() || form->isMinimized());
    // _Top still reads the default, because init() cleared the settings and hiding with the button
    // stores no placement.
    QCOMPARE(AppSettings::getAppSetting(QStringLiteral("_Top"), -1), QStringLiteral("-1"));
    QVERIFY(!form->isUnloaded());
}

void TestMainWindow::endUnloads()
{
    auto form = makeForm();
    form->load();
    form->show();
    QSignalSpy unloaded(form.get(), &MainWindow::unloaded);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("quitButton")), Qt::LeftButton);
    // The quit button unloads at once, so the signal has already been emitted once when the click
    // returns.
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(form->isUnloaded());
    QVERIFY(!form->trayIcon().added());
    // No timer is left running once the window is unloaded.
    QVERIFY(!form->ticker().isActive());
    // Ending with the quit button stores the window's placement.
    QVERIFY(AppSettings::getAppSetting(QStringLiteral("_Width"), -1).toDouble() > 0);
}

void TestMainWindow::sessionEndClosesSilently()
{
    auto form = makeForm();
    form->load();
    form->show();
    bool asked = false;
    // Registers an answer for any dialog that might open, and marks it, so that a question at the
    // session end would be seen.
    onNextModal(
        [&](QDialog* dialog) {
            asked = true;
            dialog->reject();
        },
        nullptr, 300);
    QSignalSpy unloaded(form.get(), &MainWindow::unloaded);
    // A session end unloads the window before the call returns.
    form->requestUnload(UnloadReason::SessionEnd);
    QVERIFY(form->isUnloaded());
    QCOMPARE(unloaded.count(), 1);
    // Waits a while, so that a dialog opened with a delay would still have had its chance to
    // appear.
    QTest::qWait(400);
    QVERIFY(!asked); // no transfer runs: nothing to ask
}

void TestMainWindow::failedStoreAtTheEndIsReported_data()
{
    QTest::addColumn<UnloadReason>("reason");
    QTest::addColumn<Unwritable>("unwritable");
    QTest::newRow("end, account file") << UnloadReason::Program << Unwritable::AccountFile;
    QTest::newRow("end, settings file") << UnloadReason::Program << Unwritable::SettingsFile;
    QTest::newRow("session end, account file") << UnloadReason::SessionEnd << Unwritable::AccountFile;
    // Four rows: both ways of ending, each with either the account file or the settings file made
    // unwritable.
    QTest::newRow("session end, settings file") << UnloadReason::SessionEnd << Unwritable::SettingsFile;
}

// The program ends with an edit in the password box, or its window's place to store, and the file
// cannot be written. Ended with "&Ende" it tells the user and ends once the box is answered (ending
// at once would take the box along unread); ended from outside, nobody is left to answer, and the
// failure goes to standard error, naming the file and never the password.
void TestMainWindow::failedStoreAtTheEndIsReported()
{
    QFETCH(UnloadReason, reason);
    QFETCH(Unwritable, unwritable);
    const QString settings = AppSettings::appSettingsFile();
    QString file = settings;
    // Creates an ordinary file called "datei" and then uses it as the folder of the account file.
    // Writing the account file must then fail.
    if (unwritable == Unwritable::AccountFile) {
        QFile blocker(m_dir->filePath(QStringLiteral("datei")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        m_ini = m_dir->filePath(QStringLiteral("datei/Pegelwart.INI")); // its folder is a regular file
        file = m_ini;
    }
    auto form = makeForm();
    form->load();
    form->show();
    // The window has to be active, or the password box cannot get focus.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const QString password = QStringLiteral("Geheim-Wort-42");
    auto* edit = form->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    // The password goes into a focused box, so the end has an edit still in the box that it must
    // store.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->setText(password);
    if (unwritable == Unwritable::SettingsFile) {
        // Replaces the settings file with a folder of the same name, created by mkpath with a
        // subfolder, so writing the settings fails.
        QVERIFY(QFile::remove(settings));
        QVERIFY(QDir().mkpath(settings + QStringLiteral("/ordner"))); // a folder in the file's place
    }
    // Removes that folder when the row ends, on every path out of the function, including the
    // early return and failures.
    const auto restore = qScopeGuard([&] { QDir(settings).removeRecursively(); });
    QSignalSpy unloaded(form.get(), &MainWindow::unloaded);
    SeenDialog seen;
    // Answers the next message box with OK and records its title, text and icon in seen.
    answerMessageBox(QMessageBox::Ok, &seen);
    // Capturing starts only now, so the capture holds just what the end writes to standard error.
    StandardErrorCapture standardError;
    form->requestUnload(reason);

    // When ended with the quit button, the window is still loaded after the request and only
    // unloads once the box has been answered.
    if (reason == UnloadReason::Program) {
        QVERIFY(!form->isUnloaded());
        QTRY_VERIFY(seen.seen);
        // The box must name the unwritable file inside German quotation marks.
        QVERIFY2(seen.text.contains(QStringLiteral("\u201E%1\u201C").arg(file)), qPrintable(seen.text));
        QTRY_COMPARE(unloaded.count(), 1);
        QVERIFY(form->isUnloaded());
        return;
    }
    // When ended from outside, the window unloads before the call returns, without any box.
    QVERIFY(form->isUnloaded());
    QCOMPARE(unloaded.count(), 1);
    const QString reported = standardError.text();
    // The report on standard error must start with the program's prefix and name the file that
    // cannot be written.
    QVERIFY2(reported.startsWith(QStringLiteral("Pegelwart: Die Einstellungen konnten nicht gespeichert werden. "
                                                "Die Datei \u201E%1\u201C lässt sich nicht schreiben.")
                                     .arg(file)),
             qPrintable(reported));
    // The typed password must not appear anywhere in the report.
    QVERIFY(!reported.contains(password));
    // Waits and then confirms that no message box appeared on the session end path.
    QTest::qWait(300);
    QVERIFY(!seen.seen);
}

void TestMainWindow::quitFromOutsideEndsWithoutAskingDuringATransfer()
{
    HttpTestServer server;
    // The route holds the request open without answering it, so the transfer is still running when
    // the quit arrives.
    HttpTestServer::Route stalling;
    stalling.stall = true;
    server.setRoute("/logs/traffic.html", stalling);
    writeAccount(QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("100"), QStringLiteral("l"),
                 QStringLiteral("p"));
    // Installed before the window's, it runs after it and keeps the quit from ending the test's
    // event loops for good.
    QuitSwallower swallower;
    // Installed on the application, so the quit sent below passes through the window's filter
    // first and then reaches this one.
    qApp->installEventFilter(&swallower);
    auto form = makeForm();
    form->load();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("checkButton")), Qt::LeftButton);
    // Waits until exactly one request has reached the server, which means the transfer really is
    // under way.
    QTRY_COMPARE(server.requests().size(), 1);
    QVERIFY(form->check().transferRunning());
    // An edit still in its box when the session ends.
    auto* limit = form->findChild<QLineEdit*>(QStringLiteral("limitEdit"));
    limit->setFocus();
    QTRY_VERIFY(limit->hasFocus());
    // The new limit is still in the box and has not been stored when the quit comes.
    limit->setText(QStringLiteral("2500"));
    bool asked = false;
    onNextModal(
        [&](QDialog* dialog) {
            asked = true;
            dialog->reject();
        },
        nullptr, 300);
    // The session manager ends the program by quitting the application.
    QEvent quit(QEvent::Quit);
    // sendEvent delivers the event before it returns, so the checks below see the state after the
    // quit at once.
    QCoreApplication::sendEvent(qApp, &quit);
    // The quit reaching the swallower shows that the window's filter did not keep it for itself.
    QVERIFY(swallower.swallowed);
    QVERIFY(form->isUnloaded());
    // Unloading also ends the stalled transfer.
    QVERIFY(!form->check().transferRunning());
    QVERIFY(AppSettings::getAppSetting(QStringLiteral("_Width"), -1).toDouble() > 0);
    QTest::qWait(400);
    QVERIFY(!asked);
    // A new window reading the same account file finds 2500, so the limit left in its box was
    // stored at the quit.
    auto reloaded = makeForm();
    reloaded->load();
    QCOMPARE(reloaded->accountText(AccountField::Limit), QStringLiteral("2500"));
}

void TestMainWindow::trayPressBringsWindowBack()
{
    writeAccount(QStringLiteral("d"), QString(), QStringLiteral("l"), QStringLiteral("p"));
    auto form = makeForm(StartMode::Autostart);
    // With the probe's name cleared the probe reports no connection, so the automatic check keeps
    // waiting.
    m_probe.name.clear(); // offline: the automatic check waits
    form->load();
    QCOMPARE(form->check().autoCheck(), AutoCheck::WaitingForConnection);
    QVERIFY(!form->isVisible() || form->isMinimized());
    // A press of the left button on the icon arrives as activation "Trigger".
    emit form->trayIcon().qtTrayIcon()->activated(QSystemTrayIcon::Trigger);
    QVERIFY(form->isVisible());
    QVERIFY(!form->isMinimized());
    // Bringing the window back from the tray icon ends the automatic check.
    QCOMPARE(form->check().autoCheck(), AutoCheck::Off);
    // The right button opens the icon's menu; its "&Einblenden" brings the window back.
    form->hide();
    // A right-button activation only opens the menu and does not show the window.
    emit form->trayIcon().qtTrayIcon()->activated(QSystemTrayIcon::Context);
    QVERIFY(!form->isVisible());
    // The menu entry with object name "showAction" shows the window again.
    form->trayIcon().menu()->findChild<QAction*>(QStringLiteral("showAction"))->trigger();
    QVERIFY(form->isVisible());
}

void TestMainWindow::trayMenuFollowsTheButtons()
{
    auto form = makeForm();
    form->load();
    QMenu* menu = form->trayIcon().menu();
    auto* check = menu->findChild<QAction*>(QStringLiteral("checkAction"));
    auto* checkButton = form->findChild<QPushButton*>(QStringLiteral("checkButton"));
    // With all account fields empty, both the button and the menu entry start out disabled.
    QVERIFY(!checkButton->isEnabled());
    QVERIFY(!check->isEnabled());
    // Completing the account fields enables both.
    const QString values[] = {QStringLiteral("127.0.0.1:%1").arg(HttpTestServer::closedPort()), QStringLiteral("100"),
                              QStringLiteral("l"), QStringLiteral("p")};
    for (const AccountField field :
         {AccountField::Domain, AccountField::Limit, AccountField::Login, AccountField::Password}) {
        // Uses the enumerator's value as the index into values, so Domain, Limit, Login and
        // Password must count 0 to 3 in this order.
        form->setAccountText(field, values[int(field)]);
        // Stores each field in the account file. The button and the menu entry follow the stored
        // data.
        QVERIFY(form->panel().storeAccountField(field));
    }
    QVERIFY(checkButton->isEnabled());
    QVERIFY(check->isEnabled());
    SeenDialog refusal;
    answerMessageBox(QMessageBox::Ok, &refusal);
    check->trigger();
    // Triggering the menu entry starts the same check as the button, and with it the ticker.
    QVERIFY(form->ticker().isActive()); // the check has started
    QTRY_VERIFY(refusal.seen);          // the closed port is refused, and the box answered
    // After the refusal has been answered, the check goes back to idle.
    QTRY_COMPARE(form->check().stage(), CheckStage::Idle);

    QSignalSpy unloaded(form.get(), &MainWindow::unloaded);
    // The menu's quit entry unloads the window at once and removes the tray icon, as the quit
    // button does.
    menu->findChild<QAction*>(QStringLiteral("quitAction"))->trigger();
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(!form->trayIcon().added());
}

void TestMainWindow::tickerRunsOnlyWhileNeeded()
{
    writeAccount(QStringLiteral("127.0.0.1:%1").arg(HttpTestServer::closedPort()), QStringLiteral("100"),
                 QStringLiteral("l"), QStringLiteral("p"));
    {
        auto form = makeForm();
        form->load();
        // While nothing is happening the timer stays off.
        QVERIFY(!form->ticker().isActive()); // idle: nothing wakes the program
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("checkButton")), Qt::LeftButton);
        QVERIFY(form->ticker().isActive());
        // Once a check starts, it ticks every 500 ms.
        QCOMPARE(form->ticker().interval(), 500);
        // The 30 ticks of the count clear the status bar, then the timer stops.
        QTRY_VERIFY_WITH_TIMEOUT(!form->ticker().isActive(), 20000);
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("statusLabel"))->text(), QStringLiteral(" "));
    }
    // No connection from here on, so the automatic start that follows keeps waiting for one.
    m_probe.name.clear();
    auto form = makeForm(StartMode::Autostart);
    form->load();
    QVERIFY(form->ticker().isActive()); // the automatic check asks for a connection on every tick
    // At least two questions to the probe mean that at least two ticks have run.
    QTRY_VERIFY(m_probe.asked >= 2);
    emit form->trayIcon().qtTrayIcon()->activated(QSystemTrayIcon::Trigger);
    // A tray press ends the automatic check, and with it the timer.
    QVERIFY(!form->ticker().isActive());
}

void TestMainWindow::noConnectionLibraryEndsAtOnce()
{
    // With no connection library at all, the gate must fail.
    m_probe.level = ConnectionApi::None;
    SeenDialog seen;
    // The answer has to be registered before the gate runs, because the critical box is modal and
    // would otherwise block.
    answerMessageBox(QMessageBox::Ok, &seen);
    // Returns false once the box has been answered, and the program does not go on.
    QVERIFY(!Startup::passConnectionGate(m_probe));
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("Pegelwart"));
    QCOMPARE(seen.icon, int(QMessageBox::Critical));
    QCOMPARE(seen.text, QStringLiteral("Ihr System ist nicht aktuell genug:\n\nSie müssen zumindest den Internet "
                                       "Explorer V4.0 installiert haben!"));
    // A library that can only report being online is enough to pass the gate.
    m_probe.level = ConnectionApi::OnlineOnly;
    QVERIFY(Startup::passConnectionGate(m_probe));
}

void TestMainWindow::applicationIdNamesTheMenuEntry()
{
    // Task bars and notification services find the program's name and icon through its id only
    // when a desktop entry of exactly that name is installed.
    Startup::describeApplication();
    // Set by describeApplication. An empty id would leave nothing to match a desktop entry to.
    const QString id = QGuiApplication::desktopFileName();
    QVERIFY(!id.isEmpty());
    // PW_SOURCE_DIR is joined to the path at compile time. The entry in the install folder must
    // carry exactly the id as its file name.
    QVERIFY2(QFile::exists(QStringLiteral(PW_SOURCE_DIR "/install/%1.desktop").arg(id)), qPrintable(id));
}

namespace {

// A style that orders dialog buttons as one desktop does; the button order decides which button
// comes first in the focus chain.
class ButtonLayoutStyle : public QProxyStyle
{
public:
    // Built on Fusion, so that only the dialog button layout differs from an ordinary style.
    // QProxyStyle takes ownership of the base style.
    explicit ButtonLayoutStyle(int layout)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
        , m_layout(layout)
    {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the button layout hint is answered with the chosen value; every other hint goes to
        // Fusion.
        if (hint == SH_DialogButtonLayout) {
            return m_layout;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    // A QDialogButtonBox::ButtonLayout value, stored as an int.
    int m_layout;
};

} // namespace

// Four desktop layouts times seven cases makes 28 rows, named for example "KDE, OK, Enter".
void TestMainWindow::boxesAnswerEnterAndEscapeAsTheirButtonsSay_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<MainView::Buttons>("buttons");
    QTest::addColumn<MainView::Answer>("defaultAnswer");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("key");
    QTest::addColumn<MainView::Answer>("expected");
    const struct
    {
        const char* name;
        QDialogButtonBox::ButtonLayout layout;
    } layouts[] = {{"Windows", QDialogButtonBox::WinLayout},
                   {"KDE", QDialogButtonBox::KdeLayout},
                   {"GNOME", QDialogButtonBox::GnomeLayout},
                   {"macOS", QDialogButtonBox::MacLayout}};
    using B = MainView::Buttons;
    using A = MainView::Answer;
    const QString detail = QStringLiteral("HTTP 500: Internal Server Error");
    for (const auto& [name, layout] : layouts) {
        // Builds each row's name from the layout and the case, so every row name is unique.
        auto row = [&](const char* what) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(what))));
        };
        // A box with only an OK button answers OK to Escape as well.
        row("OK with details, Enter") << int(layout) << B::Ok << A::Ok << detail << int(Qt::Key_Return) << A::Ok;
        row("OK with details, Escape") << int(layout) << B::Ok << A::Ok << detail << int(Qt::Key_Escape) << A::Ok;
        row("OK, Enter") << int(layout) << B::Ok << A::Ok << QString() << int(Qt::Key_Return) << A::Ok;
        // Enter takes whichever answer is given as the default, Ja in this row and Nein in the
        // next.
        row("Ja/Nein, Enter takes Ja") << int(layout) << B::YesNo << A::Yes << QString() << int(Qt::Key_Return)
                                       << A::Yes;
        row("Ja/Nein, Enter takes Nein") << int(layout) << B::YesNo << A::No << QString() << int(Qt::Key_Return)
                                         << A::No;
        row("Ja/Nein with details, Enter")
            << int(layout) << B::YesNo << A::Yes << detail << int(Qt::Key_Return) << A::Yes;
        // On a Ja/Nein box, Escape gives Nein even when Ja is the default.
        row("Ja/Nein, Escape") << int(layout) << B::YesNo << A::Yes << QString() << int(Qt::Key_Escape) << A::No;
    }
}

void TestMainWindow::boxesAnswerEnterAndEscapeAsTheirButtonsSay()
{
    QFETCH(int, layout);
    QFETCH(MainView::Buttons, buttons);
    QFETCH(MainView::Answer, defaultAnswer);
    QFETCH(QString, detail);
    QFETCH(int, key);
    QFETCH(MainView::Answer, expected);
    // Keeps the current style's name so that the guard can put that style back after every row,
    // even a failed one.
    const QString usualStyle = QApplication::style()->name();
    const auto restoreStyle = qScopeGuard([&] { QApplication::setStyle(usualStyle); });
    // QApplication takes ownership of the new style. From here on, dialogs lay out their buttons
    // in the order of the row's desktop.
    QApplication::setStyle(new ButtonLayoutStyle(layout));
    auto form = makeForm();
    form->load();
    form->show();
    std::optional<MainView::Answer> answer;
    // The box does not block; its answer comes back later through the callback.
    form->messageBox(QStringLiteral("Die Seite ist nicht lesbar."), MainView::Icon::Error, buttons, defaultAnswer,
                     detail, [&](MainView::Answer given) { answer = given; });
    // The box is looked up by its object name "MessageBox" among the window's children.
    auto* box = form->findChild<QMessageBox*>(QStringLiteral("MessageBox"));
    QVERIFY(box);
    QTRY_VERIFY(box->isActiveWindow());
    // The key goes to whichever widget has focus. That widget depends on the button order, which
    // is why every layout is tried.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus && focus->window() == box);
    QTest::keyClick(focus, Qt::Key(key));
    // The callback runs only after the box has closed, so the test waits for it.
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, expected);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
