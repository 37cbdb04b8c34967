// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/settingspanel.h"

#include "check/accountfile.h"
#include "check/autostartoption.h"
#include "check/entryhints.h"
#include "check/proxyinput.h"
#include "check/trafficchart.h"
#include "net/pagefetcher.h"
#include "settings/appsettings.h"
#include "settings/storedtext.h"

#include <QFileInfo>
#include <QNetworkProxy>

namespace {

QString caption(AccountField field)
{
    switch (field) {
    case AccountField::Domain:
        return QStringLiteral("Domain-Name");
    case AccountField::Limit:
        return QStringLiteral("Limit in MB");
    case AccountField::Login:
        return QStringLiteral("Login");
    case AccountField::Password:
        return QStringLiteral("Passwort");
    }
    return {};
}

BoxState storedBoxState(Setting setting)
{
    return BoxState(SettingsRegistry::read(setting).toInt());
}

} // namespace

SettingsPanel::SettingsPanel(MainView& view, PageFetcher& fetcher, StoredTextRandom& random, QString iniPath)
    : m_view(view)
    , m_fetcher(fetcher)
    , m_random(random)
    , m_iniPath(std::move(iniPath))
{}

void SettingsPanel::loadAccountFields()
{
    for (AccountField field : AllAccountFields) {
        const QString text = AccountFile::read(m_ini, field, m_iniPath);
        m_storedText.insert(field, text);
        m_view.setAccountText(field, text);
    }
}

void SettingsPanel::loadOptions()
{
    m_view.setOptionState(OptionBox::AutoStop, storedBoxState(Setting::AutoStopBox));
    m_view.setOptionState(OptionBox::Chart3D, storedBoxState(Setting::Chart3DBox));
    m_view.setOptionState(OptionBox::Proxy, storedBoxState(Setting::ProxyBox));
    m_proxyName = SettingsRegistry::read(Setting::ProxyName).toString();
    m_proxyPort = SettingsRegistry::read(Setting::ProxyPort).toInt();
    applyProxy();
    m_view.setOptionState(OptionBox::UsingLAN, storedBoxState(Setting::LanBox));
}

bool SettingsPanel::storeAccountField(AccountField field)
{
    const QString text = m_view.accountText(field);
    // Every coding draws a new mask: writing an unchanged field would only rewrite the file.
    const bool stored = text == m_storedText.value(field) || writeAccountField(field, text);
    m_view.setCheckButtonEnabled(accountDataComplete(m_view));
    showEntryHint(field);
    return stored;
}

bool SettingsPanel::writeAccountField(AccountField field, const QString& text)
{
    const std::optional<QString> coded = StoredText::encodeStoredText(text, m_random);
    if (!coded) {
        refuseAccountField(field, QStringLiteral("enthält ein Zeichen, das sich nicht speichern lässt.\n\n"
                                                 "Gespeichert werden können die Zeichen westeuropäischer Sprachen."));
        return false;
    }
    if (!IniStore::isStorableValue(*coded)) {
        // The file would give back a cut coded value, i.e. other text, at the next start.
        refuseAccountField(field, QStringLiteral("ist zu lang, um gespeichert zu werden (%1 Zeichen).\n\n"
                                                 "Gespeichert werden können bis zu %2 Zeichen.")
                                      .arg(text.size())
                                      .arg(StoredText::longestTextFor(IniStore::MaxValueLength)));
        return false;
    }
    if (!AccountFile::write(m_ini, field, *coded, m_iniPath)) {
        reportWriteFailure(m_ini.currentIniFile());
        return false;
    }
    m_storedText.insert(field, text);
    return true;
}

void SettingsPanel::refuseAccountField(AccountField field, const QString& reason)
{
    m_view.messageBox(QStringLiteral("Das Feld \u201E%1\u201C %2 Bitte ändern Sie die Eingabe; bis dahin bleibt der "
                                     "zuletzt gespeicherte Wert erhalten.")
                          .arg(caption(field), reason),
                      MainView::Icon::Warning);
}

void SettingsPanel::showEntryHint(AccountField field)
{
    const QString text = m_view.accountText(field);
    std::optional<QString> hint;
    if (field == AccountField::Limit) {
        hint = limitHint(text);
    } else if (field == AccountField::Login) {
        hint = loginHint(text);
    }
    m_view.setEntryHint(field, hint.value_or(QString()));
}

void SettingsPanel::optionChanged(OptionBox box)
{
    switch (box) {
    case OptionBox::UsingLAN:
        onLanBoxChanged();
        break;
    case OptionBox::Proxy:
        onProxyBoxChanged();
        break;
    case OptionBox::AutoStart:
        if (m_autostart) {
            m_autostart->applyAutostartCheckBox();
        }
        break;
    case OptionBox::AutoStop:
        onAutoStopBoxChanged();
        break;
    case OptionBox::Chart3D:
        onChart3DBoxChanged();
        break;
    }
}

