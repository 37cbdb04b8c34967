// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

/// One running program per user: the first start listens on a local socket in a folder that only
/// this user can reach; later starts find it there and may ask it to show its window. Both ends
/// talk only to a peer of the same user, and a request longer than any command drops its client.
/// A crashed instance leaves only a socket that nobody answers, which the next start takes over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        First,          ///< no other instance runs: this one listens from now on
        AlreadyRunning, ///< another instance answers
    };

    /// The longest request a client may send, its line end included.
    static constexpr qint64 MaxRequestLength = 512;

    /// socketPath: where the socket lives; by default in the user's runtime folder. An empty path
    /// (no private folder could be had) leaves the guard off: every start runs on its own.
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Finds out whether another instance runs, and listens when none does.
    Claim claim();
    /// Asks the running instance to bring its window to the front; true when it got the request.
    bool askRunningToShow();

    /// pegelwart.socket in the user's runtime folder: $XDG_RUNTIME_DIR, or where that is unset, a
    /// folder of the user's own in the temporary folder, as Qt makes it (mode 0700, owned by the
    /// user). Empty when the folder found there is not the user's own.
    static QString defaultSocketPath();

signals:
    /// A later start asks this instance to show its window.
    void showRequested();

private:
    void onConnection();
    void readRequests(QLocalSocket* socket);
    static void dropClient(QLocalSocket* socket);

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};
