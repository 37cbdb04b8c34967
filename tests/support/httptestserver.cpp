// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "httptestserver.h"

#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cctype>
#include <limits>

namespace {

// Default piece size when a route sets no pieceSize. Each sendNextPiece call writes at most this
// many body bytes, so a 150 KiB body goes out as 64, 64 and 22 KiB.
constexpr qint64 StreamPiece = 64 * 1024;
// Keeps the socket's own buffer small while streaming, so a huge body is made as it is taken.
constexpr qint64 StreamBacklog = 256 * 1024;

// Cuts a request target down to its path. An absolute URL, as a proxy receives it, goes through
// QUrl and keeps its percent-encoding; anything else is cut at the first '?'. For example,
// "/a/b?x=1" gives "/a/b".
QByteArray pathOf(const QByteArray& target)
{
    if (target.startsWith("http://") || target.startsWith("https://")) {
        return QUrl::fromEncoded(target).path(QUrl::FullyEncoded).toUtf8();
    }
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

// Splits the head, which is everything before the blank line, at '\n', and trimmed() drops each
// trailing '\r'. A missing word on the request line yields an empty array through value(). Header
// lines without a name before the colon are skipped, and a repeated name keeps its last value
// because insert replaces.
HttpTestServer::Request parseRequest(const QByteArray& head)
{
    HttpTestServer::Request request;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> words = lines.value(0).trimmed().split(' ');
    request.method = words.value(0);
    request.target = words.value(1);
    request.path = pathOf(request.target);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
    }
    const QByteArray authorization = request.headers.value("authorization");
    // Only the Basic scheme is decoded, and only the first ':' splits it, so "a:b:c" gives user
    // "a" and password "b:c". Text with no ':' becomes the whole user with an empty password.
    if (authorization.startsWith("Basic ")) {
        const QByteArray decoded = QByteArray::fromBase64(authorization.mid(6).trimmed());
        const qsizetype colon = decoded.indexOf(':');
        request.hasCredentials = true;
        request.user = colon < 0 ? decoded : decoded.left(colon);
        request.password = colon < 0 ? QByteArray() : decoded.mid(colon + 1);
    }
    return request;
}

// A route with neither user nor password is open to all. Otherwise a request without Basic
// credentials always fails, even against a route whose password is empty.
bool isAuthorized(const HttpTestServer::Route& route, const HttpTestServer::Request& request)
{
    if (route.user.isEmpty() && route.password.isEmpty()) {
        return true;
    }
    return request.hasCredentials && request.user == route.user && request.password == route.password;
}

} // namespace

// One client connection: reads requests one after another and answers each by its route.
class HttpTestServer::Connection : public QObject
{
public:
    // The connection is a child of the server and takes the socket as its own child. The socket
    // therefore goes away with the connection's deleteLater, and every connection goes away with
    // the server.
    Connection(QTcpSocket* socket, HttpTestServer* server)
        : QObject(server)
        , m_socket(socket)
        , m_server(server)
    {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &Connection::processInput);
        connect(socket, &QTcpSocket::bytesWritten, this, &Connection::onBytesWritten);
        connect(socket, &QTcpSocket::disconnected, this, &Connection::onDisconnected);
    }

