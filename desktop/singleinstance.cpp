// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/singleinstance.h"

#include "desktop/activationtoken.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray ShowRequest = "show\n";
const QByteArray TokenRequest = "token ";
static_assert(sizeof("token ") - 1 + ActivationToken::MaxLength + 1 <= SingleInstance::MaxRequestLength,
              "a token request fits the line limit");
// Waits of a start before its window exists; a running instance answers at once.
constexpr int ConnectTimeoutMs = 1000;
// How long a start sleeps before it tries again to reach an instance whose queue is full.
constexpr int ConnectRetryMs = 50;

// A bare name, as opposed to a path, names a socket in the temporary folder.
QString socketFile(QString path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/'))) {
        return path;
    }
    return QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + path;
}

// Whether the other end of a connected local socket runs as this user. The folder already keeps
// others out; this holds even where a socket was made reachable by mistake.
bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return socket.socketDescriptor() >= 0 &&
           ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           length == sizeof credentials && credentials.uid == ::getuid();
}

// Connects to the instance listening at path, if it runs as this user.
bool connectToInstance(QLocalSocket& socket, const QString& path)
{
    const QDeadlineTimer deadline(ConnectTimeoutMs);
    socket.connectToServer(path);
    // While the listener's queue is full, QLocalSocket would try again at once, over and over; a
    // start that waits for a busy instance sleeps between its tries instead.
    while (socket.state() == QLocalSocket::ConnectingState && !deadline.hasExpired()) {
        QThread::msleep(ConnectRetryMs);
        socket.waitForConnected(0);
    }
    return socket.state() == QLocalSocket::ConnectedState && peerIsThisUser(socket);
}

void dropClient(QLocalSocket& client)
{
    client.abort();
    client.deleteLater();
}

} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(socketFile(std::move(socketPath)))
{}

SingleInstance::~SingleInstance()
{
    if (!m_server) {
        return;
    }
    m_server->close();
    // A later start that found this one deaf may have put its own socket there: that one stays.
    if (m_socketFile != FileIdentity{} && socketFileAt(m_socketPath) == m_socketFile) {
        QFile::remove(m_socketPath);
    }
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
    if (QLocalSocket probe; connectToInstance(probe, m_socketPath)) {
        return Claim::AlreadyRunning;
    }
    // Nobody of this user answers: a socket left there belongs to an instance that has crashed.
    // Where the place cannot be had, this start runs without the guard.
    QFile::remove(m_socketPath);
    listen();
    return Claim::First;
}

void SingleInstance::listen()
{
    // QLocalServer gives the socket its mode before anybody can open it, and removes the file it
    // listens at when it closes. It listens in a private folder beside the socket's place, and the
    // socket is moved into place from there: what the server removes is long gone, and the
    // instance removes the socket at its place only while it is still its own.
    const QTemporaryDir staging(m_socketPath + QStringLiteral("-XXXXXX"));
    if (!staging.isValid()) {
        return;
    }
    const QString staged = staging.filePath(QStringLiteral("s"));
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(staged) ||
        ::rename(QFile::encodeName(staged).constData(), QFile::encodeName(m_socketPath).constData()) != 0) {
        return;
    }
    m_socketFile = socketFileAt(m_socketPath);
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        // A client of another user is hung up on at once.
        if (!peerIsThisUser(*client)) {
            dropClient(*client);
            continue;
        }
        // Never more than a request's length is held for a client.
        client->setReadBufferSize(MaxRequestLength);
        // The token a client handed over waits for its "show".
        auto token = std::make_shared<QByteArray>();
        connect(client, &QLocalSocket::readyRead, this, [this, client, token] { readRequests(*client, *token); });
    }
}

void SingleInstance::readRequests(QLocalSocket& client, QByteArray& token)
{
    // A line longer than any request, ended or not, is no request of ours: its client is dropped
    // before it can fill the memory.
    while (client.canReadLine()) {
        const QByteArray line = client.readLine(MaxRequestLength + 1);
        if (!line.endsWith('\n')) {
            dropClient(client);
            return;
        }
        if (line == ShowRequest) {
            emit showRequested(std::exchange(token, {}));
        } else if (line.startsWith(TokenRequest)) {
            const QByteArray given = line.sliced(TokenRequest.size()).chopped(1);
            token = ActivationToken::isValid(given) ? given : QByteArray();
        }
    }
    if (client.bytesAvailable() >= MaxRequestLength) {
        dropClient(client);
    }
}

bool SingleInstance::askRunningToShow(const QByteArray& activationToken)
{
    if (m_socketPath.isEmpty()) {
        return false;
    }
    QLocalSocket socket;
    if (!connectToInstance(socket, m_socketPath)) {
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

SingleInstance::FileIdentity SingleInstance::socketFileAt(const QString& path)
{
    struct stat status
    {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return {};
    }
    return {quint64(status.st_dev), quint64(status.st_ino)};
}
