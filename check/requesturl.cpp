// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/requesturl.h"

namespace {

const QString StatisticsPath = QStringLiteral("/logs/traffic.html");

// Splits "host", "host:port", "[v6]" or "[v6]:port". Returns false for anything else, including
// an authority that carries user info or a path of its own.
bool splitAuthority(QStringView authority, QString& host, int& port)
{
    port = -1;
    QStringView portText;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0) {
            return false;
        }
        host = authority.mid(1, close - 1).toString();
        const QStringView rest = authority.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':')) {
            return false;
        }
        portText = rest.mid(1);
    } else {
        const qsizetype colon = authority.indexOf(u':');
        host = authority.left(colon < 0 ? authority.size() : colon).toString();
        portText = colon < 0 ? QStringView() : authority.mid(colon + 1);
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            return false;
        }
    }
    return !host.isEmpty();
}

} // namespace

QUrl buildRequestUrl(const QString& domain, const QString& login, const QString& password)
{
    QString scheme = QStringLiteral("http");
    // Blanks around a pasted address are no part of it; the field keeps what was typed.
    QStringView authority = QStringView(domain).trimmed();
    if (authority.startsWith(u"https://", Qt::CaseInsensitive)) {
        scheme = QStringLiteral("https");
        authority = authority.mid(8);
    } else if (authority.startsWith(u"http://", Qt::CaseInsensitive)) {
        authority = authority.mid(7);
    }
    // A single trailing slash is what people paste with an address; anything after it is not ours.
    if (authority.endsWith(u'/')) {
        authority.chop(1);
    }
    QString host;
    int port = -1;
    if (authority.contains(u'@') || authority.contains(u'/') || authority.contains(u'\\') ||
        !splitAuthority(authority, host, port)) {
        return {};
    }

    QUrl url;
    url.setScheme(scheme);
    url.setHost(host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return {};
    }
    url.setPort(port);
    url.setUserName(login, QUrl::DecodedMode);
    url.setPassword(password, QUrl::DecodedMode);
    url.setPath(StatisticsPath);
    return url;
}
