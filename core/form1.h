#pragma once

#include "core/formgeometry.h"
#include "core/mainview.h"
#include "core/module1.h"
#include "core/settingspanel.h"
#include "tray/traydispatch.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <array>
#include <memory>

class ChartControl;
class ConnectionProbe;
class InetCtrl;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TrayIcon;

/// The main window: account fields, options, buttons, the chart and the status bar. It owns the
/// controls, the transfer client and the timer, and hands every decision to Module1 and
/// SettingsPanel through MainView.
class Form1 : public QMainWindow, public MainView
{
    Q_OBJECT
public:
    /// arguments: the program's command line after the program name; iniPath: where the account
    /// fields are kept (empty: the usual place beside the program or in the user's config folder).
    Form1(QStringList arguments, ConnectionProbe& probe, QString iniPath = {}, QWidget* parent = nullptr);
    ~Form1() override;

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

    Module1& core() { return m_core; }
    SettingsPanel& panel() { return m_panel; }
    InetCtrl& inetCtrl() { return *m_inet; }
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
    std::unique_ptr<InetCtrl> m_inet;
    std::unique_ptr<StoredTextRandom> m_random;
    Module1 m_core;
    SettingsPanel m_panel;
    NI_Private::TrayMessageHook m_hook;
    TrayIcon* m_tray = nullptr;
    QTimer m_ticker;
    double m_dpi = 96.0;
    ModresizeApp m_resize;
    std::unique_ptr<FormLayoutTwips> m_layoutForm;
    std::unique_ptr<FormPlacementTwips> m_placementForm;
    bool m_unloaded = false;
    bool m_validating = false;

    QGroupBox* m_frame1 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    QGroupBox* m_frame3 = nullptr;
    QWidget* m_layer = nullptr;
    ChartControl* m_chart = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_image1 = nullptr;
    QLabel* m_image2 = nullptr;
    QLabel* m_status = nullptr;
    std::array<QLineEdit*, SettingsPanel::AccountFieldCount> m_propTB{};
    std::array<QCheckBox*, 5> m_options{};
    QPushButton* m_checkButton = nullptr;
};
