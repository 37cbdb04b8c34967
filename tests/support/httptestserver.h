// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QUrl>

class QSslConfiguration;
class QTcpServer;

/// A small HTTP/1.1 server on 127.0.0.1 for tests, driven by the test's event loop (wait with
/// QTRY_* or a QSignalSpy). Each path has a Route that says how to answer; other paths get 404.
/// Every request is recorded. Connections stay open between requests unless a route closes them.
///
///     HttpTestServer server;
///     server.setRoute("/logs/traffic.html", HttpTestServer::page("<html>...", "anna", "geheim"));
///     fetcher.start(server.url("/logs/traffic.html"));
class HttpTestServer : public QObject
{
    Q_OBJECT
public:
    /// How the server answers the requests for one path.
    struct Route
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        /// Further response headers, e.g. {"Location", "/other"}.
        QList<QPair<QByteArray, QByteArray>> headers;
        /// Announce the body's length; false: no Content-Length, the body ends when the
        /// connection closes.
        bool contentLength = true;
        /// >= 0: announce this length instead and close after the body; more than the body
        /// sends a cut body.
        qint64 announcedLength = -1;
        /// >= 0: the body is this many bytes of generatedBody(), made piece by piece as the
        /// connection takes them, never held whole; body is then ignored.
        qint64 generatedLength = -1;
        /// > 0: the body goes out in pieces of this many bytes ...
        int pieceSize = 0;
        /// ... with this many milliseconds between them.
        int pieceDelay = 0;
        /// Read the request and never answer.
        bool stall = false;
        /// Send the status line and the headers, then nothing more.
        bool stallAfterHead = false;
        /// Send the body with "Transfer-Encoding: chunked", each piece one chunk, and no
        /// Content-Length.
        bool chunked = false;
        /// The body is generatedBody() without end, piece after piece until the client goes away;
        /// body and generatedLength are then ignored.
        bool endless = false;
        /// Not empty: these bytes are the whole answer, no HTTP around them; the connection stays
        /// open afterwards unless closeAfterRaw is set.
        QByteArray raw;
        bool closeAfterRaw = false;
        /// With user or password set: answer 401 with "WWW-Authenticate: Basic realm=..." unless
        /// the request carries HTTP Basic credentials with exactly these bytes.
        QByteArray user;
        QByteArray password;
        QByteArray realm = "Statistik";
    };

    /// One request as received.
    struct Request
    {
        QByteArray method;
        /// As on the request line: "/path?query", or "http://host/path" through a proxy.
        QByteArray target;
        /// The target's path.
        QByteArray path;
        /// Header values by lower-case name.
        QHash<QByteArray, QByteArray> headers;
        /// The request carried "Authorization: Basic ..."; user and password are its decoded bytes.
        bool hasCredentials = false;
        QByteArray user;
        QByteArray password;
    };

    /// Starts listening on 127.0.0.1 at a free port.
    explicit HttpTestServer(QObject* parent = nullptr);
    /// The same over TLS with the given server configuration (certificate and key); url() is https.
    explicit HttpTestServer(const QSslConfiguration& tls, QObject* parent = nullptr);
    ~HttpTestServer() override;

    bool isListening() const;
    quint16 port() const;
    /// http://127.0.0.1:<port><path> (https:// over TLS)
    QUrl url(const QString& path = QStringLiteral("/")) const;

    void setRoute(const QByteArray& path, const Route& route);

    /// A 200 page, protected by HTTP Basic when user or password is given.
    static Route page(const QByteArray& body, const QByteArray& user = {}, const QByteArray& password = {});
    /// Any status with its reason phrase.
    static Route status(int status, const QByteArray& reason, const QByteArray& body = {});
    /// A redirect to location (absolute or relative), with a small body of its own.
    static Route redirect(const QByteArray& location, int status = 302);

    /// The requests received so far, oldest first.
    QList<Request> requests() const;
    /// Body bytes written so far, over all connections.
    qint64 bodyBytesSent() const;
    /// Connections that have ended so far, closed by either side.
    int closedConnections() const;

    /// size bytes of the generated body, starting at offset: a repeating printable pattern.
    static QByteArray generatedBody(qint64 offset, qint64 size);
    /// A port on 127.0.0.1 where nothing listens (a connection to it is refused).
    static quint16 closedPort();

signals:
    void requestReceived();

private:
    class Connection;
    friend class Connection;

    void onNewConnection();
    Route routeFor(const QByteArray& path) const;

    bool m_tls = false;
    QTcpServer* m_server;
    QHash<QByteArray, Route> m_routes;
    QList<Request> m_requests;
    qint64 m_bodyBytesSent = 0;
    int m_closedConnections = 0;
};
