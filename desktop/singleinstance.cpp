// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/singleinstance.h"

#include "desktop/activationtoken.h"
#include "desktop/localsocket.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QByteArray ShowRequest = "show\n";
const QByteArray TokenRequest = "token ";
static_assert(sizeof("token ") - 1 + ActivationToken::MaxLength + 1 <= SingleInstance::MaxRequestLength,
              "a token request fits the line limit");
// Waits of a start before its window exists; a running instance answers at once.
constexpr int ConnectTimeoutMs = 1000;
// How much of a client's input is taken at a time; the rest waits for the next turn of the loop.
constexpr qsizetype ReadBlockSize = 4096;
// Out of descriptors, the queue cannot be emptied; accepting pauses rather than spinning until
// some are free again.
constexpr int AcceptPauseMs = 250;

// A bare name, as opposed to a path, names a socket in the temporary folder.
QString socketFile(QString path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) {
        return path;
    }
    return QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + path;
}

} // namespace

/// A later start connected to this instance.
class SingleInstance::Client : public QObject
{
public:
    Client(FileDescriptor socket, SingleInstance& instance)
        : QObject(&instance)
        , m_socket(std::move(socket))
        , m_notifier(m_socket.get(), QSocketNotifier::Read)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this, &instance] { instance.readRequests(*this); });
    }

    int socket() const { return m_socket.get(); }
    /// Received, but not yet a whole line.
    QByteArray& unfinishedLine() { return m_unfinishedLine; }
    /// The token handed over for the next "show"; taking it leaves none.
    QByteArray takeToken() { return std::exchange(m_token, {}); }
    void setToken(QByteArray token) { m_token = std::move(token); }

    /// Hangs up at once; the object goes when the event loop next turns, as it may be in the middle
    /// of its own notifier's signal.
    void close()
    {
        m_notifier.setEnabled(false);
        m_socket.reset();
        deleteLater();
    }

private:
    FileDescriptor m_socket;
    QSocketNotifier m_notifier;
    QByteArray m_unfinishedLine;
    QByteArray m_token;
};

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(socketFile(std::move(socketPath)))
{}

SingleInstance::~SingleInstance()
{
    // The notifier goes before the descriptor it watches.
    delete m_accepting;
}

QString SingleInstance::defaultSocketPath()
{
    // Qt checks the folder (owned by the user, mode 0700) and makes a private one where
    // XDG_RUNTIME_DIR is unset; a folder another user put in its place gives an empty answer.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/pegelwart.socket");
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_socketPath.isEmpty()) {
        return Claim::First;
    }
    const FileDescriptor probe = LocalSocket::connectTo(m_socketPath, QDeadlineTimer(ConnectTimeoutMs));
    if (probe.isValid() && LocalSocket::peerIsThisUser(probe.get())) {
        return Claim::AlreadyRunning;
    }
    // Nobody of this user answers: a socket left there belongs to an instance that has crashed.
    // Where the place cannot be had, this start runs without the guard.
    QFile::remove(m_socketPath);
    m_listener = LocalListener::listenAt(m_socketPath);
    if (m_listener) {
        m_accepting = new QSocketNotifier(m_listener->descriptor(), QSocketNotifier::Read, this);
        connect(m_accepting, &QSocketNotifier::activated, this, &SingleInstance::acceptClients);
    }
    return Claim::First;
}

bool SingleInstance::askRunningToShow(const QByteArray& activationToken)
{
    if (m_socketPath.isEmpty()) {
        return false;
    }
    const FileDescriptor socket = LocalSocket::connectTo(m_socketPath, QDeadlineTimer(ConnectTimeoutMs));
    if (!socket.isValid() || !LocalSocket::peerIsThisUser(socket.get())) {
        return false;
    }
    QByteArray request;
    if (ActivationToken::isValid(activationToken)) {
        request = TokenRequest + activationToken + '\n';
    }
    request += ShowRequest;
    return LocalSocket::writeAll(socket.get(), request, QDeadlineTimer(ConnectTimeoutMs));
}

void SingleInstance::acceptClients()
{
    for (;;) {
        LocalListener::Acceptance next = m_listener->acceptNext();
        switch (next.outcome) {
        case LocalListener::Outcome::NoneWaiting:
            return;
        case LocalListener::Outcome::NoRoom:
            pauseAccepting();
            return;
        case LocalListener::Outcome::Accepted:
            // A client of another user is hung up on at once.
            if (LocalSocket::peerIsThisUser(next.socket.get())) {
                new Client(std::move(next.socket), *this);
            }
            break;
        }
    }
}

void SingleInstance::pauseAccepting()
{
    m_accepting->setEnabled(false);
    QTimer::singleShot(AcceptPauseMs, m_accepting, [notifier = m_accepting] { notifier->setEnabled(true); });
}

void SingleInstance::readRequests(Client& client)
{
    switch (LocalSocket::receive(client.socket(), client.unfinishedLine(), ReadBlockSize)) {
    case LocalSocket::ReadState::NothingYet:
        return;
    case LocalSocket::ReadState::Ended:
        // Its whole lines have been taken; an unfinished one is no request.
        client.close();
        return;
    case LocalSocket::ReadState::Data:
        if (!takeRequests(client)) {
            client.close();
        }
        return;
    }
}

bool SingleInstance::takeRequests(Client& client)
{
    // A line longer than any request, ended or not, is no request of ours: its client is dropped
    // before it can fill the memory.
    QByteArray& received = client.unfinishedLine();
    qsizetype start = 0;
    for (qsizetype end = received.indexOf('\n'); end >= 0; end = received.indexOf('\n', start)) {
        const qsizetype length = end + 1 - start;
        if (length > MaxRequestLength) {
            return false;
        }
        takeRequest(client, QByteArrayView(received).sliced(start, length));
        start = end + 1;
    }
    received.remove(0, start);
    return received.size() < MaxRequestLength;
}

void SingleInstance::takeRequest(Client& client, QByteArrayView line)
{
    if (line == ShowRequest) {
        emit showRequested(client.takeToken());
    } else if (line.startsWith(TokenRequest)) {
        const QByteArray token = line.sliced(TokenRequest.size()).chopped(1).toByteArray();
        client.setToken(ActivationToken::isValid(token) ? token : QByteArray());
    }
}
