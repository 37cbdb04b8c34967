// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/mainwindow.h"

#include "chart/chartcontrol.h"
#include "desktop/activationtoken.h"
#include "desktop/autostart.h"
#include "net/connectionprobe.h"
#include "net/pagefetcher.h"
#include "settings/appsettings.h"
#include "settings/paths.h"
#include "settings/storedtext.h"
#include "util/twips.h"
#include "window/linkpicture.h"
#include "window/programicon.h"
#include "window/trayicon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

const QString ProgramName = QStringLiteral("Pegelwart");
// Client area of the window as designed, in twips; the status bar takes the bottom 255.
constexpr double DesignWidth = 8370;
constexpr double DesignHeight = 6030;

void setBold(QWidget* widget, bool bold)
{
    // Set explicitly either way: children of the bold frames would inherit bold otherwise.
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

// One line on standard error, where the session's log keeps it.
void reportOnStandardError(const QString& text)
{
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
    const QByteArray line =
        (ProgramName + QStringLiteral(": ") + lines.join(QLatin1Char(' ')) + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QString forDisplay(QString text)
{
    // Messages break their lines with carriage returns; a message box wants line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

MainWindow::MainWindow(StartMode mode, ConnectionProbe& probe, QString iniPath, QWidget* parent)
    : QMainWindow(parent)
    , m_startMode(mode)
    , m_fetcher(std::make_unique<PageFetcher>())
    , m_random(std::make_unique<SystemStoredTextRandom>())
    , m_autostartService(std::make_unique<XdgAutostart>())
    , m_check(*this, *m_fetcher, probe)
    , m_panel(*this, *m_fetcher, *m_random, iniPath.isEmpty() ? Paths::getIniPath() : iniPath)
    , m_autostart(*this, *m_autostartService, Paths::getExePath())
{
    m_panel.setAutostartOption(&m_autostart);
    setObjectName(QStringLiteral("MainWindow"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_dpi = screen->logicalDotsPerInch();
    }
    createControls();
    m_layoutForm = std::make_unique<WindowLayoutTwips>(this, m_dpi);
    m_placementForm = std::make_unique<WindowPlacementTwips>(this, m_dpi);
    m_tray = new TrayIcon(this);
    connect(m_tray, &TrayIcon::showWindowRequested, &m_check, &TrafficCheck::showMainWindow);
    connect(m_tray, &TrayIcon::trayAvailabilityChanged, this, &MainWindow::onTrayAvailabilityChanged);
    connect(m_tray, &TrayIcon::checkRequested, this, &MainWindow::onCheckClicked);
    connect(m_tray, &TrayIcon::quitRequested, this, &MainWindow::onQuitClicked);
    m_ticker.setInterval(500);
    connect(&m_ticker, &QTimer::timeout, &m_check, &TrafficCheck::onTick);
    // Idle, the ticks would change nothing: the timer runs only while they count, so a program
    // waiting in the tray does not wake the machine twice a second.
    connect(&m_check, &TrafficCheck::ticksNeededChanged, this, &MainWindow::followTicksNeeded);
    connect(&m_check, &TrafficCheck::stageChanged, this, &MainWindow::onCheckStageChanged);
    setDesktopNotifier(std::make_unique<NoDesktopNotifier>());
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::onSessionSave);
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // The widgets and boxes outlive the members they report to; closing them must not reach those any more.
    for (QObject* child : findChildren<QObject*>()) {
        child->disconnect(this);
    }
    for (const QPointer<QDialog>& dialog : std::as_const(m_openDialogs)) {
        if (dialog) {
            dialog->disconnect();
            delete dialog.data();
        }
    }
    m_ticker.stop();
}

int MainWindow::px(double twips) const
{
    return qRound(Twips::toPixels(twips, m_dpi));
}

void MainWindow::setTwipsGeometry(QWidget* widget, double left, double top, double width, double height) const
{
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

void MainWindow::createControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(central);

    m_chartFrame = new QGroupBox(QStringLiteral("Monatlicher Traffic in MB"), central);
    m_chartFrame->setObjectName(QStringLiteral("chartFrame"));
    setBold(m_chartFrame, true);
    setTwipsGeometry(m_chartFrame, 60, 60, 4755, 5895);

    m_chartArea = new QWidget(m_chartFrame);
    m_chartArea->setObjectName(QStringLiteral("chartArea"));
    m_chartArea->setAccessibleName(QStringLiteral("Diagramm"));
    setBold(m_chartArea, false);
    setTwipsGeometry(m_chartArea, 120, 300, 4515, 5415);

    m_noDataLabel = new QLabel(QStringLiteral("Es liegen noch noch keine Daten zur Auswertung vor ..."), m_chartArea);
    m_noDataLabel->setObjectName(QStringLiteral("noDataLabel"));
    m_noDataLabel->setStyleSheet(QStringLiteral("color: #d00000;"));
    m_noDataLabel->setAlignment(Qt::AlignCenter);
    m_noDataLabel->setWordWrap(true);
    setTwipsGeometry(m_noDataLabel, 2640, 600, 3975, 195);
    // The designed box is tight for today's fonts: wide enough for the text where the chart area
    // allows, and as high as the wrapped text needs.
    const int width =
        qMin(qMax(m_noDataLabel->width(), m_noDataLabel->sizeHint().width()), m_chartArea->width() - px(240));
    m_noDataLabel->resize(width, qMax(m_noDataLabel->height(), m_noDataLabel->heightForWidth(width)));

    // Hidden until there is something to show; it builds its drawings only then.
    m_chart = new ChartControl(m_chartArea);
    m_chart->setObjectName(QStringLiteral("chart"));
    m_chart->setChartVisible(false);

    createSettingsFrame();
    createControlFrame();

    m_statusLabel = new QLabel(QStringLiteral(" "), this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setAccessibleName(QStringLiteral("Status"));
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->addPermanentWidget(m_statusLabel, 1);
    statusBar()->setSizeGripEnabled(true);

    resize(px(DesignWidth), px(DesignHeight) + statusBar()->sizeHint().height());
    setMinimumSize(size());
}

void MainWindow::createSettingsFrame()
{
    m_settingsFrame = new QGroupBox(QStringLiteral("Einstellungen"), centralWidget());
    m_settingsFrame->setObjectName(QStringLiteral("settingsFrame"));
    setBold(m_settingsFrame, true);
    setTwipsGeometry(m_settingsFrame, 4920, 60, 3375, 3735);

    // Each input box with its caption, top to bottom.
    struct Field
    {
        AccountField field;
        const char* caption;
        const char* captionName;
        const char* inputName;
    };
    const Field fields[] = {{AccountField::Domain, "Domain-Name", "domainLabel", "domainEdit"},
                            {AccountField::Login, "Login", "loginLabel", "loginEdit"},
                            {AccountField::Password, "Passwort", "passwordLabel", "passwordEdit"},
                            {AccountField::Limit, "Limit in MB", "limitLabel", "limitEdit"}};
    int top = 360;
    for (const Field& field : fields) {
        auto* caption = new QLabel(QString::fromUtf8(field.caption), m_settingsFrame);
        caption->setObjectName(QString::fromLatin1(field.captionName));
        setBold(caption, false);
        caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        caption->setAutoFillBackground(true);
        caption->setBackgroundRole(QPalette::Button);
        caption->setIndent(4);
        setTwipsGeometry(caption, 180, top, 1515, 315);

        auto* input = new QLineEdit(m_settingsFrame);
        input->setObjectName(QString::fromLatin1(field.inputName));
        setBold(input, false);
        input->setAccessibleName(QString::fromUtf8(field.caption));
        caption->setBuddy(input);
        setTwipsGeometry(input, 1680, top, 1515, 315);
        m_accountEdits[int(field.field)] = input;
        // Stored when confirmed with Return or left (eventFilter sees the focus leave). Not on
        // editingFinished: it comes once per edit, and that one may have gone to a box that took
        // the focus, so that leaving the field afterwards would store nothing.
        connect(input, &QLineEdit::returnPressed, this, [this, which = field.field] { validateField(which); });
        // A hint sits in the box as a warning sign with its text as tooltip: it never takes the
        // focus, so typing and the click that left the box go on, and it goes when the text changes.
        // The sign gets its picture when a hint first shows (looking it up in the icon theme is no
        // work for the start).
        auto* hint = input->addAction(QIcon(), QLineEdit::TrailingPosition);
        hint->setObjectName(QString::fromLatin1(field.inputName) + QStringLiteral("Hint"));
        hint->setVisible(false);
        m_entryHints[int(field.field)] = hint;
        connect(input, &QLineEdit::textChanged, this, [this, which = field.field] { setEntryHint(which, {}); });
        top += 360;
    }
    accountEdit(AccountField::Password)->setEchoMode(QLineEdit::Password);

    createOptionBox(OptionBox::UsingLAN, QStringLiteral("Benutze &LAN"), "lanCheckBox", 1800, 2175);
    createOptionBox(OptionBox::Proxy, QStringLiteral("Benutze Prox&y"), "proxyCheckBox", 2160, 1995);
    createOptionBox(OptionBox::AutoStart, QStringLiteral("Auto&start"), "autoStartCheckBox", 2520, 1365);
    createOptionBox(OptionBox::AutoStop, QStringLiteral("Autosto&p"), "autoStopCheckBox", 2880, 1725);
    createOptionBox(OptionBox::Chart3D, QStringLiteral("3D-Darstelllung"), "chart3DCheckBox", 3240, 2295);
    // Grayed is how the box is made, not a change: no handler runs for it.
    const QSignalBlocker quiet(optionBox(OptionBox::UsingLAN));
    optionBox(OptionBox::UsingLAN)->setCheckState(Qt::PartiallyChecked);
}

QCheckBox* MainWindow::createOptionBox(OptionBox box, const QString& caption, const char* name, int top, int width)
{
    auto* check = new QCheckBox(caption, m_settingsFrame);
    check->setObjectName(QString::fromLatin1(name));
    setBold(check, false);
    setTwipsGeometry(check, 180, top, width, 375);
    m_options[int(box)] = check;
    // State changes, not clicks: a change made by the program runs the same rules as a click.
    connect(check, &QCheckBox::stateChanged, this, [this, box] { m_panel.optionChanged(box); });
    return check;
}

void MainWindow::createControlFrame()
{
    m_controlFrame = new QGroupBox(QStringLiteral("Steuerung"), centralWidget());
    m_controlFrame->setObjectName(QStringLiteral("controlFrame"));
    setBold(m_controlFrame, true);
    setTwipsGeometry(m_controlFrame, 4920, 3900, 3375, 2055);

    m_checkButton = createButton(QStringLiteral("&Prüfen"), "checkButton", 180, 360, 1305, true);
    m_hideButton = createButton(QStringLiteral("&Ausblenden"), "hideButton", 1560, 360, 1635, true);
    m_infoButton = createButton(QStringLiteral("&Info"), "infoButton", 180, 840, 915, false);
    m_helpButton = createButton(QStringLiteral("&Hilfe"), "helpButton", 1140, 840, 1035, false);
    m_quitButton = createButton(QStringLiteral("&Ende"), "quitButton", 2220, 840, 975, false);
    connect(m_checkButton, &QPushButton::clicked, this, &MainWindow::onCheckClicked);
    connect(m_hideButton, &QPushButton::clicked, this, &MainWindow::onHideClicked);
    connect(m_quitButton, &QPushButton::clicked, this, &MainWindow::onQuitClicked);
    connect(m_infoButton, &QPushButton::clicked, &m_links, &LinkActions::showInfo);
    connect(m_helpButton, &QPushButton::clicked, &m_links, &LinkActions::showHelp);

    m_makerBanner = new LinkPicture(m_controlFrame);
    m_makerBanner->setObjectName(QStringLiteral("makerBanner"));
    m_makerBanner->setToolTip(
        QStringLiteral("Klicken Sie hier, um noch mehr interessante Korvex-Programme kennenzulernen ..."));
    m_makerBanner->setAccessibleName(m_makerBanner->toolTip());
    setTwipsGeometry(m_makerBanner, 180, 1380, 3015, 495);

    m_magazineBanner = new LinkPicture(m_controlFrame);
    m_magazineBanner->setObjectName(QStringLiteral("magazineBanner"));
    m_magazineBanner->setToolTip(QStringLiteral(
        "Klicken Sie hier, um noch mehr interessante Programme des Seitenblick-Magazins kennenzulernen ..."));
    m_magazineBanner->setAccessibleName(m_magazineBanner->toolTip());
    setTwipsGeometry(m_magazineBanner, 840, 1560, 885, 510);
    m_magazineBanner->hide();

    // Keyboard order as designed: the account fields, the options, then the buttons.
    QWidget* order[] = {accountEdit(AccountField::Domain),
                        accountEdit(AccountField::Login),
                        accountEdit(AccountField::Password),
                        accountEdit(AccountField::Limit),
                        optionBox(OptionBox::UsingLAN),
                        optionBox(OptionBox::Proxy),
                        optionBox(OptionBox::AutoStart),
                        optionBox(OptionBox::AutoStop),
                        optionBox(OptionBox::Chart3D),
                        m_checkButton,
                        m_hideButton,
                        m_infoButton,
                        m_helpButton,
                        m_quitButton};
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

QPushButton* MainWindow::createButton(const QString& caption, const char* name, int left, int top, int width, bool bold)
{
    auto* button = new QPushButton(caption, m_controlFrame);
    button->setObjectName(QString::fromLatin1(name));
    setBold(button, bold);
    button->setAutoDefault(false);
    setTwipsGeometry(button, left, top, width, 375);
    return button;
}

QCheckBox* MainWindow::optionBox(OptionBox box) const
{
    return m_options[int(box)];
}

QLineEdit* MainWindow::accountEdit(AccountField field) const
{
    return m_accountEdits[int(field)];
}

void MainWindow::load()
{
    setWindowTitle(ProgramName);
    m_links.setUpBanners(m_makerBanner, m_magazineBanner);
    centerNoDataLabel();
    m_chart->setGeometry(0, 0, m_chartArea->width(), m_chartArea->height());
    m_resize.recordDesign(*m_layoutForm);
    Placement::restoreWindowPlacement(*m_placementForm);

    const bool passwordAwaited = m_panel.loadAccountFields([this] { onPasswordKnown(); });
    setCheckButtonEnabled(accountDataComplete(*this));
    m_autostart.loadAutostartState();
    m_panel.loadOptions();
    // After the load a click only ever ticks or clears the LAN box; grayed is the start state alone.
    if (optionState(OptionBox::UsingLAN) != BoxState::Grayed) {
        optionBox(OptionBox::UsingLAN)->setTristate(false);
    }
    // A password still on its way from the keyring is waited for like the connection is: the
    // automatic check starts on the first tick that has both.
    const bool accountComing =
        passwordAwaited && !accountText(AccountField::Domain).isEmpty() && !accountText(AccountField::Login).isEmpty();
    if (m_startMode == StartMode::Autostart && (accountDataComplete(*this) || accountComing)) {
        m_check.startAutomaticCheck();
    }
    m_tray->add(m_programIcon, QLatin1Char(' ') + ProgramName + QStringLiteral(": Klicken für Dialog ... "));
    if (startsHidden()) {
        hideToTray(HideCause::AutomaticStart);
    }
    m_panel.setLoaded();
    m_loaded = true;
    followTicksNeeded(m_check.needsTicks());
}

void MainWindow::onPasswordKnown()
{
    if (isUnloaded()) {
        return;
    }
    setCheckButtonEnabled(accountDataComplete(*this));
    // No password anywhere: the automatic check cannot run, so the window shows as after a start
    // with incomplete data.
    if (m_check.autoCheck() != AutoCheck::Off && !accountDataComplete(*this)) {
        m_check.showMainWindow();
    }
}

void MainWindow::followTicksNeeded(bool needed)
{
    if (!needed || isUnloaded()) {
        m_ticker.stop();
    } else if (m_loaded && !m_ticker.isActive()) {
        m_ticker.start();
    }
}

bool MainWindow::startsHidden() const
{
    return m_check.autoCheck() != AutoCheck::Off;
}

void MainWindow::onCheckClicked()
{
    m_check.startTrafficRequest();
}

void MainWindow::onHideClicked()
{
    storePendingEdit();
    hideToTray(HideCause::User);
}

void MainWindow::onQuitClicked()
{
    requestUnload(UnloadReason::Program);
}

void MainWindow::hideToTray(HideCause cause)
{
    // In a Wayland session minimising is the compositor's to grant, also for XWayland's windows,
    // and it may not (sway never does); X11 window managers iconify.
    const bool minimises =
        QGuiApplication::platformName() != QLatin1String("wayland") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    switch (hideWay(cause, m_tray->available(), minimises)) {
    case HideWay::Hide:
        hide();
        break;
    case HideWay::Minimise:
        showMinimized();
        break;
    case HideWay::StayShown:
        if (!isVisible()) {
            m_shownByProgram = true;
            show();
        }
        break;
    }
}

void MainWindow::onTrayAvailabilityChanged(bool available)
{
    // The notification area went away (its panel restarted or crashed) with the window in it:
    // the window comes back to the task bar, or to the screen, so that the program stays within
    // reach.
    if (!available && !isUnloaded() && m_loaded && !isVisible()) {
        hideToTray(HideCause::TrayGone);
    }
}

void MainWindow::requestUnload(UnloadReason reason)
{
    switch (reason) {
    case UnloadReason::CloseButton:
        if (!isUnloaded()) {
            storePendingEdit();
            // Stored while the window is still on the screen, as the user left it.
            savePlacement();
            hideToTray(HideCause::User);
        }
        return;
    case UnloadReason::SessionEnd:
        // Ended from outside, nobody may be left to answer a question, and a transfer cannot finish.
        if (!isUnloaded()) {
            endUnattended();
        }
        return;
    case UnloadReason::Program:
        if (m_endStage == EndStage::Running) {
            endByProgram();
        }
        return;
    }
}

void MainWindow::endByProgram()
{
    storePendingEdit();
    if (!m_check.transferRunning()) {
        savePlacement();
        unloadOnceAnswered();
        return;
    }
    QMessageBox* question = askToEndTransfer();
    m_endStage = EndStage::Asking;
    connect(question, &QDialog::finished, this, [this, question] {
        if (m_endStage != EndStage::Asking) {
            return;
        }
        m_endStage = EndStage::Running;
        savePlacement();
        if (question->standardButton(question->clickedButton()) == QMessageBox::Yes) {
            unloadOnceAnswered();
        }
    });
    keepOpen(question);
}

void MainWindow::endUnattended()
{
    m_endStage = EndStage::Unattended;
    storePendingEdit();
    savePlacement();
    unload();
}

void MainWindow::unloadOnceAnswered()
{
    // Ending takes every box along: what a box says (that the last edit or the window's place could
    // not be stored, say) must have been read first.
    m_awaitedBoxes.clear();
    for (const QPointer<QDialog>& dialog : std::as_const(m_openDialogs)) {
        if (dialog && dialog->isVisible()) {
            m_awaitedBoxes.append(dialog);
        }
    }
    if (m_awaitedBoxes.isEmpty()) {
        unload();
        return;
    }
    m_endStage = EndStage::AwaitingAnswers;
    for (const QPointer<QDialog>& box : std::as_const(m_awaitedBoxes)) {
        connect(box, &QDialog::finished, this, [this] {
            const bool answered = std::none_of(m_awaitedBoxes.cbegin(), m_awaitedBoxes.cend(),
                                               [](const QPointer<QDialog>& box) { return box && box->isVisible(); });
            if (m_endStage == EndStage::AwaitingAnswers && answered) {
                unload();
            }
        });
    }
}

QMessageBox* MainWindow::askToEndTransfer()
{
    auto* question = new QMessageBox(QMessageBox::Question, ProgramName,
                                     QStringLiteral("Die Anwendung ist noch aktiv! Wollen Sie wirklich jetzt "
                                                    "abbrechen?"),
                                     QMessageBox::Yes | QMessageBox::No, dialogParent());
    question->setObjectName(QStringLiteral("MessageBox"));
    question->setDefaultButton(QMessageBox::No);
    return question;
}

void MainWindow::setDesktopNotifier(std::unique_ptr<DesktopNotifier> notifier)
{
    m_notifier = std::move(notifier);
    connect(m_notifier.get(), &DesktopNotifier::windowRequested, this, &MainWindow::bringToFront);
}

void MainWindow::onCheckStageChanged(CheckStage stage)
{
    // The check has come to its box, before the limit warning shows the window. Nobody may be
    // looking at a hidden or minimised window when the check ran by itself: the desktop's
    // notifications tell the user as well.
    m_boxNotification.reset();
    if (m_check.autoCheck() != AutoCheck::Started || (isVisible() && !isMinimized())) {
        return;
    }
    if (stage == CheckStage::ShowingWarning) {
        m_boxNotification = NotificationUrgency::Critical;
    } else if (stage == CheckStage::ShowingRefusal) {
        m_boxNotification = NotificationUrgency::Normal;
    }
}

void MainWindow::bringToFront(const QByteArray& activationToken)
{
    if (isUnloaded()) {
        return;
    }
    // A Wayland compositor brings a window forward only for a token from the user's action (the
    // click that started the second start, or the one on the notification); Qt hands it on from
    // the environment with the window's activation request, which showWindow() makes.
    const bool wayland = !platformReportsWindowPosition();
    const bool withToken = wayland && ActivationToken::isValid(activationToken);
    if (withToken) {
        qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    }
    m_check.showMainWindow();
    if (withToken) {
        // Used or not, it is no token for the programs this one starts later.
        qunsetenv("XDG_ACTIVATION_TOKEN");
    } else if (wayland) {
        QApplication::alert(this);
    }
}

void MainWindow::onSessionSave(QSessionManager& manager)
{
    // Asked at every save of the session: at its end, but also at a checkpoint or a logout that is
    // cancelled later, so nothing ends here. What would be lost is stored; the end itself arrives
    // as the application's quit.
    if (isUnloaded()) {
        return;
    }
    storePendingEdit();
    savePlacement();
    if (!m_check.transferRunning() || m_endStage != EndStage::Running || !manager.allowsInteraction()) {
        return;
    }
    // The session manager wants its answer before this handler returns; "No" keeps the session.
    std::unique_ptr<QMessageBox> question(askToEndTransfer());
    m_endStage = EndStage::Asking;
    const bool end = question->exec() == QMessageBox::Yes;
    if (m_endStage == EndStage::Asking) {
        m_endStage = EndStage::Running;
    }
    manager.release();
    if (!end) {
        manager.cancel();
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The session manager ends the program by quitting the application; so does anybody else who
    // asks it to quit. The window would only hide, and pending edits would be lost.
    if (watched == qApp && event->type() == QEvent::Quit && !isUnloaded()) {
        requestUnload(UnloadReason::SessionEnd);
    }
    // The window manager's copy of the icon is read from its pictures after the first frame, not
    // before it.
    if (event->type() == QEvent::Paint && watched == centralWidget() &&
        windowIcon().cacheKey() != m_programIcon.cacheKey()) {
        QTimer::singleShot(0, this, [this] { setWindowIcon(m_programIcon); });
    }
    // A click or a key anywhere in the window means the user works in it.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
            onUserBroughtWindowUp();
        }
        break;
    case QEvent::FocusOut:
        // A menu of the field's own opening is no leaving.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            for (AccountField field : AllAccountFields) {
                if (watched == accountEdit(field)) {
                    onFieldLeft(field);
                }
            }
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Restored or activated from the task bar: the desktop reports it, the program did not ask.
    const bool restored = event->type() == QEvent::WindowStateChange &&
                          (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) &&
                          !isMinimized();
    // A size given while the window was minimised (the saved one, at an automatic start) was not
    // laid out then; the window must not come back with its controls crammed into a corner.
    if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
        applyPendingSize();
        arrangeControls();
    }
    bool activated = event->type() == QEvent::ActivationChange && isActiveWindow();
    if (activated && std::exchange(m_shownByProgram, false)) {
        activated = false;
    }
    if (event->spontaneous() && (restored || activated) && isVisible() && !isMinimized()) {
        onUserBroughtWindowUp();
    }
}

void MainWindow::onUserBroughtWindowUp()
{
    // The user has taken the window over, as a click on the tray icon does: no automatic check
    // starts or ends the program behind their back any more. The limit warning shows the window
    // itself and keeps the automatic mode, so that Autostop follows its confirmation.
    if (m_check.autoCheck() != AutoCheck::Off && m_check.stage() != CheckStage::ShowingWarning) {
        m_check.endAutomaticCheck();
    }
}

void MainWindow::savePlacement()
{
    m_placementForm->settlePendingSize();
    if (!Placement::saveWindowPlacement(*m_placementForm)) {
        m_panel.reportWriteFailure(AppSettings::appSettingsFile());
    }
}

void MainWindow::unload()
{
    m_check.stop();
    m_tray->remove();
    m_ticker.stop();
    m_endStage = EndStage::Unloaded;
    hide();
    emit unloaded();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!isUnloaded()) {
        requestUnload(UnloadReason::CloseButton);
    }
    if (isUnloaded()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The window manager's frame arrives as a move once the window is mapped.
    applyPendingSize();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    applyPendingSize();
    if (!isMinimized()) {
        arrangeControls();
    }
}

void MainWindow::applyPendingSize()
{
    // Resizing a minimised window makes X11 show it: the saved size waits for the restore.
    if (m_placementForm && !isMinimized()) {
        m_placementForm->applyPendingSize();
    }
}

void MainWindow::arrangeControls()
{
    if (!m_layoutForm) {
        return;
    }
    m_resize.arrange(*m_layoutForm);
    centerNoDataLabel();
}

void MainWindow::centerNoDataLabel()
{
    m_noDataLabel->move((m_chartArea->width() - m_noDataLabel->width()) / 2,
                        (m_chartArea->height() - m_noDataLabel->height()) / 2);
}

void MainWindow::storePendingEdit()
{
    // An edit whose box still has the window's focus has not been stored yet; closing must not lose
    // it. The window's own focus counts, as a box or another program may hold the keyboard now.
    for (AccountField field : AllAccountFields) {
        if (accountEdit(field) == focusWidget()) {
            validateField(field);
        }
    }
}

void MainWindow::onFieldLeft(AccountField field)
{
    // A box of the program's taking the focus is not the user leaving the field: a box about a
    // failed store would otherwise store the field again, and fail again. The edit is stored when
    // the user leaves it, or when the window hides or ends; the window hiding as the program ends
    // has stored it already.
    const auto* active = qobject_cast<const QDialog*>(QApplication::activeWindow());
    if ((active && m_openDialogs.contains(active)) || m_endStage != EndStage::Running) {
        return;
    }
    validateField(field);
}

void MainWindow::validateField(AccountField field)
{
    // A message about the field moves the focus, which would report the same field once more.
    if (m_validating) {
        return;
    }
    m_validating = true;
    m_panel.storeAccountField(field);
    m_validating = false;
}

void MainWindow::setStatusText(const QString& text)
{
    m_statusLabel->setText(text);
    // A label's accessible name hides its text from screen readers; the description carries it.
    m_statusLabel->setAccessibleDescription(text.trimmed());
    emit statusTextChanged(text);
}

QString MainWindow::accountText(AccountField field) const
{
    return accountEdit(field)->text();
}

void MainWindow::setAccountText(AccountField field, const QString& text)
{
    accountEdit(field)->setText(text);
}

void MainWindow::setEntryHint(AccountField field, const QString& hint)
{
    QAction* sign = m_entryHints[int(field)];
    QLineEdit* edit = accountEdit(field);
    if (!hint.isEmpty() && sign->icon().isNull()) {
        sign->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    }
    sign->setToolTip(hint);
    sign->setVisible(!hint.isEmpty());
    edit->setToolTip(hint);
    // Screen readers read the hint with the box.
    edit->setAccessibleDescription(hint);
}

void MainWindow::setCheckButtonEnabled(bool enabled)
{
    m_checkButton->setEnabled(enabled);
    m_tray->setCheckEnabled(enabled);
}

BoxState MainWindow::optionState(OptionBox box) const
{
    switch (optionBox(box)->checkState()) {
    case Qt::Unchecked:
        return BoxState::Clear;
    case Qt::Checked:
        return BoxState::Ticked;
    case Qt::PartiallyChecked:
        return BoxState::Grayed;
    }
    return BoxState::Clear;
}

void MainWindow::setOptionState(OptionBox box, BoxState state)
{
    QCheckBox* check = optionBox(box);
    switch (state) {
    case BoxState::Clear:
        check->setCheckState(Qt::Unchecked);
        break;
    case BoxState::Ticked:
        check->setCheckState(Qt::Checked);
        break;
    case BoxState::Grayed:
        check->setTristate(true);
        check->setCheckState(Qt::PartiallyChecked);
        break;
    }
}

void MainWindow::setOptionEnabled(OptionBox box, bool enabled)
{
    optionBox(box)->setEnabled(enabled);
}

TrafficChart& MainWindow::chart()
{
    return *m_chart;
}

PageTransfer& MainWindow::pageTransfer()
{
    return *m_fetcher;
}

QWidget* MainWindow::dialogParent()
{
    // A box over a hidden window would open where the window last was, or nowhere to be seen.
    return isVisible() ? this : nullptr;
}

void MainWindow::keepOpen(QDialog* dialog)
{
    // Modal for the user like a box that waits, while the program's events go on.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_openDialogs.removeAll(nullptr);
    m_openDialogs.append(dialog);
    dialog->show();
}

void MainWindow::messageBox(const QString& text, Icon icon, Buttons buttons, Answer defaultAnswer,
                            const QString& detail, AnswerHandler onAnswer)
{
    const std::optional<NotificationUrgency> notification = std::exchange(m_boxNotification, std::nullopt);
    if (m_endStage == EndStage::Unattended) {
        // The program ends at once and takes any box along unread: what went wrong goes to the log
        // instead. A mere hint (how a limit is read) has nobody left to help.
        if (icon != Icon::Information) {
            reportOnStandardError(text);
        }
        return;
    }
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::Question};
    auto* box = new QMessageBox(icons[int(icon)], ProgramName, forDisplay(text), QMessageBox::NoButton, dialogParent());
    box->setObjectName(QStringLiteral("MessageBox"));
    if (buttons == Buttons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
        // Without a default, a style that puts the details button first gives it the focus, and
        // Enter would unfold the details instead of answering.
        box->setDefaultButton(QMessageBox::Ok);
    }
    if (!detail.isEmpty()) {
        box->setDetailedText(forDisplay(detail));
    }
    connect(box, &QDialog::finished, this, [box, onAnswer = std::move(onAnswer)] {
        if (!onAnswer) {
            return;
        }
        switch (box->standardButton(box->clickedButton())) {
        case QMessageBox::Yes:
            onAnswer(Answer::Yes);
            break;
        case QMessageBox::No:
            onAnswer(Answer::No);
            break;
        default:
            onAnswer(Answer::Ok);
            break;
        }
    });
    keepOpen(box);
    if (notification) {
        m_notifier->notify(notificationForMessage(text, *notification));
    }
}

void MainWindow::inputBox(const QString& title, const QString& prompt, const QString& preset, TextHandler onAnswer)
{
    auto* dialog = new QInputDialog(dialogParent());
    dialog->setObjectName(QStringLiteral("InputBox"));
    dialog->setWindowTitle(title);
    dialog->setLabelText(prompt);
    dialog->setTextValue(preset);
    if (auto* label = dialog->findChild<QLabel*>()) {
        label->setWordWrap(true);
    }
    connect(dialog, &QDialog::finished, this, [dialog, onAnswer = std::move(onAnswer)](int result) {
        onAnswer(result == QDialog::Accepted ? std::optional<QString>(dialog->textValue()) : std::nullopt);
    });
    keepOpen(dialog);
}

void MainWindow::showWindow()
{
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void MainWindow::unloadWindow()
{
    requestUnload(UnloadReason::Program);
}
