// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

/// A real nginx (/usr/sbin/nginx) for end-to-end tests. It listens on a free port of 127.0.0.1
/// and serves a document root behind HTTP Basic auth with one user; its configuration, logs,
/// pid file and temporary files live in a temporary folder. It runs as the current user in the
/// foreground as a child process and is stopped by the destructor.
///
///     NginxServer nginx("anna", "geheim");
///     QVERIFY(nginx.putFile("logs/traffic.html", page));
///     QVERIFY2(nginx.start(), qPrintable(nginx.errorString()));
///     fetcher.start(nginx.url()); // add the credentials to the URL
class NginxServer
{
public:
    /// The server's document root is documentRoot, or an empty folder of its own when that is
    /// empty. The password is stored as UTF-8 and compared byte by byte; neither it nor the user
    /// may contain ':' (start() fails).
    NginxServer(const QString& user, const QString& password, const QString& documentRoot = QString());
    ~NginxServer();

    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    QString documentRoot() const;
    /// Writes content to relativePath under the document root, creating its folders.
    bool putFile(const QString& relativePath, const QByteArray& content);

    /// Before start(): the plain port answers every request with "301" to the same path on an
    /// https port of 127.0.0.1, where the document root is served with this certificate and key
    /// (PEM files) behind the same Basic auth.
    void redirectToHttps(const QString& certificateFile, const QString& keyFile);
    /// The https port after start() with redirectToHttps, else 0.
    quint16 tlsPort() const;

    /// Starts nginx and waits until its port answers. False when nginx is not installed or does
    /// not start; errorString() then says why (with nginx's error log).
    bool start();
    void stop();
    QString errorString() const;

    /// Before or after start(): from now on the user's password is this one (nginx reads its user
    /// file at every request). False when the file cannot be written or the password has ':'.
    bool setPassword(const QString& password);
    /// How the user file holds the user and the password: UTF-8 unless changed before start().
    enum class CredentialEncoding { Utf8, Windows1252 };
    void setCredentialEncoding(CredentialEncoding encoding) { m_encoding = encoding; }
    /// How many requests for path the server has logged since start().
    int requestCount(const QString& path = QStringLiteral("/logs/traffic.html")) const;

    quint16 port() const;
    /// http://127.0.0.1:<port><path>, without credentials.
    QUrl url(const QString& path = QStringLiteral("/logs/traffic.html")) const;

private:
    bool writeConfiguration();
    bool writeUsers();
    bool startOnce(bool* portTaken);
    bool waitUntilAnswering();
    QString path(const QString& name) const;
    QString errorLog() const;

    QTemporaryDir m_folder;
    QString m_user;
    QString m_password;
    CredentialEncoding m_encoding = CredentialEncoding::Utf8;
    QString m_documentRoot;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    QString m_certificateFile;
    QString m_keyFile;
    QString m_error;
};
