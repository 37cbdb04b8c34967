/*
 * Splits the proxy dialog's "name:port" answer at its first colon: blank input keeps the result's
 * default kind, no colon is refused, and a truncated port from 2 to 32767 is accepted.
 */
#include "core/proxyinput.h"

#include "util/numbers.h"

#include <cmath>

ProxyAnswer ParseProxyAnswer(const QString& answer)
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
    // "proxy:8080.7" gives port 8080; "proxy:1" stays refused.
    if (port > 1 && port < 32768) {
        result.kind = ProxyAnswer::Kind::Accepted;
        result.name = trimmed.left(colon);
        result.port = int(port);
    }
    return result;
}
