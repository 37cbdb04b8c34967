// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QSslCertificate;
class QTimer;
class QNetworkAccessManager;
class QNetworkReply;

/// The program's one HTTP client: an asynchronous GET driven from the user-interface thread.
/// Every transfer ends in exactly one finished or failed signal, unless cancel() or the next
/// start() drops it first; a dropped transfer sends nothing. The body is handed on in pieces as it
/// arrives (received), so that it never has to be held whole.
class PageFetcher : public QObject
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
    /// described as "Übertragungsfehler"); ResponseTooLarge is the client's own. The user sees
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

    explicit PageFetcher(QObject* parent = nullptr);
    ~PageFetcher() override;

    /// Starts a GET of url and returns at once. The credentials in the URL's user info answer an
    /// HTTP Basic challenge of that URL's server, encoded as UTF-8; where the server refuses them
    /// and they hold characters beyond ASCII, all with a Windows-1252 byte, they are tried once
    /// more in Windows-1252 (once a start). They are never sent before the challenge, never to
    /// another server and never reused by a later start. Redirects are
    /// followed within the scheme, and from http up to https on the same host, whose server then
    /// gets the credentials; never back down to http. A transfer still
    /// running is dropped without a signal. A URL other than http or https fails (after start has
    /// returned) with Failure::UnsupportedScheme.
    void start(const QUrl& url);
    /// True from start until the transfer has ended or been dropped.
    bool isRunning() const;
    State state() const;
    /// The Content-Type header of the response whose body received() hands on, from its first
    /// piece until the next start(); empty when it had none.
    QByteArray contentType() const { return m_contentType; }
    /// Stops the running transfer at once; no signal follows, and the state is Idle.
    void cancel();

    /// The proxy for the following transfers; QNetworkProxy::DefaultProxy follows the system.
    void setProxy(const QNetworkProxy& proxy);
    /// Inactivity time-out of a transfer in milliseconds (60 s unless changed).
    void setTimeout(int milliseconds);
    /// The longest a whole transfer may take, redirects included, in milliseconds (2 minutes
    /// unless changed); a server that keeps sending slowly ends with Failure::TransferTooLong.
    void setTransferLimit(int milliseconds);
    /// Certificate authorities trusted for https instead of the system's, for the following
    /// transfers; empty: the system's.
    void setCaCertificates(const QList<QSslCertificate>& certificates);
    /// Lowers (or raises) the body limit of the following transfers; MaxBodyBytes unless changed.
    void setMaxBodyBytes(qint64 bytes);
    /// While paused, no piece is handed on and the transfer ends no earlier than after the pause:
    /// the server is held back once the network buffers are full. For a reader that falls behind.
    void setPaused(bool paused);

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

private:
    void startTransfer();
    void sendRequest(const QUrl& url);
    void onMetaDataChanged();
    void onReadyRead();
    QUrl redirectTarget(int status) const;
    void followRedirect(const QUrl& target);
    void onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void onFinished();
    bool takeAvailableData();
    bool isBodyHandedOn() const;
    void fail(Failure failure);
    void fail(int code, const QString& info);
    void succeed();
    void releaseReply();
    void dropTransfer();

    QNetworkProxy m_proxy;
    int m_timeout;
    QList<QSslCertificate> m_caCertificates;
    QTimer* m_transferClock;
    qint64 m_maxBodyBytes = MaxBodyBytes;

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    State m_state = State::Idle;
    QUrl m_authAnsweredFor;
    bool m_legacyCredentialsTried = false;
    int m_redirects = 0;
    quint64 m_transfer = 0;
    /// Bytes of the current response's body read so far.
    qint64 m_bodyBytes = 0;
    bool m_paused = false;
    /// The reply has ended while paused: its end is handled once the pause ends.
    bool m_endDeferred = false;
    QByteArray m_contentType;
    /// The piece received() hands on, read into the same memory each time.
    QByteArray m_piece;
};
