// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "check/mainview.h"
#include "settings/inifile.h"
#include "settings/passwordvault.h"
#include "settings/settingsregistry.h"

#include <QHash>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AutostartOption;
class PageTransfer;
class StoredTextRandom;

/// The settings panel's rules: the account fields in the INI file (the password in the desktop's
/// keyring where one answers), the options in the settings store, the dependency of the proxy box
/// on the LAN box, the proxy dialog, and the proxy that the transfers use.
class SettingsPanel
{
public:
    /// How long a locked keyring is left before it is asked again.
    static constexpr int KeyringRetryMs = 5000;

    /// iniPath: the file that keeps the account fields.
    SettingsPanel(MainView& view, PageTransfer& fetcher, StoredTextRandom& random, QString iniPath);

    /// Where the password is kept instead of the file; without one it stays in the file. Set before
    /// loadAccountFields().
    void setPasswordVault(PasswordVault* vault) { m_vault = vault; }
    /// Fills the four account boxes from the INI file and, where the file holds no password, the
    /// password box from the keyring. Returns true while the keyring's answer is awaited;
    /// onPasswordKnown follows once it has come (a locked keyring is asked again until it
    /// answers). A password still in the file is used at once and moved into the keyring; only
    /// once the keyring has confirmed it is it taken out of the file.
    bool loadAccountFields(std::function<void()> onPasswordKnown = {});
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
    /// What the password box says while the password is kept only masked in the file although a
    /// keyring is meant to keep it; empty otherwise.
    QString passwordHint() const;
    /// Tells the user that file could not be written, so that nothing is lost unnoticed.
    void reportWriteFailure(const QString& file);
    /// What the user is told when file could not be written.
    static QString writeFailureText(const QString& file);

private:
    /// Codes and writes text as field's value; false when it is refused or cannot be written (the
    /// user has been told).
    bool writeAccountField(AccountField field, const QString& text);
    /// The coded text, or nothing when text cannot be stored in the file (the user has been told).
    std::optional<QString> codedAccountField(AccountField field, const QString& text);
    /// The account that the keyring's item of the stored fields belongs to.
    VaultAccount storedAccount() const;
    void lookUpPassword();
    void takeOverPassword();
    /// Stores a changed password in the keyring, or removes it there when empty.
    bool storePassword(const QString& text);
    void removePassword();
    /// Keeps text in the file because the keyring answered why.
    void keepPasswordInFile(const QString& text, VaultAnswer why);
    /// Takes the password out of the file once the keyring holds it.
    void clearFilePassword();
    /// Stores the keyring's item under the changed domain or login and removes the old one.
    void moveVaultItem();
    void retryKeyring();
    void reportVaultFailure(const QString& what, const VaultAccount& account, VaultAnswer why);
    /// handler, called only while this panel still exists: the keyring may answer after it is gone.
    PasswordVault::ResultHandler whileAlive(PasswordVault::ResultHandler handler) const;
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
    PageTransfer& m_fetcher;
    StoredTextRandom& m_random;
    QString m_iniPath;
    IniStore m_ini;
    bool m_loaded = false;
    AutostartOption* m_autostart = nullptr;
    QString m_proxyName;
    int m_proxyPort = 0;
    /// The text the file holds for each field, so that a field left unchanged is not written again;
    /// for the password, what the keyring or the file holds.
    QHash<AccountField, QString> m_storedText;
    PasswordVault* m_vault = nullptr;
    /// The account whose item in the keyring holds the password, once known.
    std::optional<VaultAccount> m_vaultItem;
    /// The file holds a password (coded), so that it is taken out once the keyring has it.
    bool m_fileHoldsPassword = false;
    /// Why the password is kept in the file.
    VaultAnswer m_keptInFileBecause = VaultAnswer::Unavailable;
    /// Runs while the load waits for the keyring's password.
    std::function<void()> m_onPasswordKnown;
    /// Asks a locked keyring again, as the automatic check asks for the connection.
    QTimer m_keyringRetry;
    /// Gone with the panel; the keyring's answers look at it first.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>();
};
