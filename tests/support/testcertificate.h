// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

namespace TestSupport {

/// A self-signed certificate for 127.0.0.1 and localhost, made by openssl for this test run only.
/// Clients trust it by taking certificate() as their certificate authority.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;
    /// The PEM files, for a server that reads them (nginx); empty when made without a folder.
    QString certificateFile;
    QString keyFile;

    bool isNull() const { return certificate.isNull() || key.isNull(); }
    /// A server configuration presenting this certificate.
    QSslConfiguration serverConfiguration() const;

    /// Makes a new certificate and key in folder (which must exist and stay while they are used).
    static TestCertificate make(const QString& folder);
};

} // namespace TestSupport
