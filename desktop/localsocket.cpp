// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/localsocket.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

// Connections the kernel queues for the listener before a client has to wait.
constexpr int ListenBacklog = 50;

std::optional<sockaddr_un> addressOf(const QByteArray& fileName)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fileName.isEmpty() || fileName.contains('\0') || size_t(fileName.size()) >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, fileName.constData(), size_t(fileName.size()));
    return address;
}

// The longest wait a blocking call may still take; at least a millisecond, as a time-out of zero
// would mean none at all.
timeval timeLeft(QDeadlineTimer deadline)
{
    const qint64 milliseconds = std::max<qint64>(deadline.remainingTime(), 1);
    return timeval{time_t(milliseconds / 1000), suseconds_t(milliseconds % 1000 * 1000)};
}

// Waits until the socket has room to write or has failed; false when the deadline passes first.
bool waitUntilWritable(int socket, QDeadlineTimer deadline)
{
    pollfd watched{socket, POLLOUT, 0};
    for (;;) {
        const int ready = ::poll(&watched, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR || deadline.hasExpired()) {
            return false;
        }
    }
}

} // namespace

FileDescriptor LocalSocket::connectTo(const QString& path, QDeadlineTimer deadline)
{
    const std::optional<sockaddr_un> address = addressOf(QFile::encodeName(path));
    if (!address) {
        return {};
    }
    // Blocking: the kernel then waits by itself while the listener's queue is full, as long as the
    // send time-out allows, where a non-blocking socket would have to try again and again.
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    while (socket.isValid()) {
        const timeval timeout = timeLeft(deadline);
        if (::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout) != 0) {
            return {};
        }
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0) {
            return socket;
        }
        if (errno != EINTR || deadline.hasExpired()) {
            return {};
        }
    }
    return {};
}

bool LocalSocket::writeAll(int socket, QByteArrayView data, QDeadlineTimer deadline)
{
    while (!data.isEmpty()) {
        const ssize_t written = ::send(socket, data.data(), size_t(data.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written >= 0) {
            data = data.sliced(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitUntilWritable(socket, deadline)) {
                return false;
            }
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool LocalSocket::peerIsThisUser(int socket)
{
    // The folder already keeps others out; this holds even where a socket was made reachable by
    // mistake.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && length == sizeof credentials &&
           credentials.uid == ::getuid();
}

LocalSocket::ReadState LocalSocket::receive(int socket, QByteArray& buffer, qsizetype maxSize)
{
    const qsizetype before = buffer.size();
    buffer.resize(before + maxSize);
    for (;;) {
        const ssize_t received = ::recv(socket, buffer.data() + before, size_t(maxSize), 0);
        buffer.resize(before + std::max<qsizetype>(received, 0));
        if (received > 0) {
            return ReadState::Data;
        }
        if (received == 0) {
            return ReadState::Ended;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return ReadState::NothingYet;
        }
        if (errno != EINTR) {
            return ReadState::Ended;
        }
        buffer.resize(before + maxSize);
    }
}

std::unique_ptr<LocalListener> LocalListener::listenAt(const QString& path)
{
    const QByteArray fileName = QFile::encodeName(path);
    if (!addressOf(fileName)) {
        return nullptr;
    }
    // The socket is made in a private folder beside its place, given its mode there and then moved
    // into place whole: nobody else can open it in between, whatever the umask.
    const QTemporaryDir staging(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    if (!staging.isValid()) {
        return nullptr;
    }
    const QByteArray stagedName = QFile::encodeName(staging.filePath(QStringLiteral("s")));
    const std::optional<sockaddr_un> stagedAddress = addressOf(stagedName);
    FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!stagedAddress || !socket.isValid() ||
        ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&*stagedAddress), sizeof *stagedAddress) != 0 ||
        ::listen(socket.get(), ListenBacklog) != 0 || ::chmod(stagedName.constData(), S_IRWXU) != 0 ||
        ::rename(stagedName.constData(), fileName.constData()) != 0) {
        return nullptr;
    }
    const FileIdentity file = identityOf(fileName);
    return std::unique_ptr<LocalListener>(new LocalListener(std::move(socket), fileName, file));
}

LocalListener::LocalListener(FileDescriptor socket, QByteArray fileName, FileIdentity file)
    : m_socket(std::move(socket))
    , m_fileName(std::move(fileName))
    , m_file(file)
{}

LocalListener::~LocalListener()
{
    m_socket.reset();
    // A later start that found this one deaf may have put its own socket there: that one stays.
    if (m_file != FileIdentity{} && identityOf(m_fileName) == m_file) {
        ::unlink(m_fileName.constData());
    }
}

LocalListener::Acceptance LocalListener::acceptNext()
{
    for (;;) {
        const int socket = ::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket >= 0) {
            return {Outcome::Accepted, FileDescriptor(socket)};
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return {Outcome::NoneWaiting, {}};
        }
        // A client that gave up while queued, or a signal: the next one may be fine.
        if (errno != EINTR && errno != ECONNABORTED) {
            return {Outcome::NoRoom, {}};
        }
    }
}

LocalListener::FileIdentity LocalListener::identityOf(const QByteArray& fileName)
{
    struct stat status
    {};
    if (::lstat(fileName.constData(), &status) != 0 || !S_ISSOCK(status.st_mode)) {
        return {};
    }
    return {quint64(status.st_dev), quint64(status.st_ino)};
}
