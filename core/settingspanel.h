#pragma once

#include "core/mainview.h"

class TrafficCheck;

/// The settings panel's rules: the account fields in the INI file, the options in the settings
/// store, the dependency of the proxy box on the LAN box, and the proxy dialog.
class SettingsPanel
{
public:
    static constexpr int AccountFieldCount = 4;

    explicit SettingsPanel(TrafficCheck& core);

    /// Fills the four account boxes from the INI file.
    void LoadAccountFields();
    /// Applies the stored options to the boxes; the changes raise the boxes' handlers.
    void LoadOptions();

    /// The focus has left account box index: the field is stored and "&Prüfen" follows it.
    /// Returns false when the field could not be stored (the user has been told).
    bool PropTB_Validate(int index);
    /// A box's state has changed, by a click or by the program.
    void OptionChanged(OptionBox box);
    void ServeDependenciesLANtoPROXY();
    /// The input box for the proxy's name and port.
    void EditProxySettings();

private:
    void UsingLANChk_Click();
    void ProxyChk_Click();
    void AutoStartChk_Click();
    void AutoUnloadChk_Click();
    void Do3DChartChk_Click();
    int storedState(const QString& key);

    TrafficCheck& m_core;
    MainView& m_view;
};
