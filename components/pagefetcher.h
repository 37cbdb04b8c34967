#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QAuthenticator;
class QNetworkAccessManager;
class QNetworkReply;

/// The program's one HTTP client: an asynchronous GET driven from the user-interface thread.
/// Progress arrives as StateChanged(11) for a failure or StateChanged(12) once the whole response
/// body has arrived; the body is then read piece by piece with GetChunk.
class PageFetcher : public QObject
{
    Q_OBJECT
public:
    enum State { icNone = 0, icError = 11, icResponseCompleted = 12 };
    enum DataType { icString = 0, icByteArray = 1 };

    /// The largest response body accepted; a larger one ends the transfer as a failure.
    static constexpr qint64 MaxBodyBytes = 256LL * 1024 * 1024;

    /// ResponseCode of a failure that has no HTTP status. The numbers are those of
    /// QNetworkReply::NetworkError where one fits (any other such value may also appear, described
    /// as "Übertragungsfehler"); ResponseTooLarge is the client's own.
    enum FailureCode {
        ConnectionRefused = 1,      ///< "Verbindung abgelehnt"
        ConnectionClosed = 2,       ///< "Verbindung unterbrochen"
        HostNotFound = 3,           ///< "Server nicht gefunden"
        TimedOut = 4,               ///< "Zeitüberschreitung" (also the inactivity time-out)
        SecureConnectionFailed = 6, ///< "Sichere Verbindung fehlgeschlagen"
        NetworkUnavailable = 7,     ///< "Netzwerk nicht erreichbar"
        TooManyRedirects = 10,      ///< "Zu viele Weiterleitungen"
        RedirectRefused = 11,       ///< "Weiterleitung abgelehnt" (to another scheme)
        ProxyRefused = 101,         ///< "Proxy lehnt die Verbindung ab"
        ProxyClosed = 102,          ///< "Verbindung zum Proxy unterbrochen"
        ProxyNotFound = 103,        ///< "Proxy nicht gefunden"
        ProxyTimedOut = 104,        ///< "Zeitüberschreitung beim Proxy"
        UnsupportedScheme = 301,    ///< "Protokoll nicht unterstützt" (only http and https are fetched)
        ProtocolFailure = 399,      ///< "Fehlerhafte Antwort des Servers"
        ResponseTooLarge = 1000,    ///< "Antwort zu groß" (body above the limit)
    };

    /// A failure of GetChunk: number 0 means no error.
    struct ChunkError
    {
        int number = 0;
        QString description;
    };

    explicit PageFetcher(QObject* parent = nullptr);
    ~PageFetcher() override;

    /// Starts a GET of url and returns at once. The credentials in the URL's user info answer an
    /// HTTP Basic challenge of that URL's server, encoded as UTF-8; they are never sent before the
    /// challenge, never to another server and never reused by a later Execute. A transfer still
    /// running is dropped without a state event.
    void Execute(const QUrl& url);
    /// True from Execute until the transfer has ended or been cancelled.
    bool StillExecuting() const;
    /// Stops the running transfer; StillExecuting turns false.
    void Cancel();
    /// After state 11: the failure's number: the HTTP status for an error status, else a
    /// FailureCode.
    int ResponseCode() const;
    /// After state 11: the failure's description: the server's reason phrase for an error status,
    /// else a short German text. Never contains the credentials.
    QString ResponseInfo() const;
    /// After state 12: the next piece of the body, at most size characters, one character per
    /// byte (Windows-1252 for icString, Latin-1 for icByteArray); empty once the body is exhausted,
    /// after a failure or a Cancel. Never fails: error is cleared.
    QString GetChunk(int size, DataType type = icString, ChunkError* error = nullptr);

    /// The proxy for the following transfers; QNetworkProxy::DefaultProxy follows the system.
    void setProxy(const QNetworkProxy& proxy);
    /// Inactivity time-out of a transfer in milliseconds (60 s unless changed).
    void setTimeout(int milliseconds);
    /// Lowers (or raises) the body limit of the following transfers; MaxBodyBytes unless changed.
    void setMaxBodyBytes(qint64 bytes);

signals:
    void StateChanged(int state);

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
    void fail(int code, const QString& info);
    void succeed();
    void releaseReply();
    void dropTransfer();

    QNetworkProxy m_proxy;
    int m_timeout;
    qint64 m_maxBodyBytes = MaxBodyBytes;

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    bool m_executing = false;
    QUrl m_authAnsweredFor;
    int m_redirects = 0;
    quint64 m_transfer = 0;

    int m_responseCode = 0;
    QString m_responseInfo;
    QByteArray m_body;
    qsizetype m_readPos = 0;
    bool m_bodyComplete = false;
};
