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
/// A crashed instance leaves only a socket that nobody answers, which the next start takes over;
/// an ending instance removes its socket, but never one that a later start has put in its place.
///
/// The requests are lines: "show" asks for the window; "token <token>" before it hands over the
/// later start's activation token, with which the running instance may bring its window forward.
/// A token that is not valid (ActivationToken::isValid) is dropped; the "show" after it counts.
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

    /// Finds out whether another instance runs, and listens when none does. Waits at most a
    /// second, asleep, for an instance whose queue of connections is full.
    Claim claim();
    /// Asks the running instance to bring its window to the front, with this start's activation
    /// token where it has a valid one; true when the instance got the request.
    bool askRunningToShow(const QByteArray& activationToken = {});

    /// pegelwart.socket in the user's runtime folder: $XDG_RUNTIME_DIR, or where that is unset, a
    /// folder of the user's own in the temporary folder, as Qt makes it (mode 0700, owned by the
    /// user). Empty when the folder found there is not the user's own.
    static QString defaultSocketPath();

signals:
    /// A later start asks this instance to show its window; activationToken is its valid token, or
    /// empty.
    void showRequested(const QByteArray& activationToken);

private:
    /// Which file a path names: a socket file is told apart from a later one at the same place.
    struct FileIdentity
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    static FileIdentity socketFileAt(const QString& path);

    void listen();
    void onConnection();
    void readRequests(QLocalSocket& client, QByteArray& token);

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
    /// The socket file this instance put at m_socketPath.
    FileIdentity m_socketFile;
};
