// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "net/pagefetcher.h"

#include "util/cp1252.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr int DefaultTimeout = 60 * 1000;
// Far above what the slowest real statistics page needs, short enough that a server dripping a
// byte now and then cannot hold a check for ever.
constexpr int DefaultTransferLimit = 2 * 60 * 1000;
constexpr int MaxRedirects = 5;
// Lets Qt's network thread run only this far ahead of the user-interface thread, so a fast server
// cannot queue up more than the limit before the checks in onReadyRead see it, and a paused
// transfer holds no more than this. Qt reads the socket in pieces of this size: at a quarter of a
// megabyte they come from memory used before, where a megabyte took fresh pages each time.
constexpr qint64 ReadBufferBytes = 256 * 1024;
// The largest piece handed on at a time: small enough that its bytes are still in the processor's
// cache when the reader gets them, large enough that passing them on costs next to nothing.
constexpr qint64 PieceBytes = 64 * 1024;

// Follows the system's proxy configuration (the environment's http_proxy and no_proxy among it)
// for one manager, without changing the application-wide proxy setting.
class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isUpgradeOfSameHost(const QUrl& from, const QUrl& to)
{
    return from.scheme() == QLatin1String("http") && to.scheme() == QLatin1String("https") &&
           from.host().compare(to.host(), Qt::CaseInsensitive) == 0;
}

bool isSameServer(const QUrl& a, const QUrl& b)
{
    const int defaultPort = a.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(defaultPort) == b.port(defaultPort);
}

int failureCode(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        // The transfer time-out ends the reply as cancelled; our own aborts never get this far.
        return int(PageFetcher::Failure::TimedOut);
    case QNetworkReply::UnknownContentError:
        // A body that cannot be decoded by its Content-Encoding (gzip or deflate announced, other
        // bytes sent). Its own number, 299, would read as an HTTP status.
        return int(PageFetcher::Failure::ProtocolFailure);
    default:
        return int(error);
    }
}

QString failureText(int code)
{
    using Failure = PageFetcher::Failure;
    switch (code) {
    case int(Failure::ConnectionRefused):
        return QStringLiteral("Verbindung abgelehnt");
    case int(Failure::ConnectionClosed):
        return QStringLiteral("Verbindung unterbrochen");
    case int(Failure::HostNotFound):
        return QStringLiteral("Server nicht gefunden");
    case int(Failure::TimedOut):
        return QStringLiteral("Zeitüberschreitung");
    case int(Failure::SecureConnectionFailed):
        return QStringLiteral("Sichere Verbindung fehlgeschlagen");
    case int(Failure::NetworkUnavailable):
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("Netzwerk nicht erreichbar");
    case int(Failure::TooManyRedirects):
        return QStringLiteral("Zu viele Weiterleitungen");
    case int(Failure::RedirectRefused):
        return QStringLiteral("Weiterleitung abgelehnt");
    case int(Failure::ProxyRefused):
        return QStringLiteral("Proxy lehnt die Verbindung ab");
    case int(Failure::ProxyClosed):
        return QStringLiteral("Verbindung zum Proxy unterbrochen");
    case int(Failure::ProxyNotFound):
        return QStringLiteral("Proxy nicht gefunden");
    case int(Failure::ProxyTimedOut):
        return QStringLiteral("Zeitüberschreitung beim Proxy");
    case int(Failure::UnsupportedScheme):
        return QStringLiteral("Protokoll nicht unterstützt");
    case int(Failure::ProtocolFailure):
        return QStringLiteral("Fehlerhafte Antwort des Servers");
    case int(Failure::ResponseTooLarge):
        return QStringLiteral("Antwort zu groß");
    case int(Failure::TransferTooLong):
        return QStringLiteral("Übertragung dauert zu lange");
    default:
        return QStringLiteral("Übertragungsfehler");
    }
}

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

PageFetcher::PageFetcher(QObject* parent)
    : PageTransfer(parent)
    , m_timeout(DefaultTimeout)
    , m_transferClock(new QTimer(this))
{
    m_transferClock->setSingleShot(true);
    m_transferClock->setInterval(DefaultTransferLimit);
    connect(m_transferClock, &QTimer::timeout, this, [this] { fail(Failure::TransferTooLong); });
}

PageFetcher::~PageFetcher()
{
    dropTransfer();
}

void PageFetcher::start(const QUrl& url)
{
    dropTransfer();
    m_contentType.clear();
    m_paused = false;
    m_authAnsweredFor.clear();
    m_legacyCredentialsTried = false;
    m_url = url;
    m_state = State::Running;
    if (isWebScheme(url)) {
        startTransfer();
        return;
    }
    // Qt would also read local files and data: URLs; this client fetches web pages only. The
    // failure comes from the event loop like every other, never from inside start.
    const quint64 transfer = m_transfer;
    QTimer::singleShot(0, this, [this, transfer] {
        if (transfer == m_transfer) {
            fail(Failure::UnsupportedScheme);
        }
    });
}

