// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "monitor/checkcommand.h"
#include "net/pagefetcher.h"
#include "page/trafficparser.h"
#include "settings/passwordvault.h"

#include <QDate>
#include <QObject>
#include <QTimer>

#include <memory>

/// One run of `pegelwart --check`: reads the account, fetches and reads the page, writes the
/// result and reports the exit status. Hints and warnings go to standard error after the result,
/// so that an engine that reads both still finds the status in the first line. Creates no widgets.
class HeadlessCheck : public QObject
{
    Q_OBJECT
public:
    /// today: the date the projection is made for.
    HeadlessCheck(CheckOptions options, const QDate& today, QObject* parent = nullptr);

    /// Where the password is looked up after the password file and the environment, before the
    /// INI file; without one it is not looked for there. Set before start().
    void setPasswordVault(PasswordVault* vault) { m_vault = vault; }
    /// Starts the check; finished() follows once, also for every failure.
    void start();

signals:
    /// The result is written; exitCode is the CheckStatus's number.
    void finished(int exitCode);

private:
    struct Account
    {
        QString domain;
        QString login;
        QString password;
        QString limit;
        /// From the password file or the environment, which come before the keyring.
        bool passwordGiven = false;
    };
    std::optional<Account> readAccount(QString* error);
    void onKeyringAnswer(const VaultResult& result);
    void checkAccount();
    void onPiece(const QByteArray& piece);
    void onPage();
    void writeResult(const CheckResult& result);
    void onFailure(int code, const QString& info);
    void onDeadline();
    void finish(const CheckResult& result);

    CheckOptions m_options;
    PasswordVault* m_vault = nullptr;
    Account m_account;
    /// The keyring holds an item for the account but is locked.
    bool m_keyringLocked = false;
    QDate m_today;
    QString m_site;
    double m_limitMB = 0;
    PageFetcher m_fetcher;
    /// Reads the page as it arrives.
    std::unique_ptr<PageReader> m_reader;
    QTimer m_deadline;
    /// Hints and warnings for standard error, written after the result.
    QStringList m_notes;
    bool m_done = false;
};
