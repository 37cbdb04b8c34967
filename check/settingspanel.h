// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "check/mainview.h"
#include "settings/inifile.h"
#include "settings/settingsregistry.h"

#include <QHash>
#include <QString>

class AutostartOption;
class PageFetcher;
class StoredTextRandom;

/// The settings panel's rules: the account fields in the INI file, the options in the settings
/// store, the dependency of the proxy box on the LAN box, the proxy dialog, and the proxy that
/// the transfers use.
class SettingsPanel
{
public:
    /// iniPath: the file that keeps the account fields.
    SettingsPanel(MainView& view, PageFetcher& fetcher, StoredTextRandom& random, QString iniPath);

    /// Fills the four account boxes from the INI file.
    void loadAccountFields();
    /// Applies the stored options to the boxes; the changes raise the boxes' handlers.
    void loadOptions();
    /// The window has loaded: from now on box changes are stored and may open the proxy dialog.
    void setLoaded() { m_loaded = true; }
    /// Where changes of the "Auto&start" box go.
    void setAutostartOption(AutostartOption* option) { m_autostart = option; }

    /// The focus has left an account box: the field is stored when its text differs from what the
    /// file holds, and "&Prüfen" follows it. Returns false when the field could not be stored (the
    /// user has been told).
    bool storeAccountField(AccountField field);
    /// A box's state has changed, by a click or by the program.
    void optionChanged(OptionBox box);
    void serveDependenciesLanToProxy();
    /// Opens the input box for the proxy's name and port.
    void editProxySettings();

    QString proxyName() const { return m_proxyName; }
    int proxyPort() const { return m_proxyPort; }
    QString iniFile() const { return m_iniPath; }

    /// Shows beside the box how a limit or login just left will be read when that differs from
    /// what was typed; a text read as typed takes the hint away.
    void showEntryHint(AccountField field);
    /// Tells the user that file could not be written, so that nothing is lost unnoticed.
    void reportWriteFailure(const QString& file);
    /// What the user is told when file could not be written.
    static QString writeFailureText(const QString& file);

private:
    /// Codes and writes text as field's value; false when it is refused or cannot be written (the
    /// user has been told).
    bool writeAccountField(AccountField field, const QString& text);
    /// Tells the user why field's text is not stored; reason completes "Das Feld „…“".
    void refuseAccountField(AccountField field, const QString& reason);
    void onLanBoxChanged();
    void onProxyBoxChanged();
    void onAutoStopBoxChanged();
    void onChart3DBoxChanged();
    void storeOption(Setting setting, const QVariant& value);
    void applyProxy();
    void onProxyAnswer(const std::optional<QString>& answer);

    MainView& m_view;
    PageFetcher& m_fetcher;
    StoredTextRandom& m_random;
    QString m_iniPath;
    IniStore m_ini;
    bool m_loaded = false;
    AutostartOption* m_autostart = nullptr;
    QString m_proxyName;
    int m_proxyPort = 0;
    /// The text the file holds for each field, so that a field left unchanged is not written again.
    QHash<AccountField, QString> m_storedText;
};
