// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testcertificate.h"

#include <QFile>
#include <QProcess>

namespace TestSupport {

QSslConfiguration TestCertificate::serverConfiguration() const
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    // A server with VerifyNone asks its clients for no certificate.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

TestCertificate TestCertificate::make(const QString& folder)
{
    TestCertificate made;
    // The file names are fixed, so a second make() in the same folder writes over the files of the
    // first.
    made.certificateFile = folder + QStringLiteral("/server.crt");
    made.keyFile = folder + QStringLiteral("/server.key");
    QProcess openssl;
    // The new key is P-256 and unencrypted (-nodes), so QSslKey reads it without a passphrase. It
    // is valid for two days. The subjectAltName covers both the address and localhost, so a client
    // passes its name check under either name.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"), made.keyFile,
                   QStringLiteral("-out"), made.certificateFile});
    // On a timeout after 30 s or a nonzero exit, the default-constructed result has isNull() true
    // and empty file paths.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        return TestCertificate();
    }
    QFile certificate(made.certificateFile);
    QFile key(made.keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        return TestCertificate();
    }
    made.certificate = QSslCertificate(&certificate, QSsl::Pem);
    // QSsl::Ec must match the "ec" key type given to openssl; a mismatch leaves the key null.
    made.key = QSslKey(&key, QSsl::Ec, QSsl::Pem);
    return made;
}

} // namespace TestSupport
