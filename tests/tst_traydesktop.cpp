// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/statusnotifieritem.h"
#include "fakeprobe.h"
#include "settings/inifile.h"
#include "settings/storedtext.h"
#include "window/mainwindow.h"
#include "window/trayicon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace TestSupport;

// The tray and the automatic start on real desktops (sway with waybar, natively and under
// XWayland; xfwm4 with xfce4-panel's status tray; openbox), as a tray host and the compositor see
// them: the host's StatusNotifierWatcher is read and the item and its menu are called with busctl,
// from outside the program, as a tray host calls them.
class TestTrayDesktop : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void iconFollowsTheTrayHost();
    void menuAndActivationOverTheBus();
    void automaticStartWithoutTray();
    void automaticStartWithTray();
    void savedSizeOutlivesAnUnseenRun();

private:
    std::unique_ptr<MainWindow> loadForm(StartMode mode);
    void writeAccount();
    static void saveWindowSize(int widthTwips, int heightTwips);

    std::unique_ptr<QTemporaryDir> m_dir;
    FakeProbe m_probe;
};

namespace {

const QString WatcherName = QStringLiteral("org.kde.StatusNotifierWatcher");

// A tool's output once it has ended well; the program goes on answering the bus meanwhile, since
// the tool may be calling it.
std::optional<QByteArray> run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s %s: %s", qPrintable(tool), qPrintable(arguments.join(u' ')),
                 process.readAllStandardError().constData());
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

// busctl --user with JSON output: the "data" member of what it prints.
std::optional<QJsonValue> busctl(const QStringList& arguments)
{
    const auto output =
        run(QStringLiteral("busctl"),
            QStringList{QStringLiteral("--user"), QStringLiteral("--json=short"), QStringLiteral("--")} + arguments);
    if (!output) {
        return std::nullopt;
    }
    if (output->trimmed().isEmpty()) {
        return QJsonValue();
    }
    return QJsonDocument::fromJson(*output).object().value(QStringLiteral("data"));
}

// The items the tray's watcher has taken, each as the host knows it: a bus name, maybe followed by
// the object's path.
QStringList registeredItems()
{
    const auto items = busctl({QStringLiteral("get-property"), WatcherName, QStringLiteral("/StatusNotifierWatcher"),
                               WatcherName, QStringLiteral("RegisteredStatusNotifierItems")});
    QStringList result;
    for (const QJsonValue& item : items.value_or(QJsonValue()).toArray()) {
        result.append(item.toString());
    }
    return result;
}

// The bus name of this program's item in the tray, or an empty text while the tray has none.
QString itemInTray(const TrayIcon& tray)
{
    const QString own = tray.statusNotifierItem().serviceName();
    for (const QString& item : registeredItems()) {
        if (!own.isEmpty() && item.section(u'/', 0, 0) == own) {
            return own;
        }
    }
    return {};
}

bool watcherOnBus()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface()->isServiceRegistered(WatcherName);
}

std::optional<QJsonValue> itemProperty(const QString& service, const QString& name)
{
    return busctl({QStringLiteral("get-property"), service, QStringLiteral("/StatusNotifierItem"),
                   QStringLiteral("org.kde.StatusNotifierItem"), name});
}

bool activate(const QString& service)
{
    return run(QStringLiteral("busctl"),
               {QStringLiteral("--user"), QStringLiteral("call"), service, QStringLiteral("/StatusNotifierItem"),
                QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"), QStringLiteral("ii"),
                QStringLiteral("0"), QStringLiteral("0")})
        .has_value();
}

// The menu's entries as the host reads them: label and whether it can be chosen.
QList<QPair<QString, bool>> menuEntries(const QString& service, const QString& menuPath)
{
    const auto layout = busctl({QStringLiteral("call"), service, menuPath, QStringLiteral("com.canonical.dbusmenu"),
                                QStringLiteral("GetLayout"), QStringLiteral("iias"), QStringLiteral("0"),
                                QStringLiteral("-1"), QStringLiteral("0")});
    QList<QPair<QString, bool>> entries;
    const QJsonArray children = layout.value_or(QJsonValue()).toArray().at(1).toArray().at(2).toArray();
    for (const QJsonValue& child : children) {
        const QJsonObject properties = child.toObject().value(QStringLiteral("data")).toArray().at(1).toObject();
        const QJsonValue enabled = properties.value(QStringLiteral("enabled")).toObject().value(QStringLiteral("data"));
        entries.append({properties.value(QStringLiteral("label")).toObject().value(QStringLiteral("data")).toString(),
                        enabled.isUndefined() || enabled.toBool()});
    }
    return entries;
}

