/*
 * Builds the main window from positions in twips scaled to the screen's dpi, wires each edit, box,
 * button, the timer and the end of the desktop session to the core and the settings panel, and
 * implements the view interface the core talks through. Form_Load has to run after construction:
 * it places the window, checks the connection API, loads the account fields and options, decides
 * automatic-check mode, adds the tray icon and starts the ticker. Every way of closing goes
 * through Unload. Mode 0 hides to the tray instead of closing. The other modes ask first while a
 * transfer runs, then Form_Unload stops the transfer and the ticker and emits unloaded.
 */
#include "core/mainwindow.h"

#include "components/chartcontrol.h"
#include "components/pagefetcher.h"
#include "net/connectionprobe.h"
#include "system/appsettings.h"
#include "system/paths.h"
#include "tray/trayicon.h"
#include "util/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSignalBlocker>
#include <QStatusBar>

namespace {

// Used as the window title, the title of every message box and part of the tray tooltip.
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

// Indexes m_options and the object-name table in createOptionBox, so both must follow the enum's
// order, UsingLAN 0 through Do3DChart 4.
int optionIndex(OptionBox box)
{
    return int(box);
}

QString forDisplay(QString text)
{
    // Messages break their lines with carriage returns; a message box wants line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Pairs are replaced first; doing lone carriage returns first would turn "a\r\nb" into
    // "a\n\nb" instead of "a\nb".
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

// m_core takes references to the client and the random source made just before it; members
// initialise in declaration order, so those two must stay declared ahead of m_core. A tray click
// reaches the core through the hook's callback.
MainWindow::MainWindow(QStringList arguments, ConnectionProbe& probe, QString iniPath, QWidget* parent)
    : QMainWindow(parent)
    , m_arguments(std::move(arguments))
    , m_probe(probe)
    , m_iniPath(std::move(iniPath))
    , m_inet(std::make_unique<PageFetcher>())
    , m_random(std::make_unique<SystemStoredTextRandom>())
    , m_core(*this, *m_inet, probe, *m_random)
    , m_panel(m_core)
    , m_hook([this] { m_core.ShowMainWindow(); })
{
    setObjectName(QStringLiteral("MainWindow"));
    // Without a primary screen the default dpi stays in use for every twips conversion.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_dpi = screen->logicalDotsPerInch();
    }
    QIcon icon;
    // The four suffixes give ":/pegelwart-16.png", ":/pegelwart-32.png", ":/pegelwart-64.png" and
    // ":/pegelwart.png", so the icon can offer several sizes.
    for (const char* size : {"-16", "-32", "-64", ""}) {
        icon.addFile(QStringLiteral(":/pegelwart%1.png").arg(QLatin1String(size)));
    }
    setWindowIcon(icon);
    createControls();
    // Created only after the controls exist; until then Form_Resize ignores resize events because
    // m_layoutForm is still null.
    m_layoutForm = std::make_unique<WindowLayoutTwips>(this, m_dpi);
    m_placementForm = std::make_unique<WindowPlacementTwips>(this, m_dpi);
    // Parented to the window, so Qt deletes it along with the window.
    m_tray = new TrayIcon(m_hook, this);
    m_ticker.setInterval(500);
    // Ticks every 500 ms into the core, but only between start in Form_Load and stop in
    // Form_Unload or the destructor.
    connect(&m_ticker, &QTimer::timeout, &m_core, &TrafficCheck::Ticker_Timer);
    // The end of the desktop session closes the program like "&Ende", asking first during a transfer.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // Unload(2) returns false only when the user answers No during a running transfer;
        // cancelling asks the session manager not to end the session.
        if (!Unload(2)) {
            manager.cancel();
        }
    });
}

MainWindow::~MainWindow()
{
    // The widgets outlive the members they report to; closing them must not reach those any more.
    for (QObject* child : findChildren<QObject*>()) {
        // Disconnecting from this also drops the lambdas that use the window as their context
        // object.
        child->disconnect(this);
    }
    m_ticker.stop();
}

int MainWindow::px(double twips) const
{
    // Widget geometry is whole pixels, so each converted value is rounded.
    return qRound(Twips::toPixels(twips, m_dpi));
}

void MainWindow::setTwipsGeometry(QWidget* widget, double left, double top, double width, double height) const
{
    // Each value is rounded on its own, so a right edge can be a pixel off from rounding left plus
    // width together.
    widget->setGeometry(px(left), px(top), px(width), px(height));
}

