// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

/// How much a connection probe can tell. The numbers are the levels of the program's first design.
enum class ConnectionApi {
    None = 0,           ///< it can ask nothing: the program cannot run
    OnlineOnly = 4,     ///< it only knows whether the machine is online
    NamedConnection = 5 ///< it also names the connection
};

/// Tells whether the machine is online, and by which named connection.
class ConnectionProbe
{
public:
    virtual ~ConnectionProbe() = default;
    /// How much the probe can tell on this machine.
    virtual ConnectionApi detectConnectionApi() = 0;
    /// The current connection's name, or an empty text when offline. A connection named
    /// "LAN-..." counts only when lanAllowed.
    virtual QString getConnectionName(bool lanAllowed) = 0;
};

/// Online when one of the kernel's routing tables, IPv4 or IPv6, has a default route; the
/// connection is then called "Standard-Verbindung".
class DefaultRouteProbe : public ConnectionProbe
{
public:
    explicit DefaultRouteProbe(QString routeTable = QStringLiteral("/proc/net/route"),
                               QString ipv6RouteTable = QStringLiteral("/proc/net/ipv6_route"));
    ConnectionApi detectConnectionApi() override;
    QString getConnectionName(bool lanAllowed) override;

    /// True when table (the text of /proc/net/route) holds a default route on an interface that is up.
    static bool hasDefaultRoute(const QByteArray& table);
    /// True when table (the text of /proc/net/ipv6_route) holds a default route that is up and
    /// leads somewhere (the kernel's "unreachable" default does not).
    static bool hasDefaultIpv6Route(const QByteArray& table);

private:
    QString m_routeTable;
    QString m_ipv6RouteTable;
};

/// The part of text before its first NUL character.
QString cutAtNul(const QString& text);
