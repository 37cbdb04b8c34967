// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "settings/passwordvault.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>

#include <optional>

class QDBusError;
class QDBusMessage;

/// The keyring as the freedesktop Secret Service on the session bus (GNOME Keyring, KWallet,
/// KeePassXC). One item per account in the default collection, found again by the attributes
/// application "Pegelwart", domain and login, and labelled "Pegelwart: <login> @ <domain>" for the
/// keyring's manager.
class SecretServiceVault : public QObject, public PasswordVault
{
    Q_OBJECT
public:
    enum class Mode {
        /// The window: the service may be started by the bus, and a write may ask for an unlock.
        Window,
        /// A run without a user: only a service that already runs on a given session bus is asked,
        /// never unlocked, and every call ends after a short time.
        Unattended,
    };

    /// Asks on the session bus, connected at the first question (unattended, only when one is given).
    explicit SecretServiceVault(Mode mode, QObject* parent = nullptr);
    /// Asks on bus.
    SecretServiceVault(Mode mode, const QDBusConnection& bus, QObject* parent = nullptr);

    void lookup(const VaultAccount& account, ResultHandler onResult) override;
    void store(const VaultAccount& account, const QString& password, Unlocking unlocking,
               ResultHandler onResult) override;
    void remove(const VaultAccount& account, Unlocking unlocking, ResultHandler onResult) override;

    /// The label of the account's item.
    static QString itemLabel(const VaultAccount& account);

private:
    using ReplyHandler = std::function<void(const QDBusMessage&)>;
    using Step = std::function<void()>;

    QDBusMessage methodCall(const QString& path, const QString& interface, const QString& method) const;
    /// Sends message; onReply gets the answer, onResult the failure.
    void send(const QDBusMessage& message, ReplyHandler onReply, const ResultHandler& onResult);
    /// Runs next once the service is known to answer; fails with Unavailable otherwise.
    void whenReachable(Step next, const ResultHandler& onResult);
    void withSession(Step next, const ResultHandler& onResult);
    void search(const VaultAccount& account,
                std::function<void(QList<QDBusObjectPath> unlocked, QList<QDBusObjectPath> locked)> next,
                const ResultHandler& onResult);
    void readSecret(const QDBusObjectPath& item, const ResultHandler& onResult);
    void createItem(const VaultAccount& account, const QString& password, Unlocking unlocking,
                    const ResultHandler& onResult);
    void deleteItems(const QList<QDBusObjectPath>& items, const ResultHandler& onResult);
    /// Unlocks objects, with the keyring's dialog where it needs one, then runs next; a cancelled
    /// dialog fails with Locked.
    void unlock(const QList<QDBusObjectPath>& objects, Step next, const ResultHandler& onResult);
    /// Runs the keyring's dialog at prompt ("/" for none), then gives whether it was dismissed.
    void runPrompt(const QDBusObjectPath& prompt, std::function<void(bool dismissed)> next,
                   const ResultHandler& onResult);
    /// Hands result over from the event loop, never from inside the caller's call.
    void answerLater(const ResultHandler& onResult, VaultResult result);
    VaultAnswer answerFor(const QDBusError& error);

    QDBusConnection& bus();

    Mode m_mode;
    std::optional<QDBusConnection> m_bus;
    /// The plain session the secrets travel in; empty until opened, and again after a failure.
    QDBusObjectPath m_session;
};
