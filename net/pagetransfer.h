// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

/// One GET of a statistics page at a time, its body handed on in pieces as it arrives. The check
/// and the settings talk to this; PageFetcher does the work over Qt's network stack. Every
/// transfer ends in exactly one finished or failed signal, unless cancel() or the next start()
/// drops it first; a dropped transfer sends nothing.
class PageTransfer : public QObject
{
    Q_OBJECT
public:
    /// Idle before the first transfer and after cancel(); Finished and Failed until the next start().
    enum class State { Idle, Running, Finished, Failed };
    Q_ENUM(State)

    /// The largest response body accepted; a larger one ends the transfer as a failure, also after
    /// pieces of it have been handed on.
    static constexpr qint64 MaxBodyBytes = 256LL * 1024 * 1024;

    /// The code of a failure that has no HTTP status, as failed() reports it. The numbers are
    /// those of QNetworkReply::NetworkError where one fits (any other such value may also appear,
    /// described as "Übertragungsfehler"); from 1000 on they are the program's own. The user sees
    /// the number, so it never changes.
    enum class Failure : int {
        ConnectionRefused = 1,      ///< "Verbindung abgelehnt"
        ConnectionClosed = 2,       ///< "Verbindung unterbrochen"
        HostNotFound = 3,           ///< "Server nicht gefunden"
        TimedOut = 4,               ///< "Zeitüberschreitung" (also the inactivity time-out)
        SecureConnectionFailed = 6, ///< "Sichere Verbindung fehlgeschlagen"
        NetworkUnavailable = 7,     ///< "Netzwerk nicht erreichbar"
        TooManyRedirects = 10,      ///< "Zu viele Weiterleitungen"
        RedirectRefused = 11,       ///< "Weiterleitung abgelehnt" (down to http, or to another server's https)
        ProxyRefused = 101,         ///< "Proxy lehnt die Verbindung ab"
        ProxyClosed = 102,          ///< "Verbindung zum Proxy unterbrochen"
        ProxyNotFound = 103,        ///< "Proxy nicht gefunden"
        ProxyTimedOut = 104,        ///< "Zeitüberschreitung beim Proxy"
        UnsupportedScheme = 301,    ///< "Protokoll nicht unterstützt" (only http and https are fetched)
        ProtocolFailure = 399,      ///< "Fehlerhafte Antwort des Servers" (also a body its encoding cannot decode)
        ResponseTooLarge = 1000,    ///< "Antwort zu groß" (body above the limit)
        TransferTooLong = 1001,     ///< "Übertragung dauert zu lange" (the whole transfer's bound)
    };

    using QObject::QObject;

    /// Starts a GET of url and returns at once; a transfer still running is dropped without a
    /// signal. The credentials in the URL's user info answer the server's HTTP Basic challenge.
    virtual void start(const QUrl& url) = 0;
    /// True from start until the transfer has ended or been dropped.
    virtual bool isRunning() const = 0;
    virtual State state() const = 0;
    /// The Content-Type header of the response whose body received() hands on, from its first
    /// piece until the next start(); empty when it had none.
    virtual QByteArray contentType() const = 0;
    /// Stops the running transfer at once; no signal follows, and the state is Idle.
    virtual void cancel() = 0;
    /// The following transfers go through the HTTP proxy at host and port.
    virtual void useHttpProxy(const QString& host, quint16 port) = 0;
    /// The following transfers follow the system's proxy configuration (the default).
    virtual void useSystemProxy() = 0;
    /// Inactivity time-out of a transfer in milliseconds (60 s unless changed).
    virtual void setTimeout(int milliseconds) = 0;
    /// The longest a whole transfer may take, redirects included, in milliseconds (2 minutes
    /// unless changed); a server that keeps sending slowly ends with Failure::TransferTooLong.
    virtual void setTransferLimit(int milliseconds) = 0;
    /// Lowers (or raises) the body limit of the following transfers; MaxBodyBytes unless changed.
    virtual void setMaxBodyBytes(qint64 bytes) = 0;
    /// While paused, no piece is handed on and the transfer ends no earlier than after the pause:
    /// the server is held back once the network buffers are full. For a reader that falls behind.
    virtual void setPaused(bool paused) = 0;

signals:
    /// The next piece of the body of a 2xx response, as received; never empty. The bodies of
    /// redirects and error statuses are not handed on. A failed signal may still follow.
    void received(const QByteArray& piece);
    /// The transfer has ended with a 2xx response, all of whose body received() has handed on.
    void finished();
    /// The transfer has failed. code is the HTTP status for an error status, with the server's
    /// reason phrase (or "HTTP-Fehler") as info; else a Failure with a short German text. info
    /// never contains the credentials.
    void failed(int code, const QString& info);
};