bool clickMenuEntry(const QString& service, const QString& menuPath, int id)
{
    return run(QStringLiteral("busctl"),
               {QStringLiteral("--user"), QStringLiteral("call"), service, menuPath,
                QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"), QStringLiteral("isvu"),
                QString::number(id), QStringLiteral("clicked"), QStringLiteral("s"), QString(), QStringLiteral("0")})
        .has_value();
}

// A tray host of the test's own, the desktop's (PW_TRAY_HOST); ready once its watcher is on the bus.
bool startTrayHost(QProcess& host)
{
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.startCommand(qEnvironmentVariable("PW_TRAY_HOST"));
    return host.waitForStarted(10000) && QTest::qWaitFor(watcherOnBus, 20000);
}

bool endTrayHost(QProcess& host)
{
    host.terminate();
    return QTest::qWaitFor([&] { return host.state() == QProcess::NotRunning; }, 10000) &&
           QTest::qWaitFor([] { return !watcherOnBus(); }, 10000);
}

// On X11: the window's WM_STATE as the window manager set it ("Iconic", "Normal").
QString x11WindowState(const QWidget& window)
{
    const auto state = run(QStringLiteral("xprop"),
                           {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("WM_STATE")});
    const QString text = QString::fromUtf8(state.value_or(QByteArray()));
    return text.section(QStringLiteral("window state: "), 1).section(u'\n', 0, 0).trimmed();
}

// On sway: the compositor's view of this process's window, or nothing while it has none.
std::optional<QJsonObject> swayWindow()
{
    const auto tree =
        run(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!tree) {
        return std::nullopt;
    }
    QList<QJsonObject> nodes{QJsonDocument::fromJson(*tree).object()};
    while (!nodes.isEmpty()) {
        const QJsonObject node = nodes.takeLast();
        if (node.value(QStringLiteral("pid")).toInteger() == QCoreApplication::applicationPid() &&
            node.value(QStringLiteral("name")).toString() == QLatin1String("Pegelwart")) {
            return node;
        }
        for (const char* children : {"nodes", "floating_nodes"}) {
            for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
                nodes.append(child.toObject());
            }
        }
    }
    return std::nullopt;
}

bool onSway()
{
    return qEnvironmentVariable("PW_TEST_DESKTOP") == QLatin1String("sway");
}

// The panels fill the window as the resize layout places them: the "Steuerung" panel's right
// edge and the bottom edges keep the designed margin of 75 twips to the window's client area.
bool laidOutForItsSize(const MainWindow& form)
{
    const QWidget* central = form.centralWidget();
    const auto* controls = form.findChild<QGroupBox*>(QStringLiteral("controlFrame"));
    const auto* chart = form.findChild<QGroupBox*>(QStringLiteral("chartFrame"));
    const int rightMargin = central->width() - controls->geometry().right() - 1;
    const int bottomMargin = central->height() - chart->geometry().bottom() - 1;
    if (rightMargin < 0 || rightMargin > 10 || bottomMargin < 0 || bottomMargin > 10) {
        qWarning("window %dx%d, panels end %d px from the right, %d px from the bottom", central->width(),
                 central->height(), rightMargin, bottomMargin);
        return false;
    }
    return true;
}

} // namespace

void TestTrayDesktop::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
    m_probe.name.clear(); // offline: an automatic check waits
}

void TestTrayDesktop::cleanup()
{
    m_dir.reset();
}

std::unique_ptr<MainWindow> TestTrayDesktop::loadForm(StartMode mode)
{
    auto form = std::make_unique<MainWindow>(mode, m_probe, m_dir->filePath(QStringLiteral("Pegelwart.INI")));
    // As the program starts: loaded, then shown unless the start keeps it hidden.
    form->load();
    if (!form->startsHidden()) {
        form->show();
    }
    return form;
}

void TestTrayDesktop::writeAccount()
{
    SystemStoredTextRandom random;
    IniStore ini;
    const QString values[] = {QStringLiteral("127.0.0.1:9"), QStringLiteral("1000"), QStringLiteral("web4711"),
                              QStringLiteral("geheim")};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(ini.writeIniValue(QStringLiteral("common"), QString::number(i),
                                  *StoredText::encodeStoredText(values[i], random),
                                  m_dir->filePath(QStringLiteral("Pegelwart.INI"))));
    }
}

void TestTrayDesktop::saveWindowSize(int widthTwips, int heightTwips)
{
    QSettings settings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart"));
    settings.setValue(QStringLiteral("_Top"), QStringLiteral("1500"));
    settings.setValue(QStringLiteral("_Left"), QStringLiteral("1500"));
    settings.setValue(QStringLiteral("_Width"), QString::number(widthTwips));
    settings.setValue(QStringLiteral("_Height"), QString::number(heightTwips));
}

