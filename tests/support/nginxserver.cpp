// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "nginxserver.h"

#include "util/cp1252.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <unistd.h>

namespace {

const QString Program = QStringLiteral("/usr/sbin/nginx");
// start() tries again only when nginx reports its port as already in use, at most this many times,
// with fresh ports each time.
constexpr int StartAttempts = 3;
constexpr int StartTimeout = 15000;

// The probe closes on return, so the port is free but not reserved. If something else takes it
// first, startOnce reports the clash and start() retries.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool writeFile(const QString& fileName, const QByteArray& content)
{
    QFile file(fileName);
    // True only if the file opened and every byte was written; Truncate replaces any earlier
    // content.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

// m_folder is declared before m_documentRoot, so it already exists when the default document root
// is built from it. MergedChannels lets readAll() collect stdout and stderr together for error
// messages.
NginxServer::NginxServer(const QString& user, const QString& password, const QString& documentRoot)
    : m_user(user)
    , m_password(password)
    , m_documentRoot(documentRoot.isEmpty() ? m_folder.filePath(QStringLiteral("htdocs")) : documentRoot)
{
    QDir().mkpath(m_documentRoot);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

NginxServer::~NginxServer()
{
    stop();
}

QString NginxServer::documentRoot() const
{
    return m_documentRoot;
}

bool NginxServer::putFile(const QString& relativePath, const QByteArray& content)
{
    const QString fileName = QDir(m_documentRoot).filePath(relativePath);
    return QDir().mkpath(QFileInfo(fileName).path()) && writeFile(fileName, content);
}

// Cheap checks come before any port is chosen. Any failure other than a taken port ends the loop
// at once.
bool NginxServer::start()
{
    if (!QFileInfo(Program).isExecutable()) {
        m_error = Program + QStringLiteral(" is missing: install the Debian package nginx");
        return false;
    }
    if (!m_folder.isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_folder.errorString();
        return false;
    }
    // nginx's user file ends the user and the password at a ':' (a comment may follow).
    if (m_user.contains(u':') || m_password.contains(u':') || m_user.contains(u'\n') || m_password.contains(u'\n')) {
        m_error = QStringLiteral("a user or password with ':' or a line break cannot go into nginx's user file");
        return false;
    }
    for (int attempt = 0; attempt < StartAttempts; ++attempt) {
        bool portTaken = false;
        if (startOnce(&portTaken)) {
            return true;
        }
        if (!portTaken) {
            return false;
        }
    }
    return false;
}

void NginxServer::stop()
{
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.terminate();
    // terminate() asks nginx to stop. kill() follows only if nginx is still running after 5000 ms.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString NginxServer::errorString() const
{
    return m_error;
}

// Only stores the files. The TLS port is chosen in startOnce, so the redirect takes effect at the
// next start().
void NginxServer::redirectToHttps(const QString& certificateFile, const QString& keyFile)
{
    m_certificateFile = certificateFile;
    m_keyFile = keyFile;
}

quint16 NginxServer::tlsPort() const
{
    return m_tlsPort;
}

quint16 NginxServer::port() const
{
    return m_port;
}

QUrl NginxServer::url(const QString& path) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(path);
    return url;
}

// daemon off and master_process off keep nginx a single foreground process, so QProcess sees it
// and can stop it. Each temp path points into the temporary folder.
bool NginxServer::writeConfiguration()
{
    const auto quoted = [](const QString& text) { return '"' + text.toUtf8() + '"'; };
    QByteArray conf = "daemon off;\nmaster_process off;\n";
    if (geteuid() == 0) {
        conf += "user root;\n";
    }
    conf += "pid " + quoted(path("nginx.pid")) + ";\n";
    conf += "error_log " + quoted(errorLog()) + " info;\n";
    conf += "events { worker_connections 64; }\n";
    conf += "http {\n";
    conf += "    access_log " + quoted(path("access.log")) + ";\n";
    for (const char* kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
        conf += QByteArray("    ") + kind + "_temp_path " + quoted(path(QStringLiteral("temp/") + kind)) + ";\n";
    }
    conf += "    default_type text/html;\n";
    const QByteArray site = "        server_name localhost;\n        root " + quoted(m_documentRoot) +
                            ";\n        auth_basic \"Statistik\";\n        auth_basic_user_file " +
                            quoted(path("htpasswd")) + ";\n";
    conf += "    server {\n";
    conf += "        listen 127.0.0.1:" + QByteArray::number(m_port) + ";\n";
    if (m_tlsPort != 0) {
        conf += "        return 301 https://127.0.0.1:" + QByteArray::number(m_tlsPort) + "$request_uri;\n";
        conf += "    }\n    server {\n";
        conf += "        listen 127.0.0.1:" + QByteArray::number(m_tlsPort) + " ssl;\n";
        conf += "        ssl_certificate " + quoted(m_certificateFile) + ";\n";
        conf += "        ssl_certificate_key " + quoted(m_keyFile) + ";\n";
    }
    conf += site;
    conf += "    }\n}\n";
    return QDir().mkpath(path("temp")) && writeFile(path("nginx.conf"), conf) && writeUsers();
}

// The {PLAIN} scheme keeps the password unhashed, and user and password share one encoding. When
// the Windows-1252 encoding yields no value, empty bytes are written in its place.
bool NginxServer::writeUsers()
{
    const auto bytes = [this](const QString& text) {
        return m_encoding == CredentialEncoding::Utf8 ? text.toUtf8() : Cp1252::encode(text).value_or(QByteArray());
    };
    return writeFile(path("htpasswd"), bytes(m_user) + ":{PLAIN}" + bytes(m_password) + '\n');
}

// Uses the same ':' and line-break check as start(), then rewrites the user file at once so a
// running nginx picks it up.
bool NginxServer::setPassword(const QString& password)
{
    if (password.contains(u':') || password.contains(u'\n')) {
        return false;
    }
    m_password = password;
    return writeUsers();
}

// Rereads the whole log on each call, and a missing log counts as 0. The spaces around the path
// keep "/a" from matching "/a.html" or "/a?x".
int NginxServer::requestCount(const QString& requestPath) const
{
    QFile log(path(QStringLiteral("access.log")));
    if (!log.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // The combined format logs the request line in quotes: "GET /logs/traffic.html HTTP/1.1".
    const QByteArray request = ' ' + requestPath.toUtf8() + ' ';
    int count = 0;
    while (!log.atEnd()) {
        if (log.readLine().contains(request)) {
            ++count;
        }
    }
    return count;
}

bool NginxServer::startOnce(bool* portTaken)
{
    m_port = freePort();
    m_tlsPort = 0;
    // Draws again until the TLS port differs from the plain one; with no certificate it stays 0.
    while (!m_certificateFile.isEmpty() && (m_tlsPort == 0 || m_tlsPort == m_port)) {
        m_tlsPort = freePort();
    }
    if (!writeConfiguration()) {
        m_error = QStringLiteral("cannot write nginx's configuration in ") + m_folder.path();
        return false;
    }
    // Old logs are removed so the error message and requestCount cover only this run.
    QFile::remove(errorLog());
    QFile::remove(path(QStringLiteral("access.log")));
    m_process.start(Program, {QStringLiteral("-p"), m_folder.path() + u'/', QStringLiteral("-c"), path("nginx.conf"),
                              QStringLiteral("-e"), errorLog()});
    // This only confirms that the process launched; readiness is checked by connecting.
    if (!m_process.waitForStarted(StartTimeout)) {
        m_error = Program + QStringLiteral(" does not start: ") + m_process.errorString();
        return false;
    }
    if (waitUntilAnswering()) {
        return true;
    }
    // portTaken is set only when the error log contains "Address already in use", the one failure
    // that start() retries.
    stop();
    QFile logFile(errorLog());
    const QString log = logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString();
    m_error = QStringLiteral("nginx did not answer on port %1:\n%2%3")
                  .arg(m_port)
                  .arg(QString::fromLocal8Bit(m_process.readAll()), log);
    *portTaken = log.contains(QLatin1String("Address already in use"));
    return false;
}

// Tries to connect about every 250 ms. It stops early when nginx exits, for example after a failed
// bind, and QTest::qWait keeps events flowing meanwhile.
bool NginxServer::waitUntilAnswering()
{
    const QDeadlineTimer deadline(StartTimeout);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(200)) {
            return true;
        }
        QTest::qWait(50);
    }
    return false;
}

QString NginxServer::path(const QString& name) const
{
    return m_folder.filePath(name);
}

QString NginxServer::errorLog() const
{
    return path(QStringLiteral("error.log"));
}
