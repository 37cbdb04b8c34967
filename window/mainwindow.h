// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "check/autostartoption.h"
#include "check/mainview.h"
#include "check/settingspanel.h"
#include "check/startmode.h"
#include "check/trafficcheck.h"
#include "desktop/desktopnotifier.h"
#include "window/hideway.h"
#include "window/linkactions.h"
#include "window/programicon.h"
#include "window/windowgeometry.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>

class AutostartService;
class ChartControl;
class ConnectionProbe;
class LinkPicture;
class PageFetcher;
class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QSessionManager;
class QPushButton;
class StoredTextRandom;
class TrayIcon;

/// Why the program is asked to end.
enum class UnloadReason {
    CloseButton, ///< the window's close button: the window only hides
    Program,     ///< "&Ende", or Autostop after an automatic check
    SessionEnd,  ///< the desktop session ends, or the system ends the program (SIGTERM): no question
};

/// How far the window has come in ending the program.
enum class EndStage {
    Running,         ///< not ending
    Asking,          ///< the question whether to end during a transfer is open
    AwaitingAnswers, ///< ending once the open boxes (what the last stores reported) are answered
    Unattended,      ///< ended from outside: what the last stores report goes to standard error
    Unloaded,        ///< the unload steps have run
};

/// The main window: account fields, options, buttons, the chart and the status bar. It owns the
/// controls, the transfer client and the timer, and hands every decision to TrafficCheck and
/// SettingsPanel through MainView.
class MainWindow : public QMainWindow, public MainView
{
    Q_OBJECT
public:
    /// iniPath: where the account fields are kept (empty: the usual place beside the program or in
    /// the user's config folder).
    MainWindow(StartMode mode, ConnectionProbe& probe, QString iniPath = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Brings the program into its running state: placement, stored fields and options, the tray
    /// icon and the timer. Afterwards the window is to be shown unless an automatic check waits.
    void load();
    /// True when the window stays hidden after the load, for an automatic check.
    bool startsHidden() const;
    /// Runs the closing steps; the program ends once unloaded() is emitted. Ended by the program,
    /// the window first waits until the boxes that are open (failed stores among them) have been
    /// answered; ended from outside, it reports such failures on standard error instead.
    void requestUnload(UnloadReason reason);
    /// Centres the no-data notice in the chart area.
    void centerNoDataLabel();
    /// Where the limit warning and the refusal of an automatic check also go when they find the
    /// window hidden or minimised; by default nowhere. Its click brings the window back.
    void setDesktopNotifier(std::unique_ptr<DesktopNotifier> notifier);
    /// Brings the window back as a click on the tray icon does, and to the front where the desktop
    /// allows: with activationToken (a second start's or a notification's) where the compositor
    /// wants one, otherwise by asking for the user's attention.
    void bringToFront(const QByteArray& activationToken = {});

    TrafficCheck& check() { return m_check; }
    SettingsPanel& panel() { return m_panel; }
    AutostartOption& autostart() { return m_autostart; }
    PageTransfer& pageTransfer();
    ChartControl& chartControl() { return *m_chart; }
    TrayIcon& trayIcon() { return *m_tray; }
    QTimer& ticker() { return m_ticker; }
    LinkActions& links() { return m_links; }
    bool isUnloaded() const { return m_endStage == EndStage::Unloaded; }

    // MainView
    void setStatusText(const QString& text) override;
    QString accountText(AccountField field) const override;
    void setAccountText(AccountField field, const QString& text) override;
    void setEntryHint(AccountField field, const QString& hint) override;
    void setCheckButtonEnabled(bool enabled) override;
    BoxState optionState(OptionBox box) const override;
    void setOptionState(OptionBox box, BoxState state) override;
    void setOptionEnabled(OptionBox box, bool enabled) override;
    TrafficChart& chart() override;
    void messageBox(const QString& text, Icon icon, Buttons buttons, Answer defaultAnswer, const QString& detail,
                    AnswerHandler onAnswer) override;
    void inputBox(const QString& title, const QString& prompt, const QString& preset, TextHandler onAnswer) override;
    void showWindow() override;
    void unloadWindow() override;

signals:
    /// The window has run its unload steps; the program ends.
    void unloaded();
    /// The status bar shows text now.
    void statusTextChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private slots:
    void onCheckClicked();
    void onHideClicked();
    void onQuitClicked();

private:
    void createControls();
    void createSettingsFrame();
    void createControlFrame();
    QCheckBox* createOptionBox(OptionBox box, const QString& caption, const char* name, int top, int width);
    QPushButton* createButton(const QString& caption, const char* name, int left, int top, int width, bool bold);
    void setTwipsGeometry(QWidget* widget, double left, double top, double width, double height) const;
    int px(double twips) const;
    void savePlacement();
    void followTicksNeeded(bool needed);
    /// The keyring has answered the load's question for the password.
    void onPasswordKnown();
    void endByProgram();
    void endUnattended();
    void unloadOnceAnswered();
    void unload();
    void hideToTray(HideCause cause);
    void arrangeControls();
    void applyPendingSize();
    QMessageBox* askToEndTransfer();
    void onSessionSave(QSessionManager& manager);
    void onCheckStageChanged(CheckStage stage);
    void onTrayAvailabilityChanged(bool available);
    void storePendingEdit();
    void onUserBroughtWindowUp();
    void onFieldLeft(AccountField field);
    void validateField(AccountField field);
    QLineEdit* accountEdit(AccountField field) const;
    QCheckBox* optionBox(OptionBox box) const;
    QWidget* dialogParent();
    void keepOpen(QDialog* dialog);

    StartMode m_startMode;
    QString m_iniPath;
    std::unique_ptr<PageFetcher> m_fetcher;
    std::unique_ptr<StoredTextRandom> m_random;
    std::unique_ptr<AutostartService> m_autostartService;
    TrafficCheck m_check;
    SettingsPanel m_panel;
    AutostartOption m_autostart;
    TrayIcon* m_tray = nullptr;
    /// The program itself has just put the window on the screen: the activation that the
    /// compositor gives a new window is not the user's doing.
    bool m_shownByProgram = false;
    QTimer m_ticker;
    /// The program's icon, for the tray and, from the first frame on, the window.
    QIcon m_programIcon = programIcon();
    double m_dpi = 96.0;
    ResizeLayout m_resize;
    std::unique_ptr<WindowLayoutTwips> m_layoutForm;
    std::unique_ptr<WindowPlacementTwips> m_placementForm;
    bool m_loaded = false;
    EndStage m_endStage = EndStage::Running;
    bool m_validating = false;
    QList<QPointer<QDialog>> m_openDialogs;
    /// The boxes that were open when the program was to end; it ends once they are answered.
    QList<QPointer<QDialog>> m_awaitedBoxes;
    LinkActions m_links{*this};
    std::unique_ptr<DesktopNotifier> m_notifier;
    /// How urgently the box the check is about to open goes to the desktop's notifications as well;
    /// nothing when it stays in the window alone.
    std::optional<NotificationUrgency> m_boxNotification;

    QGroupBox* m_chartFrame = nullptr;
    QGroupBox* m_settingsFrame = nullptr;
    QGroupBox* m_controlFrame = nullptr;
    QWidget* m_chartArea = nullptr;
    ChartControl* m_chart = nullptr;
    QLabel* m_noDataLabel = nullptr;
    LinkPicture* m_makerBanner = nullptr;
    LinkPicture* m_magazineBanner = nullptr;
    QLabel* m_statusLabel = nullptr;
    std::array<QLineEdit*, std::size(AllAccountFields)> m_accountEdits{};
    /// The warning sign in each account box that carries its entry hint.
    std::array<QAction*, std::size(AllAccountFields)> m_entryHints{};
    std::array<QCheckBox*, 5> m_options{};
    QPushButton* m_checkButton = nullptr;
    QPushButton* m_hideButton = nullptr;
    QPushButton* m_infoButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    QPushButton* m_quitButton = nullptr;
};