void SettingsPanel::onLanBoxChanged()
{
    storeOption(Setting::LanBox, int(m_view.optionState(OptionBox::UsingLAN)));
    serveDependenciesLanToProxy();
}

void SettingsPanel::onProxyBoxChanged()
{
    applyProxy();
    if (m_loaded) {
        storeOption(Setting::ProxyBox, int(m_view.optionState(OptionBox::Proxy)));
        serveDependenciesLanToProxy();
    }
}

void SettingsPanel::onAutoStopBoxChanged()
{
    storeOption(Setting::AutoStopBox, int(m_view.optionState(OptionBox::AutoStop)));
}

void SettingsPanel::onChart3DBoxChanged()
{
    const BoxState state = m_view.optionState(OptionBox::Chart3D);
    m_view.chart().setChartKind(state != BoxState::Clear ? ChartKind::ThreeD : ChartKind::TwoD);
    if (m_loaded) {
        storeOption(Setting::Chart3DBox, int(state));
    }
}

void SettingsPanel::serveDependenciesLanToProxy()
{
    const bool lan = m_view.optionState(OptionBox::UsingLAN) != BoxState::Clear;
    m_view.setOptionEnabled(OptionBox::Proxy, lan);
    if (!lan) {
        m_view.setOptionState(OptionBox::Proxy, BoxState::Clear);
    }
    if (m_view.optionState(OptionBox::Proxy) != BoxState::Clear && m_loaded) {
        editProxySettings();
    }
}

void SettingsPanel::editProxySettings()
{
    m_view.inputBox(QStringLiteral("Pegelwart: Proxy-Einstellungen"),
                    QStringLiteral("Hier können Sie die Proxy-Einstellungen vornehmen. Geben Sie den Namen (oder "
                                   "die IP) des Proxys sowie den zu verwendenden Port durch einen Doppelpunkt "
                                   "getrennt ein. (Beispiel: MeinProxy:8080 oder 192.168.0.1:1180)."),
                    m_proxyName + QLatin1Char(':') + QString::number(m_proxyPort),
                    [this](const std::optional<QString>& answer) { onProxyAnswer(answer); });
}

void SettingsPanel::onProxyAnswer(const std::optional<QString>& answer)
{
    if (!answer) {
        return;
    }
    const ProxyAnswer parsed = parseProxyAnswer(*answer);
    switch (parsed.kind) {
    case ProxyAnswer::Kind::Empty:
        return;
    case ProxyAnswer::Kind::Accepted:
        m_proxyPort = parsed.port;
        m_proxyName = parsed.name;
        storeOption(Setting::ProxyName, parsed.name);
        storeOption(Setting::ProxyPort, parsed.port);
        applyProxy();
        return;
    case ProxyAnswer::Kind::Refused:
        m_view.messageBox(QStringLiteral("Ihre Eingabe war leider fehlerhaft. Möchten Sie es nochmal versuchen?"),
                          MainView::Icon::Warning, MainView::Buttons::YesNo, MainView::Answer::Yes, {},
                          [this](MainView::Answer again) {
                              if (again == MainView::Answer::Yes) {
                                  editProxySettings();
                              }
                          });
        return;
    }
}

void SettingsPanel::applyProxy()
{
    // Ticked (not grayed) means the proxy of the dialog; otherwise the system's configuration.
    if (m_view.optionState(OptionBox::Proxy) == BoxState::Ticked) {
        m_fetcher.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m_proxyName, quint16(m_proxyPort)));
    } else {
        m_fetcher.setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    }
}

void SettingsPanel::storeOption(Setting setting, const QVariant& value)
{
    if (!SettingsRegistry::store(setting, value)) {
        reportWriteFailure(AppSettings::appSettingsFile());
    }
}

void SettingsPanel::reportWriteFailure(const QString& file)
{
    m_view.messageBox(writeFailureText(file), MainView::Icon::Warning);
}

QString SettingsPanel::writeFailureText(const QString& file)
{
    // A link is never written through: whoever may change it decides where the data would go.
    if (QFileInfo(file).isSymLink()) {
        return QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\n\n"
                              "Die Datei \u201E%1\u201C ist eine symbolische Verknüpfung, durch die Pegelwart "
                              "nicht schreibt. Bitte ersetzen Sie sie durch eine gewöhnliche Datei.")
            .arg(file);
    }
    return QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\n\n"
                          "Die Datei \u201E%1\u201C lässt sich nicht schreiben. Bitte prüfen Sie, "
                          "ob der Ordner vorhanden und beschreibbar ist.")
        .arg(file);
}
