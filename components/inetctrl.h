#pragma once

#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

/// The program's one HTTP client: an asynchronous GET driven from the user-interface thread.
/// Progress arrives as StateChanged(11) for a failure or StateChanged(12) once the whole response
/// body has arrived; the body is then read piece by piece with GetChunk.
class InetCtrl : public QObject
{
    Q_OBJECT
public:
    enum State { icNone = 0, icError = 11, icResponseCompleted = 12 };
    enum DataType { icString = 0, icByteArray = 1 };

    /// The largest response body accepted; a larger one ends the transfer as a failure.
    static constexpr qint64 MaxBodyBytes = 256LL * 1024 * 1024;

    /// A failure of GetChunk: number 0 means no error.
    struct ChunkError
    {
        int number = 0;
        QString description;
    };

    explicit InetCtrl(QObject* parent = nullptr);
    ~InetCtrl() override;

    /// Starts a GET of url (credentials in its user info) and returns at once.
    void Execute(const QUrl& url);
    /// True from Execute until the transfer has ended or been cancelled.
    bool StillExecuting() const;
    /// Stops the running transfer; StillExecuting turns false.
    void Cancel();
    /// After state 11: the failure's number (the HTTP status for an error status).
    int ResponseCode() const;
    /// After state 11: the failure's description in German; never contains the credentials.
    QString ResponseInfo() const;
    /// After state 12: the next piece of the body, at most size characters, one character per
    /// byte (Windows-1252); empty once the body is exhausted.
    QString GetChunk(int size, DataType type = icString, ChunkError* error = nullptr);

    /// The proxy for the following transfers; QNetworkProxy::DefaultProxy follows the system.
    void setProxy(const QNetworkProxy& proxy);
    /// Inactivity time-out of a transfer in milliseconds (60 s unless changed).
    void setTimeout(int milliseconds);

signals:
    void StateChanged(int state);

private:
    // implementation details are the implementer's
};
