// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/filedescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QString>

#include <memory>

/// Unix domain stream sockets between the processes of one user, as plain descriptors: a blocking
/// client with time-outs for a start that has no event loop yet, and non-blocking pieces for a
/// listener that an event loop drives. Descriptors are never inherited by child processes.
namespace LocalSocket {

/// Connects to the socket at path (absolute). Waits, at most until the deadline, only while the
/// listener's queue is full; fails at once where nobody listens, the path cannot be a socket
/// address (too long) or the file may not be opened. Invalid on failure.
FileDescriptor connectTo(const QString& path, QDeadlineTimer deadline);

/// Writes all of data to a connected socket, waiting for room until the deadline. False when the
/// peer has gone, on another error, or when time ran out; never raises SIGPIPE.
bool writeAll(int socket, QByteArrayView data, QDeadlineTimer deadline);

/// Whether the process at the other end of a connected socket runs as this user.
bool peerIsThisUser(int socket);

enum class ReadState {
    Data,       ///< bytes arrived and were appended
    NothingYet, ///< the peer is connected but has sent nothing more
    Ended,      ///< the peer has closed its end, or the connection failed
};

/// Appends at most maxSize bytes received on a non-blocking socket to buffer.
ReadState receive(int socket, QByteArray& buffer, qsizetype maxSize);

} // namespace LocalSocket

/// A listening socket and its file. The file can be opened by this user only from its first
/// moment on; it goes again when the listener closes, unless another socket has taken its place.
class LocalListener
{
public:
    enum class Outcome {
        Accepted,    ///< a connection was taken from the queue
        NoneWaiting, ///< the queue is empty
        NoRoom,      ///< a connection waits, but the process is out of descriptors or memory
    };
    struct Acceptance
    {
        Outcome outcome;
        FileDescriptor socket; ///< non-blocking; valid for Outcome::Accepted only
    };

    /// Listens at path (absolute); the socket takes the place of a file left there. Null when the
    /// folder allows no socket of ours.
    static std::unique_ptr<LocalListener> listenAt(const QString& path);
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    /// The listening socket, non-blocking: readable when a connection waits.
    int descriptor() const { return m_socket.get(); }
    /// Takes the next waiting connection, without waiting for one.
    Acceptance acceptNext();

private:
    struct FileIdentity
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    LocalListener(FileDescriptor socket, QByteArray fileName, FileIdentity file);
    static FileIdentity identityOf(const QByteArray& fileName);

    FileDescriptor m_socket;
    QByteArray m_fileName;
    FileIdentity m_file;
};