private:
    // Only heads are parsed: bytes after a head's blank line count as the start of the next
    // request. While m_busy is set, input stays buffered, so pipelined requests are answered
    // strictly in order once finishResponse clears it.
    void processInput()
    {
        m_input += m_socket->readAll();
        while (!m_busy && !m_input.isEmpty()) {
            // Every HTTP method begins with an upper-case letter. On this path m_busy is left set,
            // so nothing more from this socket is handled.
            if (!std::isupper(static_cast<uchar>(m_input.front()))) {
                // Not HTTP (a TLS handshake, for example): refuse in plain text, as a web server does.
                m_busy = true;
                m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                m_socket->disconnectFromHost();
                return;
            }
            const qsizetype end = m_input.indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            const Request request = parseRequest(m_input.left(end));
            m_input.remove(0, end + 4);
            // The request is recorded before answer() runs and the signal comes after it, so a
            // test woken by requestReceived already finds the request in requests().
            m_server->m_requests.append(request);
            answer(request);
            emit m_server->requestReceived();
        }
    }

    // Stall and raw routes answer before the credential check. After either of them m_busy stays
    // set, so no later request on this connection is answered.
    void answer(const Request& request)
    {
        m_busy = true;
        m_route = m_server->routeFor(request.path);
        m_closeAfter = request.headers.value("connection").toLower() == "close";
        if (m_route.stall) {
            return;
        }
        if (!m_route.raw.isEmpty()) {
            m_socket->write(m_route.raw);
            if (m_route.closeAfterRaw) {
                m_socket->disconnectFromHost();
            }
            return;
        }
        if (!isAuthorized(m_route, request)) {
            m_route = unauthorized(m_route.realm);
        }
        startResponse();
    }

    // Replaces the route wholesale, so a failed check sends a plain 401 with the route's realm and
    // none of its body, headers or streaming options.
    static Route unauthorized(const QByteArray& realm)
    {
        Route route = status(401, "Unauthorized", "401 Authorization Required");
        route.headers.append({"WWW-Authenticate", "Basic realm=\"" + realm + '"'});
        return route;
    }

    // An endless body gets qint64's maximum as its size so m_sent never reaches it, and
    // generatedLength takes precedence over body. Framing is chosen in this order: chunked, then
    // announcedLength, then the real length. For example, a 10-byte body with announcedLength 20
    // sends "Content-Length: 20", then the 10 bytes, then closes.
    void startResponse()
    {
        if (m_route.endless) {
            m_bodySize = std::numeric_limits<qint64>::max();
        } else {
            m_bodySize = m_route.generatedLength >= 0 ? m_route.generatedLength : m_route.body.size();
        }
        m_sent = 0;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_route.status) + ' ' + m_route.reason + "\r\n";
        for (const auto& [name, value] : std::as_const(m_route.headers)) {
            head += name + ": " + value + "\r\n";
        }
        if (m_route.chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        } else if (m_route.announcedLength >= 0) {
            head += "Content-Length: " + QByteArray::number(m_route.announcedLength) + "\r\n";
        } else if (m_route.contentLength && !m_route.endless) {
            head += "Content-Length: " + QByteArray::number(m_bodySize) + "\r\n";
        }
        // Closes whenever the client cannot find the body's end otherwise: after an announced
        // length, or when the body is neither chunked nor carries a real Content-Length.
        m_closeAfter = m_closeAfter || m_route.announcedLength >= 0 ||
                       (!m_route.chunked && (!m_route.contentLength || m_route.endless));
        if (m_closeAfter) {
            head += "Connection: close\r\n";
        }
        m_socket->write(head + "\r\n");
        // m_streaming stays false here, so sendNextPiece and onBytesWritten do nothing and the
        // connection stays busy.
        if (m_route.stallAfterHead) {
            return;
        }
        m_streaming = true;
        sendNextPiece();
    }

    // An empty body reaches m_bodySize at once, so it sends only the chunked terminator, if any,
    // and finishes.
    void sendNextPiece()
    {
        if (!m_streaming) {
            return;
        }
        if (m_sent == m_bodySize) {
            if (m_route.chunked) {
                m_socket->write("0\r\n\r\n");
            }
            finishResponse();
            return;
        }
        // A 100000-byte body with no pieceSize goes out as 65536 bytes, then 34464.
        const qint64 size = qMin(m_route.pieceSize > 0 ? m_route.pieceSize : StreamPiece, m_bodySize - m_sent);
        const bool generated = m_route.endless || m_route.generatedLength >= 0;
        // A generated piece starts at offset m_sent, so consecutive pieces join into one
        // continuous pattern.
        const QByteArray piece = generated ? generatedBody(m_sent, size) : m_route.body.mid(m_sent, size);
        if (m_route.chunked) {
            // The chunk size line is hexadecimal, e.g. 65536 becomes "10000".
            m_socket->write(QByteArray::number(size, 16) + "\r\n" + piece + "\r\n");
        } else {
            m_socket->write(piece);
        }
        m_sent += size;
        m_server->m_bodyBytesSent += size;
        // With a delay, only the timer sets the pace. Without one, the zero timer returns to the
        // event loop between pieces, so reads and disconnects are still handled during a long
        // body.
        if (m_route.pieceDelay > 0) {
            QTimer::singleShot(m_route.pieceDelay, this, &Connection::sendNextPiece);
        } else if (m_socket->bytesToWrite() < StreamBacklog) {
            QTimer::singleShot(0, this, &Connection::sendNextPiece);
        }
        // otherwise onBytesWritten goes on once the socket has room
    }

    // Ignored for delayed routes, so the timer stays the only driver and pieces are not sent
    // faster than pieceDelay.
    void onBytesWritten()
    {
        if (m_streaming && m_route.pieceDelay <= 0 && m_socket->bytesToWrite() < StreamBacklog) {
            sendNextPiece();
        }
    }

    // Closing lets the disconnected signal delete the connection. Otherwise the buffered requests
    // are taken up again from the event loop rather than recursively from inside sendNextPiece.
    void finishResponse()
    {
        m_streaming = false;
        if (m_closeAfter) {
            m_socket->disconnectFromHost();
            return;
        }
        m_busy = false;
        QTimer::singleShot(0, this, &Connection::processInput);
    }

    // Clears m_streaming so that a pending piece timer finds nothing to send. deleteLater lets the
    // current signal finish before the object goes away.
    void onDisconnected()
    {
        m_streaming = false;
        ++m_server->m_closedConnections;
        deleteLater();
    }

    QTcpSocket* m_socket;
    HttpTestServer* m_server;
    QByteArray m_input;
    // A copy, so setRoute during a response does not change the response in progress.
    Route m_route;
    bool m_busy = false;
    bool m_streaming = false;
    bool m_closeAfter = false;
    qint64 m_bodySize = 0;
    qint64 m_sent = 0;
};

