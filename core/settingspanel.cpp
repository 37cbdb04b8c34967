/*
 * Keeps the settings panel and its stores in step. LoadAccountFields and LoadOptions fill the view
 * from the INI file and the settings store, PropTB_Validate writes an account field back when its
 * box loses focus, and OptionChanged routes each box change to its handler, which stores the new
 * state. The proxy box depends on the LAN box, and checking it after the window has loaded opens
 * EditProxySettings. The proxy and 3D handlers test m_core.FormLoaded so that applying the loaded
 * options neither writes them back nor opens the dialog.
 */
#include "core/settingspanel.h"

#include "components/ichart.h"
#include "core/trafficcheck.h"
#include "core/proxyinput.h"
#include "system/appsettings.h"
#include "system/storedtext.h"
#include "util/numbers.h"

#include <cmath>

using namespace Numbers;
using namespace StoredText;

namespace {

const QString IniSection = QStringLiteral("common");
const QString AccountCaptions[SettingsPanel::AccountFieldCount] = {
    QStringLiteral("Domain-Name"), QStringLiteral("Limit in MB"), QStringLiteral("Login"), QStringLiteral("Passwort")};

} // namespace

SettingsPanel::SettingsPanel(TrafficCheck& core)
    : m_core(core)
    , m_view(core.view())
{}

void SettingsPanel::LoadAccountFields()
{
    // Field i is kept under key "0" to "3" in section "common" and decoded before it reaches its
    // box.
    for (int i = 0; i < AccountFieldCount; ++i) {
        const QString coded =
            m_core.iniStore().ReadIniValue(IniSection, QString::number(i), QString(), m_core.IniFilePath);
        m_view.setAccountText(i, DecodeStoredText(coded));
    }
}

int SettingsPanel::storedState(const QString& key)
{
    // A hand-edited value that is no number counts as clear.
    return int(AppSettings::GetAppSetting(key, 0).toInt());
}

void SettingsPanel::LoadOptions()
{
    // Each setOptionState here raises that box's handler; Proxy is applied before UsingLAN, whose
    // handler then enables or clears the proxy box.
    m_view.setOptionState(OptionBox::AutoUnload, storedState(QStringLiteral("AutoUnload")));
    m_view.setOptionState(OptionBox::Do3DChart, storedState(QStringLiteral("3D")));
    m_view.setOptionState(OptionBox::Proxy, storedState(QStringLiteral("UseProxy")));
    m_core.ProxyName = AppSettings::GetAppSetting(QStringLiteral("ProxyName"), QStringLiteral("MeinProxy"));
    // Halves go to the even number, as the stored text may carry a fraction after hand-editing.
    const double port =
        std::nearbyint(readNumber(AppSettings::GetAppSetting(QStringLiteral("ProxyPort"), QStringLiteral("8080"))));
    // After rounding, a stored "8080.5" gives 8080 and "8081.5" gives 8082; a value outside 1 to
    // 65535 becomes port 0.
    m_core.ProxyPort = port > 0 && port <= 65535 ? int(port) : 0;
    m_view.setOptionState(OptionBox::UsingLAN, storedState(QStringLiteral("LAN")));
}

bool SettingsPanel::PropTB_Validate(int index)
{
    // An index outside the four fields stores nothing and leaves the check button as it was.
    if (index < 0 || index >= AccountFieldCount) {
        return false;
    }
    bool stored = false;
    const std::optional<QString> coded = EncodeStoredText(m_view.accountText(index), m_core.random());
    // Encoding fails for characters the stored text cannot carry; the box keeps its text while the
    // INI file keeps the last stored value.
    if (!coded) {
        m_view.messageBox(
            QStringLiteral("Das Feld \u201E%1\u201C enthält ein Zeichen, das sich nicht speichern lässt.\n\n"
                           "Gespeichert werden können die Zeichen westeuropäischer Sprachen. "
                           "Bitte ändern Sie die Eingabe; bis dahin bleibt der zuletzt gespeicherte "
                           "Wert erhalten.")
                .arg(AccountCaptions[index]),
            MainView::Icon::Warning);
    } else if (m_core.iniStore().WriteIniValue(IniSection, QString::number(index), *coded, m_core.IniFilePath)) {
        stored = true;
    } else {
        m_core.ReportWriteFailure(m_core.iniStore().CurrentIniFile());
    }
    // Whatever the outcome, the check button follows the fields now shown, as AccountDataComplete
    // reads the boxes, not the file.
    m_view.setCheckButtonEnabled(m_core.AccountDataComplete());
    return stored;
}

