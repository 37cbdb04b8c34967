// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/settingspanel.h"

#include "check/accountfile.h"
#include "check/autostartoption.h"
#include "check/entryhints.h"
#include "check/proxyinput.h"
#include "check/trafficchart.h"
#include "net/pagetransfer.h"
#include "settings/appsettings.h"
#include "settings/storedtext.h"

#include <QFileInfo>

namespace {

// The field names as the user sees them. refuseAccountField puts them at the start of its warning.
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

/// Why the password is not in the keyring, completing a sentence.
QString keyringReason(VaultAnswer why)
{
    // Only Locked and Refused have a text of their own. Done, NotFound and Unavailable all fall
    // through to the "no keyring answers" sentence.
    switch (why) {
    case VaultAnswer::Locked:
        return QStringLiteral("Der Schlüsselbund des Desktops ist gesperrt.");
    case VaultAnswer::Refused:
        return QStringLiteral("Der Schlüsselbund des Desktops hat die Anfrage abgelehnt.");
    case VaultAnswer::Done:
    case VaultAnswer::NotFound:
    case VaultAnswer::Unavailable:
        break;
    }
    return QStringLiteral("Auf diesem Desktop antwortet kein Schlüsselbund (Secret Service).");
}

// The stored integer is cast straight to BoxState, so the store must keep the enum's numbers 0, 1
// and 2.
BoxState storedBoxState(Setting setting)
{
    return BoxState(SettingsRegistry::read(setting).toInt());
}

} // namespace

// The retry timer belongs to the panel, so its timeout lambda, which captures this, cannot fire
// after the panel is gone.
SettingsPanel::SettingsPanel(MainView& view, PageTransfer& fetcher, StoredTextRandom& random, QString iniPath)
    : m_view(view)
    , m_fetcher(fetcher)
    , m_random(random)
    , m_iniPath(std::move(iniPath))
{
    // Single shot: each Locked answer schedules exactly one retry, and a retry that meets Locked
    // again starts the timer anew.
    m_keyringRetry.setSingleShot(true);
    m_keyringRetry.setInterval(KeyringRetryMs);
    QObject::connect(&m_keyringRetry, &QTimer::timeout, [this] { retryKeyring(); });
}

// Fills both m_storedText and the view from the file. Without a keyring, the file is the only
// store and nothing more happens. A password found in the file is handed over to the keyring, and
// false is returned. Otherwise, when domain and login are known, the password is looked up in the
// keyring and true is returned. True means onPasswordKnown will be called once the answer arrives.
bool SettingsPanel::loadAccountFields(std::function<void()> onPasswordKnown)
{
    for (AccountField field : AllAccountFields) {
        const QString text = AccountFile::read(m_ini, field, m_iniPath);
        // m_storedText keeps what was last stored. storeAccountField compares the box's text
        // against it to skip unchanged fields.
        m_storedText.insert(field, text);
        m_view.setAccountText(field, text);
    }
    if (!m_vault) {
        return false;
    }
    if (!m_storedText.value(AccountField::Password).isEmpty()) {
        m_fileHoldsPassword = true;
        takeOverPassword();
        return false;
    }
    const VaultAccount account = storedAccount();
    // Keyring items are keyed by domain and login, so without both there is nothing to look up,
    // and no callback is kept.
    if (account.domain.isEmpty() || account.login.isEmpty()) {
        return false;
    }
    // Kept until an answer other than Locked arrives. retryKeyring tests it to learn that a lookup
    // is still pending.
    m_onPasswordKnown = std::move(onPasswordKnown);
    lookUpPassword();
    return true;
}

VaultAccount SettingsPanel::storedAccount() const
{
    return {m_storedText.value(AccountField::Domain), m_storedText.value(AccountField::Login)};
}

void SettingsPanel::lookUpPassword()
{
    const VaultAccount account = storedAccount();
    m_vault->lookup(account, whileAlive([this, account](const VaultResult& result) {
                        // On Locked, the callback stays pending and the lookup is repeated when
                        // the timer fires.
                        if (result.answer == VaultAnswer::Locked) {
                            m_keyringRetry.start();
                            return;
                        }
                        // Only the first found item is recorded. An item already known, for
                        // instance from a store made meanwhile, is not replaced.
                        if (result.answer == VaultAnswer::Done && !m_vaultItem) {
                            m_vaultItem = account;
                            // A password typed meanwhile is newer than the one the keyring gives back.
                            if (m_view.accountText(AccountField::Password).isEmpty()) {
                                m_storedText.insert(AccountField::Password, result.password);
                                m_view.setAccountText(AccountField::Password, result.password);
                            }
                        }
                        // Clearing the handler before calling it makes it run at most once. It
                        // also stops later retries from looking up again. Done, NotFound, Refused
                        // and Unavailable all end the wait alike.
                        if (const auto known = std::exchange(m_onPasswordKnown, {})) {
                            known();
                        }
                    }));
}