bool PageFetcher::isRunning() const
{
    return m_state == State::Running;
}

PageFetcher::State PageFetcher::state() const
{
    return m_state;
}

void PageFetcher::cancel()
{
    dropTransfer();
    m_state = State::Idle;
}

void PageFetcher::setProxy(const QNetworkProxy& proxy)
{
    m_proxy = proxy;
}

void PageFetcher::useHttpProxy(const QString& host, quint16 port)
{
    setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, port));
}

void PageFetcher::useSystemProxy()
{
    setProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
}

void PageFetcher::setTimeout(int milliseconds)
{
    m_timeout = milliseconds;
}

void PageFetcher::setTransferLimit(int milliseconds)
{
    m_transferClock->setInterval(milliseconds);
}

void PageFetcher::setCaCertificates(const QList<QSslCertificate>& certificates)
{
    m_caCertificates = certificates;
}

void PageFetcher::setMaxBodyBytes(qint64 bytes)
{
    m_maxBodyBytes = bytes;
}

void PageFetcher::setPaused(bool paused)
{
    if (paused == m_paused) {
        return;
    }
    m_paused = paused;
    if (!paused && m_reply) {
        // Deferred like a signal of the reply: the caller may be in the middle of a handler.
        const quint64 transfer = m_transfer;
        QTimer::singleShot(0, this, [this, transfer] {
            if (transfer != m_transfer || m_paused || !m_reply) {
                return;
            }
            if (std::exchange(m_endDeferred, false)) {
                onFinished();
            } else {
                takeAvailableData();
            }
        });
    }
}

void PageFetcher::startTransfer()
{
    // A manager of its own per transfer: Qt caches answered credentials and authenticated
    // connections per manager, and a cached answer must never prove a later request's password.
    m_manager = new QNetworkAccessManager(this);
    if (m_proxy.type() == QNetworkProxy::DefaultProxy) {
        m_manager->setProxyFactory(new SystemProxyFactory);
    } else {
        m_manager->setProxy(m_proxy);
    }
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this, &PageFetcher::onAuthenticationRequired);
    m_redirects = 0;
    m_transferClock->start();
    sendRequest(m_url);
}

void PageFetcher::sendRequest(const QUrl& url)
{
    // The credentials stay out of the request: they answer the server's challenge in
    // onAuthenticationRequired, so Qt neither sends them elsewhere nor shows them in its messages.
    QUrl target = url;
    target.setUserInfo(QString());
    QNetworkRequest request(target);
    // Redirects are followed here, not by Qt: Qt 6.4 sends requests twice while following them
    // and ends the second or third redirect of a chain without a response.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_timeout);
    if (!m_caCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(m_caCertificates);
        request.setSslConfiguration(tls);
    }

    m_reply = m_manager->get(request);
    m_reply->setReadBufferSize(ReadBufferBytes);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &PageFetcher::onMetaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &PageFetcher::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &PageFetcher::onFinished);
}

void PageFetcher::onMetaDataChanged()
{
    if (isBodyHandedOn()) {
        m_contentType = m_reply->rawHeader("Content-Type");
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxBodyBytes) {
        fail(Failure::ResponseTooLarge);
    }
}

// The body of the response that ends the transfer: a 2xx status, neither a redirect nor an error.
bool PageFetcher::isBodyHandedOn() const
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
}

void PageFetcher::onReadyRead()
{
    takeAvailableData();
}

void PageFetcher::followRedirect(const QUrl& target)
{
    if (isUpgradeOfSameHost(m_url, target)) {
        // From here on the https server is the one the credentials belong to; the plain http
        // server never gets them, and a later redirect back down to http is refused.
        QUrl upgraded = target;
        upgraded.setUserName(m_url.userName(QUrl::FullyDecoded), QUrl::DecodedMode);
        upgraded.setPassword(m_url.password(QUrl::FullyDecoded), QUrl::DecodedMode);
        m_url = upgraded;
    } else if (target.scheme() != m_url.scheme()) {
        fail(Failure::RedirectRefused);
        return;
    }
    if (++m_redirects > MaxRedirects) {
        fail(Failure::TooManyRedirects);
        return;
    }
    releaseReply();
    m_bodyBytes = 0;
    sendRequest(target);
}