void SettingsPanel::OptionChanged(OptionBox box)
{
    switch (box) {
    case OptionBox::UsingLAN:
        UsingLANChk_Click();
        break;
    case OptionBox::Proxy:
        ProxyChk_Click();
        break;
    case OptionBox::AutoStart:
        AutoStartChk_Click();
        break;
    case OptionBox::AutoUnload:
        AutoUnloadChk_Click();
        break;
    case OptionBox::Do3DChart:
        Do3DChartChk_Click();
        break;
    }
}

void SettingsPanel::UsingLANChk_Click()
{
    // The LAN state is stored even while the options are being loaded, and the proxy box is then
    // brought in line with it.
    m_core.StoreAppSetting(QStringLiteral("LAN"), m_view.optionState(OptionBox::UsingLAN));
    ServeDependenciesLANtoPROXY();
}

void SettingsPanel::ProxyChk_Click()
{
    const int state = m_view.optionState(OptionBox::Proxy);
    // While loading, the proxy state is neither stored nor followed by the dialog.
    if (m_core.FormLoaded) {
        m_core.StoreAppSetting(QStringLiteral("UseProxy"), state);
        ServeDependenciesLANtoPROXY();
    }
}

void SettingsPanel::AutoStartChk_Click()
{
    // Registering with the session's autostart arrives with its own unit; until then the box
    // only shows its state.
}

void SettingsPanel::AutoUnloadChk_Click()
{
    m_core.StoreAppSetting(QStringLiteral("AutoUnload"), m_view.optionState(OptionBox::AutoUnload));
}

void SettingsPanel::Do3DChartChk_Click()
{
    const int state = m_view.optionState(OptionBox::Do3DChart);
    // The chart type follows the box at once, also during loading, so the loaded choice shows;
    // only storing waits for FormLoaded.
    m_view.chart().setChartType(state != 0 ? 6 : 7);
    if (m_core.FormLoaded) {
        m_core.StoreAppSetting(QStringLiteral("3D"), state);
    }
}

void SettingsPanel::ServeDependenciesLANtoPROXY()
{
    const bool lan = m_view.optionState(OptionBox::UsingLAN) != 0;
    // Without LAN the proxy box is disabled and cleared.
    m_view.setOptionEnabled(OptionBox::Proxy, lan);
    if (!lan) {
        m_view.setOptionState(OptionBox::Proxy, 0);
    }
    // A checked proxy box after loading opens the proxy dialog each time this runs.
    if (m_view.optionState(OptionBox::Proxy) != 0 && m_core.FormLoaded) {
        EditProxySettings();
    }
}

void SettingsPanel::EditProxySettings()
{
    for (;;) {
        // The preset shows the current values, e.g. "MeinProxy:8080"; a refused answer leaves them
        // unchanged, so a retry starts from the same preset.
        const QString preset = m_core.ProxyName + QLatin1Char(':') + QString::number(m_core.ProxyPort);
        QString answer;
        if (!m_view.inputBox(
                QStringLiteral("Pegelwart: Proxy-Einstellungen"),
                QStringLiteral("Hier können Sie die Proxy-Einstellungen vornehmen. Geben Sie den Namen (oder "
                               "die IP) des Proxys sowie den zu verwendenden Port durch einen Doppelpunkt "
                               "getrennt ein. (Beispiel: MeinProxy:8080 oder 192.168.0.1:1180)."),
                preset, answer)) {
            // Cancelling the input box keeps the old proxy settings.
            return;
        }
        const ProxyAnswer parsed = ParseProxyAnswer(answer);
        if (parsed.kind == ProxyAnswer::Kind::Empty) {
            return;
        }
        if (parsed.kind == ProxyAnswer::Kind::Accepted) {
            // Only an accepted answer changes name and port, both in memory and in the settings
            // store.
            m_core.ProxyPort = parsed.port;
            m_core.ProxyName = parsed.name;
            m_core.StoreAppSetting(QStringLiteral("ProxyName"), parsed.name);
            m_core.StoreAppSetting(QStringLiteral("ProxyPort"), parsed.port);
            return;
        }
        // A refused answer asks whether to retry; any answer but Yes leaves the dialog.
        if (m_view.messageBox(QStringLiteral("Ihre Eingabe war leider fehlerhaft. Möchten Sie es nochmal versuchen?"),
                              MainView::Icon::Warning, MainView::Buttons::YesNo,
                              MainView::Answer::Yes) != MainView::Answer::Yes) {
            return;
        }
    }
}
