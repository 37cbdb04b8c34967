// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "net/pagetransfer.h"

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

/// The program's one HTTP client: an asynchronous GET over Qt's network stack, driven from the
/// thread it lives in. The body is handed on in pieces as it arrives (received), so that it never
/// has to be held whole.
class PageFetcher : public PageTransfer
{
    Q_OBJECT
public:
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
    void start(const QUrl& url) override;
    bool isRunning() const override;
    State state() const override;
    QByteArray contentType() const override { return m_contentType; }
    void cancel() override;

    /// The proxy for the following transfers; QNetworkProxy::DefaultProxy follows the system.
    void setProxy(const QNetworkProxy& proxy);
    void useHttpProxy(const QString& host, quint16 port) override;
    void useSystemProxy() override;
    void setTimeout(int milliseconds) override;
    void setTransferLimit(int milliseconds) override;
    /// Certificate authorities trusted for https instead of the system's, for the following
    /// transfers; empty: the system's.
    void setCaCertificates(const QList<QSslCertificate>& certificates);
    void setMaxBodyBytes(qint64 bytes) override;
    void setPaused(bool paused) override;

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