void PageFetcher::onAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator)
{
    if (reply != m_reply || !isSameServer(reply->url(), m_url)) {
        return;
    }
    const QString user = m_url.userName(QUrl::FullyDecoded);
    const QString password = m_url.password(QUrl::FullyDecoded);
    if (user.isEmpty() && password.isEmpty()) {
        return;
    }
    std::optional<QByteArray> answerUser;
    std::optional<QByteArray> answerPassword;
    if (reply->url() != m_authAnsweredFor) {
        // QAuthenticator sends Basic credentials as Latin-1; characters that are the UTF-8 bytes
        // put UTF-8 on the wire, as today's browsers send it, and no character is lost.
        answerUser = user.toUtf8();
        answerPassword = password.toUtf8();
    } else if (!m_legacyCredentialsTried && !isAscii(user + password)) {
        // A second challenge for the same address means the credentials were refused. Hosts whose
        // user file was written in Windows-1252 expect one byte a character: they get that once a
        // check, as every failed login may count towards a lockout.
        answerUser = Cp1252::encode(user);
        answerPassword = Cp1252::encode(password);
        m_legacyCredentialsTried = true;
    }
    // Left empty, the authenticator ends the reply with the server's 401.
    if (!answerUser || !answerPassword) {
        return;
    }
    m_authAnsweredFor = reply->url();
    authenticator->setUser(QString::fromLatin1(*answerUser));
    authenticator->setPassword(QString::fromLatin1(*answerPassword));
}

void PageFetcher::onFinished()
{
    if (m_paused) {
        m_endDeferred = true;
        return;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QUrl redirect = redirectTarget(status.toInt());
    if (redirect.isValid()) {
        followRedirect(redirect);
    } else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        fail(status.toInt(), reason.isEmpty() ? QStringLiteral("HTTP-Fehler") : reason);
    } else if (m_reply->error() != QNetworkReply::NoError) {
        const int code = failureCode(m_reply->error());
        fail(code, failureText(code));
    } else {
        const quint64 transfer = m_transfer;
        if (takeAvailableData()) {
            succeed();
        } else if (transfer == m_transfer && m_paused) {
            // The last pieces' reader asked for a pause: the end waits for it as well.
            m_endDeferred = true;
        }
    }
}

QUrl PageFetcher::redirectTarget(int status) const
{
    static constexpr std::array redirects = {301, 302, 303, 307, 308};
    const QByteArray location = m_reply->rawHeader("Location");
    if (std::find(redirects.begin(), redirects.end(), status) == redirects.end() || location.isEmpty()) {
        return QUrl();
    }
    return m_reply->url().resolved(QUrl::fromEncoded(location.trimmed()));
}

// Hands on what has arrived, in pieces as Qt holds them. While paused it is left where it is,
// which holds the server back once the reply's buffer is full.
bool PageFetcher::takeAvailableData()
{
    while (!m_paused && m_reply) {
        const qint64 available = m_reply->bytesAvailable();
        if (m_bodyBytes + available > m_maxBodyBytes) {
            fail(Failure::ResponseTooLarge);
            return false;
        }
        if (available <= 0) {
            return true;
        }
        // Read into the same buffer each time, unless a receiver has kept the last piece.
        const qint64 size = std::min(available, PieceBytes);
        if (!m_piece.isDetached()) {
            m_piece = QByteArray();
        }
        m_piece.resize(size);
        const qint64 read = m_reply->read(m_piece.data(), size);
        if (read <= 0) {
            return true;
        }
        m_piece.resize(read);
        m_bodyBytes += read;
        if (isBodyHandedOn()) {
            // The handler may cancel, start anew or pause: each ends this loop.
            const quint64 transfer = m_transfer;
            emit received(m_piece);
            if (transfer != m_transfer) {
                return false;
            }
        }
    }
    return m_reply && !m_paused;
}

void PageFetcher::fail(Failure failure)
{
    fail(int(failure), failureText(int(failure)));
}

// Here and in succeed the state is settled before the signal and nothing follows the emit: the
// signal's handler may start the next transfer at once.
void PageFetcher::fail(int code, const QString& info)
{
    dropTransfer();
    m_state = State::Failed;
    emit failed(code, info);
}

void PageFetcher::succeed()
{
    dropTransfer();
    m_state = State::Finished;
    emit finished();
}

void PageFetcher::releaseReply()
{
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// Ends whatever runs without a signal.
void PageFetcher::dropTransfer()
{
    ++m_transfer;
    m_transferClock->stop();
    m_bodyBytes = 0;
    m_endDeferred = false;
    releaseReply();
    // Deferred: this may run inside a signal of the manager's own reply.
    if (m_manager) {
        m_manager->disconnect(this);
        m_manager->deleteLater();
        m_manager = nullptr;
    }
}
