// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "net/connectionprobe.h"

#include <QFile>
#include <QList>

namespace {
constexpr unsigned RouteFlagUp = 0x1;
constexpr unsigned RouteFlagReject = 0x200;

// An unreadable or missing file gives an empty array, which the route checks read as having no
// default route, so the probe reports offline.
QByteArray readTable(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

DefaultRouteProbe::DefaultRouteProbe(QString routeTable, QString ipv6RouteTable)
    : m_routeTable(std::move(routeTable))
    , m_ipv6RouteTable(std::move(ipv6RouteTable))
{}

ConnectionApi DefaultRouteProbe::detectConnectionApi()
{
    // Only existence is checked: a table that exists but cannot be read still gives OnlineOnly,
    // and getConnectionName then reports offline.
    return QFile::exists(m_routeTable) || QFile::exists(m_ipv6RouteTable) ? ConnectionApi::OnlineOnly
                                                                          : ConnectionApi::None;
}

// The lanAllowed argument is not needed because the fixed name never starts with "LAN-". The IPv6
// table is read only when the IPv4 one has no default route.
QString DefaultRouteProbe::getConnectionName(bool)
{
    const bool online = hasDefaultRoute(readTable(m_routeTable)) || hasDefaultIpv6Route(readTable(m_ipv6RouteTable));
    return online ? QStringLiteral("Standard-Verbindung") : QString();
}

bool DefaultRouteProbe::hasDefaultIpv6Route(const QByteArray& table)
{
    // Columns: Destination PrefixLength Source SourcePrefix NextHop Metric RefCount Use Flags Iface,
    // without a heading line.
    const QByteArray anywhere(32, '0');
    for (const QByteArray& line : table.split('\n')) {
        // simplified() turns every run of whitespace into one space, so split gives one field per
        // column; short lines, such as the empty last one, are skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 10) {
            continue;
        }
        bool ok = false;
        const unsigned flags = fields[8].toUInt(&ok, 16);
        // A default route has destination :: (32 zero digits) and prefix length 00; flags are hex,
        // so 00000001 counts and 00000201 does not, as it has the reject bit.
        if (ok && fields[0] == anywhere && fields[1] == "00" && (flags & RouteFlagUp) && !(flags & RouteFlagReject)) {
            return true;
        }
    }
    return false;
}

bool DefaultRouteProbe::hasDefaultRoute(const QByteArray& table)
{
    // Columns: Iface Destination Gateway Flags ... Mask; a default route has destination and mask 0.
    const QList<QByteArray> lines = table.split('\n');
    // Starts at 1 to skip the heading line this table has.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8) {
            continue;
        }
        bool ok = false;
        const unsigned flags = fields[3].toUInt(&ok, 16);
        if (ok && fields[1] == "00000000" && fields[7] == "00000000" && (flags & RouteFlagUp)) {
            return true;
        }
    }
    return false;
}

// Example: a text "eth0", a NUL and "x" becomes "eth0"; a text without a NUL comes back whole.
QString cutAtNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}
