#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

/// One running program per user: the first start listens on a local socket that only this user
/// can reach; later starts find it there and may ask it to show its window. A crashed instance
/// leaves only a socket that nobody answers, which the next start takes over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Claim {
        First,          ///< no other instance runs: this one listens from now on
        AlreadyRunning, ///< another instance answers
    };

    /// socketPath: where the socket lives; by default in the user's runtime folder.
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Finds out whether another instance runs, and listens when none does.
    Claim claim();
    /// Asks the running instance to bring its window to the front; true when it got the request.
    bool askRunningToShow();

    /// $XDG_RUNTIME_DIR/pegelwart.socket, or a name with the user's id in the temporary folder.
    static QString defaultSocketPath();

signals:
    /// A later start asks this instance to show its window.
    void showRequested();

private:
    void onConnection();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
};