void TestTrayDesktop::iconFollowsTheTrayHost()
{
    if (watcherOnBus() || qEnvironmentVariableIsEmpty("PW_TRAY_HOST")) {
        QSKIP("runs where the test starts the desktop's tray host itself");
    }
    auto form = loadForm(StartMode::Interactive);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TrayIcon& tray = form->trayIcon();
    QVERIFY(!tray.statusNotifierItem().trayPresent());

    // The panel starts after the program, as it may at logon: the icon appears in it.
    QProcess host;
    QVERIFY(startTrayHost(host));
    QTRY_VERIFY_WITH_TIMEOUT(!itemInTray(tray).isEmpty(), 10000);
    QCOMPARE(tray.kind(), TrayKind::StatusNotifier);
    QVERIFY(tray.available());
    QVERIFY(!tray.qtTrayIcon()); // one icon, not a second one of Qt's

    // The panel restarts: the icon comes back in the new one.
    QVERIFY(endTrayHost(host));
    QTRY_VERIFY(!tray.statusNotifierItem().trayPresent());
    QProcess newHost;
    QVERIFY(startTrayHost(newHost));
    QTRY_VERIFY_WITH_TIMEOUT(!itemInTray(tray).isEmpty(), 10000);

    // Hidden into it, the window comes back by the icon.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("hideButton")), Qt::LeftButton);
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(activate(itemInTray(tray)));
    QTRY_VERIFY(form->isVisible());

    // The panel goes away for good with the window in it: the window comes back to the screen or
    // the task bar.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("hideButton")), Qt::LeftButton);
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(endTrayHost(newHost));
    QTRY_VERIFY_WITH_TIMEOUT(form->isVisible(), 10000);
}

void TestTrayDesktop::menuAndActivationOverTheBus()
{
    if (!watcherOnBus()) {
        QSKIP("runs with the desktop's tray host started before the program");
    }
    auto form = loadForm(StartMode::Interactive);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TrayIcon& tray = form->trayIcon();
    QTRY_VERIFY_WITH_TIMEOUT(!itemInTray(tray).isEmpty(), 10000);
    const QString item = itemInTray(tray);

    // What the host shows: the tip, the program's pictures, and a menu of its own.
    QCOMPARE(itemProperty(item, QStringLiteral("ToolTip")).value_or(QJsonValue()).toArray().at(2).toString(),
             QStringLiteral(" Pegelwart: Klicken für Dialog ... "));
    QVERIFY(!itemProperty(item, QStringLiteral("IconPixmap")).value_or(QJsonValue()).toArray().isEmpty());
    QCOMPARE(itemProperty(item, QStringLiteral("ItemIsMenu")).value_or(QJsonValue()).toBool(true), false);
    const QString menuPath = itemProperty(item, QStringLiteral("Menu")).value_or(QJsonValue()).toString();
    QVERIFY(!menuPath.isEmpty());
    using Entries = QList<QPair<QString, bool>>;
    // Without account fields the check button is disabled, and so is "&Prüfen".
    QCOMPARE(menuEntries(item, menuPath), (Entries{{QStringLiteral("_Einblenden"), true},
                                                   {QStringLiteral("_Prüfen"), false},
                                                   {QStringLiteral("_Ende"), true}}));

    // A left press (the item's Activate) and "&Einblenden" bring the hidden window back.
    auto* hideButton = form->findChild<QPushButton*>(QStringLiteral("hideButton"));
    QTest::mouseClick(hideButton, Qt::LeftButton);
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(activate(item));
    QTRY_VERIFY(form->isVisible());
    QTest::mouseClick(hideButton, Qt::LeftButton);
    QTRY_VERIFY(!form->isVisible());
    QVERIFY(clickMenuEntry(item, menuPath, 1));
    QTRY_VERIFY(form->isVisible());

    // "&Prüfen" follows the button: a disabled entry starts nothing, an enabled one the check.
    QVERIFY(clickMenuEntry(item, menuPath, 2));
    QTest::qWait(200); // the menu answers before it acts; nothing may follow here
    QCOMPARE(form->check().stage(), CheckStage::Idle);
    const QString values[] = {QStringLiteral("127.0.0.1:9"), QStringLiteral("1000"), QStringLiteral("l"),
                              QStringLiteral("p")};
    for (const AccountField field :
         {AccountField::Domain, AccountField::Limit, AccountField::Login, AccountField::Password}) {
        form->setAccountText(field, values[int(field)]);
        QVERIFY(form->panel().storeAccountField(field));
    }
    QTRY_VERIFY(menuEntries(item, menuPath).value(1).second);
    QVERIFY(clickMenuEntry(item, menuPath, 2));
    // The closed port refuses the check with a box; the window shows it.
    QMessageBox* refusal = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((refusal = form->findChild<QMessageBox*>()) && refusal->isVisible(), 20000);

    // With the box open, the window can still be hidden and brought back from the tray.
    form->hide();
    QVERIFY(clickMenuEntry(item, menuPath, 1));
    QTRY_VERIFY(form->isVisible());
    refusal->button(QMessageBox::Ok)->click();
    QTRY_COMPARE(form->check().stage(), CheckStage::Idle);

    // "&Ende" ends the program, which takes the icon out of the tray.
    QSignalSpy unloaded(form.get(), &MainWindow::unloaded);
    QVERIFY(clickMenuEntry(item, menuPath, 3));
    QTRY_COMPARE(unloaded.count(), 1);
    QTRY_VERIFY(itemInTray(tray).isEmpty());
}