// Copies the file's password into the keyring without asking for an unlock.
void SettingsPanel::takeOverPassword()
{
    const VaultAccount account = storedAccount();
    const QString password = m_storedText.value(AccountField::Password);
    // Never asks for an unlock: at logon the keyring usually unlocks with the session, and until
    // then the file's password serves.
    m_vault->store(account, password, Unlocking::Never,
                   whileAlive([this, account, password](const VaultResult& result) {
                       // The reason is kept for the hint, and the password stays in the file. Only
                       // Locked schedules a retry; any other failure leaves the password in the
                       // file for good.
                       if (result.answer != VaultAnswer::Done) {
                           m_keptInFileBecause = result.answer;
                           m_view.setEntryHint(AccountField::Password, passwordHint());
                           if (result.answer == VaultAnswer::Locked) {
                               m_keyringRetry.start();
                           }
                           return;
                       }
                       m_vaultItem = account;
                       // The file is cleared only if the password was not changed while the
                       // keyring answered. A newer password in the file stays there.
                       if (m_fileHoldsPassword && m_storedText.value(AccountField::Password) == password) {
                           clearFilePassword();
                       }
                   }));
}

// A pending lookup comes before a takeover. If neither is pending, the timeout does nothing.
void SettingsPanel::retryKeyring()
{
    if (m_onPasswordKnown) {
        lookUpPassword();
    } else if (m_fileHoldsPassword) {
        takeOverPassword();
    }
}

// setOptionState raises the box handlers on a change, so the proxy box's handler may apply the
// proxy before name and port are read. applyProxy runs again afterwards with the stored values.
// The LAN box comes last because its handler may clear and disable the proxy box.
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

// Stores the field only when its text differs from the last stored one. With a keyring the
// password goes there; everything else goes to the file. Domain and login changes move a known
// keyring item to the new key. The check button and the hint are updated in every case. The result
// reflects only refusals and file writes, not the keyring's later answer.
bool SettingsPanel::storeAccountField(AccountField field)
{
    const QString text = m_view.accountText(field);
    // Every coding draws a new mask: writing an unchanged field would only rewrite the file.
    bool stored = true;
    if (text != m_storedText.value(field)) {
        stored = field == AccountField::Password && m_vault ? storePassword(text) : writeAccountField(field, text);
        // Runs only after a successful store and only when a keyring item is known. Otherwise the
        // next keyring store creates the item under the new key.
        if (stored && m_vaultItem && (field == AccountField::Domain || field == AccountField::Login)) {
            moveVaultItem();
        }
    }
    m_view.setCheckButtonEnabled(accountDataComplete(m_view));
    showEntryHint(field);
    return stored;
}

// m_storedText changes only after the file was written. After a failed write, the next store sees
// a difference and tries again.
bool SettingsPanel::writeAccountField(AccountField field, const QString& text)
{
    const std::optional<QString> coded = codedAccountField(field, text);
    if (!coded) {
        return false;
    }
    if (!AccountFile::write(m_ini, field, *coded, m_iniPath)) {
        reportWriteFailure(m_ini.currentIniFile());
        return false;
    }
    m_storedText.insert(field, text);
    return true;
}

// Refuses text whose characters cannot be coded, or whose coded form the file could not hold
// whole. Either way a warning names the field, and nothing is written.
std::optional<QString> SettingsPanel::codedAccountField(AccountField field, const QString& text)
{
    const std::optional<QString> coded = StoredText::encodeStoredText(text, m_random);
    if (!coded) {
        refuseAccountField(field, QStringLiteral("enthält ein Zeichen, das sich nicht speichern lässt.\n\n"
                                                 "Gespeichert werden können die Zeichen westeuropäischer Sprachen."));
        return std::nullopt;
    }
    if (!IniStore::isStorableValue(*coded)) {
        // The file would give back a cut coded value, i.e. other text, at the next start.
        refuseAccountField(field, QStringLiteral("ist zu lang, um gespeichert zu werden (%1 Zeichen).\n\n"
                                                 "Gespeichert werden können bis zu %2 Zeichen.")
                                      .arg(text.size())
                                      .arg(StoredText::longestTextFor(IniStore::MaxValueLength)));
        return std::nullopt;
    }
    return coded;
}

