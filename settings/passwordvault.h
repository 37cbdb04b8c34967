// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>

/// The account a password in the keyring belongs to.
struct VaultAccount
{
    QString domain;
    QString login;

    bool operator==(const VaultAccount&) const = default;
};

/// What the keyring answered.
enum class VaultAnswer {
    Done,        ///< stored, removed, or found (the password is in the result)
    NotFound,    ///< the keyring holds no password for the account
    Locked,      ///< the keyring is locked and stays so (not asked to unlock, or the unlock was cancelled)
    Refused,     ///< the keyring answered with an error
    Unavailable, ///< no keyring answers on the session bus
};

struct VaultResult
{
    VaultAnswer answer = VaultAnswer::Unavailable;
    /// The password a lookup found.
    QString password;
};

/// Whether a write may ask the user to unlock a locked keyring (the keyring's own dialog).
enum class Unlocking { Ask, Never };

/// The desktop's keyring, which keeps one password per account, encrypted. Every operation answers
/// later, exactly once, through the given function, never while the call is still running and
/// never once the vault is gone; nothing waits for the keyring.
class PasswordVault
{
public:
    using ResultHandler = std::function<void(const VaultResult&)>;

    virtual ~PasswordVault() = default;

    /// Looks the account's password up; a locked keyring answers Locked and is not unlocked.
    virtual void lookup(const VaultAccount& account, ResultHandler onResult) = 0;
    /// Stores password for the account, replacing an earlier one.
    virtual void store(const VaultAccount& account, const QString& password, Unlocking unlocking,
                       ResultHandler onResult) = 0;
    /// Removes the account's password; Done also when there was none.
    virtual void remove(const VaultAccount& account, Unlocking unlocking, ResultHandler onResult) = 0;
};