void TestTrayDesktop::automaticStartWithoutTray()
{
    if (watcherOnBus()) {
        QSKIP("runs on a desktop without a tray host");
    }
    writeAccount();
    // The user once made the window larger than designed.
    saveWindowSize(12000, 9000);
    auto form = loadForm(StartMode::Autostart);
    QVERIFY(form->check().autoCheck() != AutoCheck::Off);
    if (onSway()) {
        // sway minimises nothing: the window is shown as an ordinary one, laid out for the size
        // the compositor gives it, and the compositor's focus does not end the automatic check.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTRY_VERIFY_WITH_TIMEOUT(swayWindow().has_value(), 10000);
        QTRY_VERIFY(laidOutForItsSize(*form));
        QTRY_VERIFY(swayWindow()->value(QStringLiteral("focused")).toBool());
        QVERIFY(form->check().autoCheck() != AutoCheck::Off);
        // "&Ausblenden" takes the window off the screen; a second start or a tray brings it back.
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("hideButton")), Qt::LeftButton);
        QTRY_VERIFY(!swayWindow().has_value());
        return;
    }
    // The window manager has it as an icon in its task bar (mapped iconic), with the saved size.
    QTRY_VERIFY_WITH_TIMEOUT(x11WindowState(*form) == QLatin1String("Iconic"), 10000);
    QVERIFY(form->isMinimized());
    QVERIFY(form->check().autoCheck() != AutoCheck::Off);
    // Restored by the user, it shows every control where the saved size puts it, at once.
    form->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_COMPARE(x11WindowState(*form), QStringLiteral("Normal"));
    QVERIFY(laidOutForItsSize(*form));
    QVERIFY(form->width() > 700);
}

void TestTrayDesktop::automaticStartWithTray()
{
    if (!watcherOnBus()) {
        QSKIP("runs with the desktop's tray host started before the program");
    }
    writeAccount();
    saveWindowSize(12000, 9000);
    auto form = loadForm(StartMode::Autostart);
    QTRY_VERIFY_WITH_TIMEOUT(!itemInTray(form->trayIcon()).isEmpty(), 10000);
    QVERIFY(!form->isVisible());
    QVERIFY(form->check().autoCheck() != AutoCheck::Off);
    // Brought back from the tray: laid out for the saved size from its first frame.
    QVERIFY(activate(itemInTray(form->trayIcon())));
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(laidOutForItsSize(*form));
    QCOMPARE(form->check().autoCheck(), AutoCheck::Off);
}

void TestTrayDesktop::savedSizeOutlivesAnUnseenRun()
{
    // An automatic start that ends before the user ever saw the window (hidden in the tray, or
    // minimised) keeps the size the user gave it, not the designed one.
    writeAccount();
    saveWindowSize(12000, 9000);
    auto form = loadForm(StartMode::Autostart);
    QVERIFY(form->check().autoCheck() != AutoCheck::Off);
    if (form->isVisible() && !form->isMinimized()) {
        QSKIP("the desktop shows the window at an automatic start");
    }
    form->requestUnload(UnloadReason::SessionEnd);
    QVERIFY(form->isUnloaded());
    QSettings settings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart"));
    QVERIFY(qAbs(settings.value(QStringLiteral("_Width")).toDouble() - 12000) < 30);
    QVERIFY(qAbs(settings.value(QStringLiteral("_Height")).toDouble() - 9000) < 30);
}

QTEST_MAIN(TestTrayDesktop)
#include "tst_traydesktop.moc"
