// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/singleinstance.h"

#include "desktop/activationtoken.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QVariant>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray ShowRequest = "show\n";
const QByteArray TokenRequest = "token ";
static_assert(sizeof("token ") - 1 + ActivationToken::MaxLength + 1 <= SingleInstance::MaxRequestLength,
              "a token request fits the line limit");
// Where a connection keeps the token it handed over until its "show".
const char* const TokenProperty = "activationToken";
// Waits of a start before its window exists; a running instance answers at once.
constexpr int ConnectTimeoutMs = 1000;

// Whether the other end of a connected local socket runs as this user. The folder already keeps
// others out; this holds even where a socket was made reachable by mistake.
bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return socket.socketDescriptor() >= 0 &&
           getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           length == sizeof credentials && credentials.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{}

SingleInstance::~SingleInstance() = default;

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
    QLocalSocket probe;
    probe.connectToServer(m_socketPath);
    if (probe.waitForConnected(ConnectTimeoutMs) && peerIsThisUser(probe)) {
        return Claim::AlreadyRunning;
    }
    // Nobody of this user answers: a socket left there belongs to an instance that has crashed.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    m_server->listen(m_socketPath);
    return Claim::First;
}

bool SingleInstance::askRunningToShow(const QByteArray& activationToken)
{
    if (m_socketPath.isEmpty()) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(ConnectTimeoutMs) || !peerIsThisUser(socket)) {
        return false;
    }
    QByteArray request;
    if (ActivationToken::isValid(activationToken)) {
        request = TokenRequest + activationToken + '\n';
    }
    request += ShowRequest;
    socket.write(request);
    return socket.waitForBytesWritten(ConnectTimeoutMs);
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            dropClient(socket);
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
    }
}

void SingleInstance::readRequests(QLocalSocket* socket)
{
    // A line longer than any request, ended or not, is no request of ours: its client is dropped
    // before it can fill the memory.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(MaxRequestLength + 1);
        if (!line.endsWith('\n')) {
            dropClient(socket);
            return;
        }
        if (line == ShowRequest) {
            emit showRequested(socket->property(TokenProperty).toByteArray());
            socket->setProperty(TokenProperty, {});
        } else if (line.startsWith(TokenRequest)) {
            const QByteArray token = line.mid(TokenRequest.size()).chopped(1);
            socket->setProperty(TokenProperty, ActivationToken::isValid(token) ? token : QByteArray());
        }
    }
    if (socket->bytesAvailable() >= MaxRequestLength) {
        dropClient(socket);
    }
}

void SingleInstance::dropClient(QLocalSocket* socket)
{
    socket->abort();
    socket->deleteLater();
}