void MainWindow::createControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(central);

    // The chart frame fills the left column; the settings and control frames stack in the right
    // column at left 4920.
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
    const int width = qMin(qMax(m_noDataLabel->width(), m_noDataLabel->sizeHint().width()), m_chartArea->width() - px(240));
    m_noDataLabel->resize(width, qMax(m_noDataLabel->height(), m_noDataLabel->heightForWidth(width)));

    // Stays hidden until there is data; Form_Load sizes it to fill the chart area, under the
    // notice.
    m_chart = new ChartControl(m_chartArea);
    m_chart->setObjectName(QStringLiteral("chart"));
    m_chart->setChartVisible(false);

    createSettingsFrame();
    createControlFrame();

    m_statusLabel = new QLabel(QStringLiteral(" "), this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setAccessibleName(QStringLiteral("Status"));
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // As a permanent widget with stretch 1 it fills the bar, and temporary status-bar messages do
    // not hide it.
    statusBar()->addPermanentWidget(m_statusLabel, 1);
    statusBar()->setSizeGripEnabled(true);

    // The client area at its designed size plus the status bar's real height; the minimum size
    // equals this, so the twips layout is never squeezed below its design.
    resize(px(DesignWidth), px(DesignHeight) + statusBar()->sizeHint().height());
    setMinimumSize(size());
}

void MainWindow::createSettingsFrame()
{
    m_settingsFrame = new QGroupBox(QStringLiteral("Einstellungen"), centralWidget());
    m_settingsFrame->setObjectName(QStringLiteral("settingsFrame"));
    setBold(m_settingsFrame, true);
    setTwipsGeometry(m_settingsFrame, 4920, 60, 3375, 3735);

    // Caption box index, its caption, and the input box it names, top to bottom.
    struct Field
    {
        const char* captionName;
        const char* caption;
        const char* inputName;
        int inputIndex;
    };
    // Listed top to bottom on screen; inputIndex maps each row to the index accountText uses, so
    // the limit shown last is index 1.
    const Field fields[] = {{"domainLabel", "Domain-Name", "domainEdit", 0},
                            {"loginLabel", "Login", "loginEdit", 2},
                            {"passwordLabel", "Passwort", "passwordEdit", 3},
                            {"limitLabel", "Limit in MB", "limitEdit", 1}};
    // Rows sit 360 twips apart at 360, 720, 1080 and 1440, leaving room for the first option box
    // at 1800.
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
        m_accountEdits[field.inputIndex] = input;
        const int index = field.inputIndex;
        // editingFinished fires on Enter or when the box loses focus; either way the field goes
        // through validateField.
        connect(input, &QLineEdit::editingFinished, this, [this, index] { validateField(index); });
        top += 360;
    }
    // Index 3 is the password, so its text is masked.
    m_accountEdits[3]->setEchoMode(QLineEdit::Password);

    createOptionBox(OptionBox::UsingLAN, QStringLiteral("Benutze &LAN"), 180, 1800, 2175);
    createOptionBox(OptionBox::Proxy, QStringLiteral("Benutze Prox&y"), 180, 2160, 1995);
    createOptionBox(OptionBox::AutoStart, QStringLiteral("Auto&start"), 180, 2520, 1365);
    createOptionBox(OptionBox::AutoUnload, QStringLiteral("Autosto&p"), 180, 2880, 1725);
    createOptionBox(OptionBox::Do3DChart, QStringLiteral("3D-Darstelllung"), 180, 3240, 2295);
    // Grayed is how the box is made, not a change: no handler runs for it.
    const QSignalBlocker quiet(optionBox(OptionBox::UsingLAN));
    // The blocker lasts until the function returns, so only this one change is silenced.
    optionBox(OptionBox::UsingLAN)->setCheckState(Qt::PartiallyChecked);
}

QCheckBox* MainWindow::createOptionBox(OptionBox box, const QString& caption, int left, int top, int width)
{
    auto* check = new QCheckBox(caption, m_settingsFrame);
    static const char* const names[] = {"lanCheckBox", "proxyCheckBox", "autoStartCheckBox", "autoStopCheckBox", "chart3DCheckBox"};
    check->setObjectName(QString::fromLatin1(names[optionIndex(box)]));
    setBold(check, false);
    setTwipsGeometry(check, left, top, width, 375);
    m_options[optionIndex(box)] = check;
    // State changes, not clicks: a change made by the program runs the same rules as a click.
    connect(check, &QCheckBox::stateChanged, this, [this, box] { m_panel.OptionChanged(box); });
    return check;
}