// Stores the password in the keyring, asking for an unlock if needed. m_storedText changes only on
// Done; any other answer writes the password to the file. True is returned before the keyring
// answers.
bool SettingsPanel::storePassword(const QString& text)
{
    // What the keyring takes must fit the file too, which keeps it when the keyring cannot.
    if (!codedAccountField(AccountField::Password, text)) {
        return false;
    }
    // An empty password means removing it from both stores rather than storing an empty secret.
    if (text.isEmpty()) {
        removePassword();
        return true;
    }
    const VaultAccount account = storedAccount();
    m_vault->store(account, text, Unlocking::Ask, whileAlive([this, account, text](const VaultResult& result) {
                       if (result.answer != VaultAnswer::Done) {
                           keepPasswordInFile(text, result.answer);
                           return;
                       }
                       m_vaultItem = account;
                       m_storedText.insert(AccountField::Password, text);
                       if (m_fileHoldsPassword) {
                           clearFilePassword();
                       }
                   }));
    return true;
}

// The file is cleared first. If that write fails, the flag stays set and the keyring is left
// alone. The known item is removed, or else the item under the current domain and login.
void SettingsPanel::removePassword()
{
    if (m_fileHoldsPassword) {
        clearFilePassword();
        if (m_fileHoldsPassword) {
            return;
        }
    }
    const VaultAccount account = m_vaultItem.value_or(storedAccount());
    m_vault->remove(
        account, Unlocking::Ask, whileAlive([this, account](const VaultResult& result) {
            // Unavailable counts as removed only when no item was known, since then there is
            // nothing in any keyring to remove.
            if (result.answer == VaultAnswer::Done || (result.answer == VaultAnswer::Unavailable && !m_vaultItem)) {
                m_vaultItem.reset();
                m_storedText.insert(AccountField::Password, QString());
            } else {
                reportVaultFailure(QStringLiteral("konnte nicht aus dem Schlüsselbund des Desktops entfernt werden"),
                                   account, result.answer);
            }
        }));
}

// The reason is recorded before writing, so the hint shown afterwards names it. The flag is set
// only if the file write succeeded.
void SettingsPanel::keepPasswordInFile(const QString& text, VaultAnswer why)
{
    m_keptInFileBecause = why;
    if (writeAccountField(AccountField::Password, text)) {
        m_fileHoldsPassword = true;
    }
    m_view.setEntryHint(AccountField::Password, passwordHint());
}

// On a failed write, m_fileHoldsPassword stays true; removePassword relies on that to stop.
void SettingsPanel::clearFilePassword()
{
    // The key stays, empty, so that the file keeps its form.
    if (!AccountFile::write(m_ini, AccountField::Password, QString(), m_iniPath)) {
        reportWriteFailure(m_ini.currentIniFile());
        return;
    }
    m_fileHoldsPassword = false;
    m_view.setEntryHint(AccountField::Password, passwordHint());
}

// Moves the item from the old domain and login to the current ones. Nothing is done when the key
// is unchanged or no password is known.
void SettingsPanel::moveVaultItem()
{
    const VaultAccount from = *m_vaultItem;
    const VaultAccount to = storedAccount();
    const QString password = m_storedText.value(AccountField::Password);
    if (from == to || password.isEmpty()) {
        return;
    }
    // The new item first: whatever fails, the password is kept somewhere.
    m_vault->store(
        to, password, Unlocking::Ask, whileAlive([this, from, to, password](const VaultResult& stored) {
            // The new store failed: the password goes to the file, and m_vaultItem still names the
            // old item, which is still there.
            if (stored.answer != VaultAnswer::Done) {
                keepPasswordInFile(password, stored.answer);
                return;
            }
            m_vaultItem = to;
            m_vault->remove(
                from, Unlocking::Ask, whileAlive([this, from](const VaultResult& removed) {
                    // The password is already under the new key. A warning names the old entry so
                    // the user can delete it by hand.
                    if (removed.answer != VaultAnswer::Done) {
                        reportVaultFailure(
                            QStringLiteral("für die bisherigen Zugangsdaten konnte nicht aus dem Schlüsselbund "
                                           "des Desktops entfernt werden"),
                            from, removed.answer);
                    }
                }));
        }));
}

// The reason sentence from keyringReason follows "what". The entry's label is built from login and
// domain, as the user finds it in the keyring manager.
void SettingsPanel::reportVaultFailure(const QString& what, const VaultAccount& account, VaultAnswer why)
{
    m_view.messageBox(QStringLiteral("Das Passwort %1. %2\n\nDort liegt weiterhin der Eintrag \u201EPegelwart: %3 @ "
                                     "%4\u201C; Sie können ihn in der Schlüsselbundverwaltung des Desktops löschen.")
                          .arg(what, keyringReason(why), account.login, account.domain),
                      MainView::Icon::Warning);
}