HttpTestServer::HttpTestServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpTestServer::onNewConnection);
    // Port 0 lets the system pick a free port. A failure to listen shows only through
    // isListening().
    m_server->listen(QHostAddress::LocalHost, 0);
}

HttpTestServer::HttpTestServer(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent)
    , m_tls(true)
{
    auto* server = new QSslServer(this);
    server->setSslConfiguration(tls);
    // A client that never finishes its TLS handshake is dropped after 5000 ms instead of holding a
    // pending connection.
    server->setHandshakeTimeout(5000);
    m_server = server;
    // A connection is handed over once its handshake is done (newConnection comes before that);
    // it reads requests as usual.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpTestServer::onNewConnection);
    m_server->listen(QHostAddress::LocalHost, 0);
}

HttpTestServer::~HttpTestServer() = default;

bool HttpTestServer::isListening() const
{
    return m_server->isListening();
}

quint16 HttpTestServer::port() const
{
    return m_server->serverPort();
}

QUrl HttpTestServer::url(const QString& path) const
{
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(path);
    return url;
}

// Matching is exact against the parsed path, without prefixes, so "/a" and "/a?x=1" share one
// route; a second call replaces the route.
void HttpTestServer::setRoute(const QByteArray& path, const Route& route)
{
    m_routes.insert(path, route);
}

HttpTestServer::Route HttpTestServer::page(const QByteArray& body, const QByteArray& user, const QByteArray& password)
{
    Route route;
    route.body = body;
    route.user = user;
    route.password = password;
    return route;
}

HttpTestServer::Route HttpTestServer::status(int status, const QByteArray& reason, const QByteArray& body)
{
    Route route;
    route.status = status;
    route.reason = reason;
    route.body = body;
    return route;
}

HttpTestServer::Route HttpTestServer::redirect(const QByteArray& location, int status)
{
    // Only 301 gets "Moved Permanently"; any other status, such as 307, is labelled "Found".
    Route route = HttpTestServer::status(status, status == 301 ? "Moved Permanently" : "Found", "Moved");
    route.headers.append({"Location", location});
    return route;
}

QList<HttpTestServer::Request> HttpTestServer::requests() const
{
    return m_requests;
}

qint64 HttpTestServer::bodyBytesSent() const
{
    return m_bodyBytesSent;
}

int HttpTestServer::closedConnections() const
{
    return m_closedConnections;
}

// The byte at absolute position p is 'a' + p % 26, so piece boundaries do not matter: offset 27
// and size 3 give "bcd".
QByteArray HttpTestServer::generatedBody(qint64 offset, qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (offset + i) % 26);
    }
    return bytes;
}

// The system picks a free port and the probe closes it at once, so nothing listens there until
// another socket takes it.
quint16 HttpTestServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void HttpTestServer::onNewConnection()
{
    // One newConnection signal can stand for several sockets, so all pending ones are taken.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        new Connection(socket, this);
    }
}

HttpTestServer::Route HttpTestServer::routeFor(const QByteArray& path) const
{
    // Unknown paths get a fresh 404 route built on each call.
    return m_routes.value(path, status(404, "Not Found", "404 Not Found"));
}
