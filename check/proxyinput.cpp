// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/proxyinput.h"

#include "util/numbers.h"

#include <cmath>

ProxyAnswer parseProxyAnswer(const QString& answer)
{
    const QString trimmed = answer.trimmed();
    ProxyAnswer result;
    if (trimmed.isEmpty()) {
        return result;
    }
    result.kind = ProxyAnswer::Kind::Refused;
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        return result;
    }
    const double port = std::trunc(Numbers::readNumber(QStringView(trimmed).mid(colon + 1)));
    // Every TCP port above 1 may be a proxy's; without a name every check would fail with
    // "Server nicht gefunden".
    const QString name = trimmed.left(colon);
    if (port > 1 && port <= 65535 && !name.isEmpty()) {
        result.kind = ProxyAnswer::Kind::Accepted;
        result.name = name;
        result.port = int(port);
    }
    return result;
}