// The wrapper holds only a weak reference to m_lifetime. Once the panel is destroyed, keyring
// answers that arrive late are dropped instead of touching freed members.
PasswordVault::ResultHandler SettingsPanel::whileAlive(PasswordVault::ResultHandler handler) const
{
    return [alive = std::weak_ptr<int>(m_lifetime), handler = std::move(handler)](const VaultResult& result) {
        if (!alive.expired()) {
            handler(result);
        }
    };
}

// Empty unless a keyring exists and the file still holds the password. Only then does the user
// need the warning that the file holds it merely masked.
QString SettingsPanel::passwordHint() const
{
    if (!m_vault || !m_fileHoldsPassword) {
        return {};
    }
    return QStringLiteral("Das Passwort ist nur maskiert in der Datei \u201E%1\u201C gespeichert, nicht "
                          "verschlüsselt: %2 Wer die Datei lesen kann, kann das Passwort zurückgewinnen. Sobald ein "
                          "Schlüsselbund bereitsteht, legt Pegelwart das Passwort dort ab.")
        .arg(m_iniPath, keyringReason(m_keptInFileBecause));
}

// The reason completes a sentence that begins with the field's caption. The last stored value
// stays as it was.
void SettingsPanel::refuseAccountField(AccountField field, const QString& reason)
{
    m_view.messageBox(QStringLiteral("Das Feld \u201E%1\u201C %2 Bitte ändern Sie die Eingabe; bis dahin bleibt der "
                                     "zuletzt gespeicherte Wert erhalten.")
                          .arg(caption(field), reason),
                      MainView::Icon::Warning);
}

// The Domain field has no hint of its own, so it always gets the empty hint, which removes any
// hint shown.
void SettingsPanel::showEntryHint(AccountField field)
{
    const QString text = m_view.accountText(field);
    std::optional<QString> hint;
    if (field == AccountField::Limit) {
        hint = limitHint(text);
    } else if (field == AccountField::Login) {
        hint = loginHint(text);
    } else if (field == AccountField::Password && !passwordHint().isEmpty()) {
        hint = passwordHint();
    }
    m_view.setEntryHint(field, hint.value_or(QString()));
}

// AutoStart is handled only when an autostart option object is present; otherwise the click has no
// effect here.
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

// The LAN box is stored on every change, while loading too, unlike the proxy and chart boxes.
void SettingsPanel::onLanBoxChanged()
{
    storeOption(Setting::LanBox, int(m_view.optionState(OptionBox::UsingLAN)));
    serveDependenciesLanToProxy();
}

// The fetcher follows the box at once, even while loading. Storing the box and opening the dialog
// wait until loading is done.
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

// Any state but Clear, Grayed included, shows the 3D chart.
void SettingsPanel::onChart3DBoxChanged()
{
    const BoxState state = m_view.optionState(OptionBox::Chart3D);
    m_view.chart().setChartKind(state != BoxState::Clear ? ChartKind::ThreeD : ChartKind::TwoD);
    if (m_loaded) {
        storeOption(Setting::Chart3DBox, int(state));
    }
}

// The proxy box is usable only with LAN. Clearing LAN also clears the proxy box, which raises its
// handler and switches to the system proxy. A ticked or grayed proxy box opens the proxy dialog
// after loading.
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

// The preset shows the current name and port. With no name stored and port 0 it reads ":0". The
// answer arrives later in onProxyAnswer.
void SettingsPanel::editProxySettings()
{
    m_view.inputBox(QStringLiteral("Pegelwart: Proxy-Einstellungen"),
                    QStringLiteral("Hier können Sie die Proxy-Einstellungen vornehmen. Geben Sie den Namen (oder "
                                   "die IP) des Proxys sowie den zu verwendenden Port durch einen Doppelpunkt "
                                   "getrennt ein. (Beispiel: MeinProxy:8080 oder 192.168.0.1:1180)."),
                    m_proxyName + QLatin1Char(':') + QString::number(m_proxyPort),
                    [this](const std::optional<QString>& answer) { onProxyAnswer(answer); });
}

// Cancelling and an empty answer both keep the settings. An accepted answer is stored and applied
// at once. A refused one offers a retry that reopens the dialog.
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
        // Accepted ports lie from 2 to 65535, so the cast keeps the port for values set through
        // the dialog.
        m_fetcher.useHttpProxy(m_proxyName, quint16(m_proxyPort));
    } else {
        m_fetcher.useSystemProxy();
    }
}

// A failed store is reported with the settings file's path rather than the account file's.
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

// Names the file and suggests a remedy: replace a symbolic link, or check that the folder exists
// and can be written.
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
