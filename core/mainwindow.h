#pragma once

#include "core/windowgeometry.h"
#include "core/mainview.h"
#include "core/trafficcheck.h"
#include "core/settingspanel.h"
#include "tray/traydispatch.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>

class ChartControl;
class ConnectionProbe;
class PageFetcher;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TrayIcon;

/// The main window: account fields, options, buttons, the chart and the status bar. It owns the
/// controls, the transfer client and the timer, and hands every decision to TrafficCheck and
/// SettingsPanel through MainView.
class MainWindow : public QMainWindow, public MainView
{
    Q_OBJECT
public:
    /// arguments: the program's command line after the program name; iniPath: where the account
    /// fields are kept (empty: the usual place beside the program or in the user's config folder).
    MainWindow(QStringList arguments, ConnectionProbe& probe, QString iniPath = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    /// Brings the program into its running state. Returns false when it cannot run (the caller
    /// ends it at once). Afterwards the window is to be shown unless the core is in automatic-check mode.
    bool Form_Load();
    /// Runs the closing steps for close reason mode (0 the close button, 1 code, 2 end of session).
    /// Returns true when the window was unloaded.
    bool Unload(int mode);
    /// The handler shared by the five buttons.
    void Btn_Click(int index);
    void ServeDependenciesLANtoPROXY() { m_panel.ServeDependenciesLANtoPROXY(); }
    /// Centres the no-data notice in the chart area.
    void CenterNoDataLabel();

    TrafficCheck& core() { return m_core; }
    SettingsPanel& panel() { return m_panel; }
    PageFetcher& pageFetcher() { return *m_inet; }
    ChartControl& chartControl() { return *m_chart; }
    TrayIcon& trayIcon() { return *m_tray; }
    NI_Private::TrayMessageHook& trayHook() { return m_hook; }
    QTimer& ticker() { return m_ticker; }
    bool isUnloaded() const { return m_unloaded; }

    // MainView
    void setStatusText(const QString& text) override;
    QString accountText(int index) const override;
    void setAccountText(int index, const QString& text) override;
    void setCheckButtonEnabled(bool enabled) override;
    int optionState(OptionBox box) const override;
    void setOptionState(OptionBox box, int state) override;
    void setOptionEnabled(OptionBox box, bool enabled) override;
    IChart& chart() override;
    Answer messageBox(const QString& text, Icon icon, Buttons buttons, Answer defaultAnswer,
                      const QString& detail) override;
    bool inputBox(const QString& title, const QString& prompt, const QString& preset, QString& answer) override;
    void showWindow() override;
    void unloadWindow() override;
    void processEvents() override;

signals:
    /// The window has run its unload steps; the program ends.
    void unloaded();
    /// The status bar shows text now.
    void statusTextChanged(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void createSettingsFrame();
    void createControlFrame();
    QCheckBox* createOptionBox(OptionBox box, const QString& caption, int left, int top, int width);
    QPushButton* createButton(int index, const QString& caption, int left, int top, int width, bool bold);
    void setTwipsGeometry(QWidget* widget, double left, double top, double width, double height) const;
    int px(double twips) const;
    bool Form_QueryUnload(int mode);
    void Form_Unload();
    void Form_Resize();
    void hideToTray();
    void storePendingEdit();
    void validateField(int index);
    QCheckBox* optionBox(OptionBox box) const;

    QStringList m_arguments;
    ConnectionProbe& m_probe;
    QString m_iniPath;
    std::unique_ptr<PageFetcher> m_inet;
    std::unique_ptr<StoredTextRandom> m_random;
    TrafficCheck m_core;
    SettingsPanel m_panel;
    NI_Private::TrayMessageHook m_hook;
    TrayIcon* m_tray = nullptr;
    QTimer m_ticker;
    double m_dpi = 96.0;
    ResizeLayout m_resize;
    std::unique_ptr<WindowLayoutTwips> m_layoutForm;
    std::unique_ptr<WindowPlacementTwips> m_placementForm;
    bool m_unloaded = false;
    bool m_validating = false;

    QGroupBox* m_chartFrame = nullptr;
    QGroupBox* m_settingsFrame = nullptr;
    QGroupBox* m_controlFrame = nullptr;
    QWidget* m_chartArea = nullptr;
    ChartControl* m_chart = nullptr;
    QLabel* m_noDataLabel = nullptr;
    QLabel* m_makerBanner = nullptr;
    QLabel* m_magazineBanner = nullptr;
    QLabel* m_statusLabel = nullptr;
    std::array<QLineEdit*, SettingsPanel::AccountFieldCount> m_accountEdits{};
    std::array<QCheckBox*, 5> m_options{};
    QPushButton* m_checkButton = nullptr;
};