void MainWindow::createControlFrame()
{
    m_controlFrame = new QGroupBox(QStringLiteral("Steuerung"), centralWidget());
    m_controlFrame->setObjectName(QStringLiteral("controlFrame"));
    setBold(m_controlFrame, true);
    setTwipsGeometry(m_controlFrame, 4920, 3900, 3375, 2055);

    // The index is the value Btn_Click switches on; only the check button is kept as a member, and
    // the others are found again by object name for the tab order.
    m_checkButton = createButton(0, QStringLiteral("&Prüfen"), 180, 360, 1305, true);
    createButton(1, QStringLiteral("&Ausblenden"), 1560, 360, 1635, true);
    createButton(20, QStringLiteral("&Info"), 180, 840, 915, false);
    createButton(21, QStringLiteral("&Hilfe"), 1140, 840, 1035, false);
    createButton(22, QStringLiteral("&Ende"), 2220, 840, 975, false);

    m_makerBanner = new QLabel(m_controlFrame);
    m_makerBanner->setObjectName(QStringLiteral("makerBanner"));
    m_makerBanner->setToolTip(
        QStringLiteral("Klicken Sie hier, um noch mehr interessante Korvex-Programme kennenzulernen ..."));
    m_makerBanner->setCursor(Qt::PointingHandCursor);
    m_makerBanner->setAccessibleName(m_makerBanner->toolTip());
    setTwipsGeometry(m_makerBanner, 180, 1380, 3015, 495);

    m_magazineBanner = new QLabel(m_controlFrame);
    m_magazineBanner->setObjectName(QStringLiteral("magazineBanner"));
    m_magazineBanner->setToolTip(QStringLiteral(
        "Klicken Sie hier, um noch mehr interessante Programme des Seitenblick-Magazins kennenzulernen ..."));
    m_magazineBanner->setCursor(Qt::PointingHandCursor);
    m_magazineBanner->setAccessibleName(m_magazineBanner->toolTip());
    setTwipsGeometry(m_magazineBanner, 840, 1560, 885, 510);
    m_magazineBanner->hide();

    // Keyboard order as designed: the account fields, the options, then the buttons.
    QWidget* order[] = {m_accountEdits[0],
                        m_accountEdits[2],
                        m_accountEdits[3],
                        m_accountEdits[1],
                        optionBox(OptionBox::UsingLAN),
                        optionBox(OptionBox::Proxy),
                        optionBox(OptionBox::AutoStart),
                        optionBox(OptionBox::AutoUnload),
                        optionBox(OptionBox::Do3DChart),
                        m_checkButton,
                        findChild<QPushButton*>(QStringLiteral("hideButton")),
                        findChild<QPushButton*>(QStringLiteral("infoButton")),
                        findChild<QPushButton*>(QStringLiteral("helpButton")),
                        findChild<QPushButton*>(QStringLiteral("quitButton"))};
    // Chains each widget to the next, giving the tab order listed above.
    for (size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

QPushButton* MainWindow::createButton(int index, const QString& caption, int left, int top, int width, bool bold)
{
    auto* button = new QPushButton(caption, m_controlFrame);
    static const QHash<int, QString> names = {{0, QStringLiteral("checkButton")},
                                              {1, QStringLiteral("hideButton")},
                                              {20, QStringLiteral("infoButton")},
                                              {21, QStringLiteral("helpButton")},
                                              {22, QStringLiteral("quitButton")}};
    // An index not in the table gives the button an empty object name.
    button->setObjectName(names.value(index));
    setBold(button, bold);
    button->setAutoDefault(false);
    setTwipsGeometry(button, left, top, width, 375);
    connect(button, &QPushButton::clicked, this, [this, index] { Btn_Click(index); });
    return button;
}

QCheckBox* MainWindow::optionBox(OptionBox box) const
{
    return m_options[optionIndex(box)];
}

bool MainWindow::Form_Load()
{
    setWindowTitle(ProgramName);
    // Which banner shows, and its pictures, come with the help and web links.
    CenterNoDataLabel();
    // The chart fills the whole chart area, drawn over the no-data notice.
    m_chart->setGeometry(0, 0, m_chartArea->width(), m_chartArea->height());
    m_resize.ArrangeControls(*m_layoutForm, -1);
    Placement::RestoreWindowPlacement(*m_placementForm);

    // Level 0 means no usable connection API: the user is told and Form_Load returns false, so the
    // program ends before any settings are read.
    m_core.ConnectionApiLevel = m_probe.DetectConnectionApi();
    if (m_core.ConnectionApiLevel == 0) {
        messageBox(QStringLiteral("Ihr System ist nicht aktuell genug:\r\rSie müssen zumindest den Internet "
                                  "Explorer V4.0 installiert haben!"),
                   Icon::Error, Buttons::Ok, Answer::Ok, QString());
        return false;
    }
    // Must be set before LoadAccountFields, which reads the fields from this file.
    m_core.IniFilePath = m_iniPath.isEmpty() ? Paths::GetIniPath() : m_iniPath;
    m_panel.LoadAccountFields();
    // The check button is usable only while the account data is complete.
    setCheckButtonEnabled(m_core.AccountDataComplete());
    // The autostart box is set from the session's autostart entry once that unit is in place.
    m_panel.LoadOptions();
    // After the load a click only ever ticks or clears the LAN box; grayed is the start state alone.
    if (optionState(OptionBox::UsingLAN) != 2) {
        // If the options loaded the LAN box as clear or ticked, clicks now only toggle those two
        // states; a box still grayed keeps its third state.
        optionBox(OptionBox::UsingLAN)->setTristate(false);
    }
    // The whole command line must read /AUTOSTART in any case, e.g. " /autostart " qualifies but
    // "/autostart x" does not, and the account data must be complete as well.
    m_core.AutoCheckMode = m_arguments.join(QLatin1Char(' ')).trimmed().toUpper() == QStringLiteral("/AUTOSTART") &&
                           m_core.AccountDataComplete();
    m_hook.HookWindow([](int, quintptr, qintptr) -> qintptr { return 0; });
    m_tray->AddTrayIcon(0, windowIcon(), QLatin1Char(' ') + ProgramName + QStringLiteral(": Klicken für Dialog ... "));
    // In automatic-check mode the window stays hidden and the program shows only in the tray.
    if (m_core.AutoCheckMode) {
        hide();
    }
    // Set before the ticker starts, so the first tick already sees a loaded form.
    m_core.FormLoaded = true;
    m_ticker.start();
    return true;
}

void MainWindow::Btn_Click(int index)
{
    switch (index) {
    case 0:
        m_core.StartTrafficRequest();
        break;
    case 1:
        // A value still being typed is stored before the window leaves the screen.
        storePendingEdit();
        hideToTray();
        break;
    case 20: // the About dialog arrives with its own unit
    case 21: // the help arrives with its own unit
        break;
    case 22:
        // Mode 1 asks only if a transfer is running; otherwise the program ends.
        Unload(1);
        break;
    default:
        break;
    }
}

void MainWindow::hideToTray()
{
    // Without a notification area a hidden window could never come back.
    if (TrayIcon::trayAvailable()) {
        hide();
    } else {
        showMinimized();
    }
}

bool MainWindow::Unload(int mode)
{
    // Repeated calls after unloading return true without running any step again.
    if (m_unloaded) {
        return true;
    }
    if (Form_QueryUnload(mode)) {
        return false;
    }
    Form_Unload();
    return true;
}

bool MainWindow::Form_QueryUnload(int mode)
{
    storePendingEdit();
    bool cancel = false;
    // The close button never closes the program: the request is cancelled and the window goes to
    // the tray.
    if (mode == 0) {
        cancel = true;
        hideToTray();
    } else if (m_core.TransferRunning()) {
        // Only an explicit No, also the default button, keeps the program running.
        cancel = messageBox(QStringLiteral("Die Anwendung ist noch aktiv! Wollen Sie wirklich jetzt abbrechen?"),
                            Icon::Question, Buttons::YesNo, Answer::No, QString()) == Answer::No;
    }
    // The window placement is saved in every mode, even when closing is cancelled; a failed save
    // is reported with the settings file's path.
    if (!Placement::SaveWindowPlacement(*m_placementForm)) {
        m_core.ReportWriteFailure(AppSettings::AppSettingsFile());
    }
    return cancel;
}

void MainWindow::Form_Unload()
{
    // The core is told first; then the tray icon and hook go, the transfer is cancelled and the
    // ticker stops, so no tick or tray click reaches the core afterwards.
    m_core.setUnloading();
    m_tray->RemoveTrayIcon(0);
    m_hook.UnhookWindow();
    m_core.CancelTransfer();
    m_ticker.stop();
    // Set before hide and the signal, so a later close event is simply accepted.
    m_unloaded = true;
    hide();
    emit unloaded();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Before unloading, Unload(0) always ends in Form_QueryUnload's cancel, so the event is
    // ignored and the window is hidden to the tray.
    if (m_unloaded || Unload(0)) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void MainWindow::Form_Resize()
{
    // A minimized window has no useful size to lay out, and resizes during construction come
    // before the layout helper exists.
    if (isMinimized() || !m_layoutForm) {
        return;
    }
    m_resize.ArrangeControls(*m_layoutForm, 0);
    CenterNoDataLabel();
}

void MainWindow::CenterNoDataLabel()
{
    // Integer halves of the free space: an area 301 px wide and a notice 285 px wide put the
    // notice at left 8.
    m_noDataLabel->move((m_chartArea->width() - m_noDataLabel->width()) / 2, (m_chartArea->height() - m_noDataLabel->height()) / 2);
}

void MainWindow::storePendingEdit()
{
    // An edit whose box still has the focus has not been stored yet; closing must not lose it.
    for (int i = 0; i < SettingsPanel::AccountFieldCount; ++i) {
        // Only the box with the focus can hold an edit not yet validated.
        if (m_accountEdits[i]->hasFocus()) {
            validateField(i);
        }
    }
}

void MainWindow::validateField(int index)
{
    // A message about the field moves the focus, which would report the same field once more.
    if (m_validating) {
        return;
    }
    m_validating = true;
    // While PropTB_Validate runs, any further call from a focus change returns at once; the flag
    // is cleared afterwards.
    m_panel.PropTB_Validate(index);
    m_validating = false;
}

void MainWindow::setStatusText(const QString& text)
{
    m_statusLabel->setText(text);
    // A label's accessible name hides its text from screen readers; the description carries it.
    m_statusLabel->setAccessibleDescription(text.trimmed());
    emit statusTextChanged(text);
}

QString MainWindow::accountText(int index) const
{
    return m_accountEdits[index]->text();
}

void MainWindow::setAccountText(int index, const QString& text)
{
    m_accountEdits[index]->setText(text);
}

void MainWindow::setCheckButtonEnabled(bool enabled)
{
    m_checkButton->setEnabled(enabled);
}

int MainWindow::optionState(OptionBox box) const
{
    // Qt's three check states map onto the view's numbers 0, 1 and 2.
    switch (optionBox(box)->checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    }
    return 0;
}

void MainWindow::setOptionState(OptionBox box, int state)
{
    QCheckBox* check = optionBox(box);
    if (state == 2) {
        // A box must be tristate before it can be grayed; any state other than 1 or 2, e.g. 5,
        // clears it, and a real change raises the box's handler through stateChanged.
        check->setTristate(true);
    }
    check->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void MainWindow::setOptionEnabled(OptionBox box, bool enabled)
{
    optionBox(box)->setEnabled(enabled);
}

IChart& MainWindow::chart()
{
    return *m_chart;
}

MainView::Answer MainWindow::messageBox(const QString& text, Icon icon, Buttons buttons, Answer defaultAnswer,
                                   const QString& detail)
{
    // Indexed by the Icon enum, so this order must match Information, Warning, Error, Question.
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical,
                                              QMessageBox::Question};
    // Parented to the window only while it is visible; otherwise the box stands alone, e.g. in
    // automatic-check mode.
    QMessageBox box(icons[int(icon)], ProgramName, forDisplay(text), QMessageBox::NoButton,
                    isVisible() ? this : nullptr);
    box.setObjectName(QStringLiteral("MessageBox"));
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Yes is the default unless No is asked for.
        box.setDefaultButton(defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    if (!detail.isEmpty()) {
        box.setDetailedText(forDisplay(detail));
    }
    // Any answer other than Yes or No, including the Ok button, counts as Ok.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}

bool MainWindow::inputBox(const QString& title, const QString& prompt, const QString& preset, QString& answer)
{
    QInputDialog dialog(isVisible() ? this : nullptr);
    dialog.setObjectName(QStringLiteral("InputBox"));
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(preset);
    // The first label in the dialog is its prompt; wrapping keeps a long prompt from widening the
    // dialog.
    if (auto* label = dialog.findChild<QLabel*>()) {
        label->setWordWrap(true);
    }
    // On cancel answer is left as it was.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    answer = dialog.textValue();
    return true;
}

void MainWindow::showWindow()
{
    // A minimized window has to be restored; show alone would leave it minimized.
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
    // Mode 1, the same path the quit button takes.
    Unload(1);
}

void MainWindow::processEvents()
{
    // Runs the pending events once and returns; the caller repeats it during long work.
    QCoreApplication::processEvents();
}
