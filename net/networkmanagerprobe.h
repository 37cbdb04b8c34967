// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "net/connectionprobe.h"

#include <QDBusConnection>

#include <optional>

/// Asks NetworkManager on the system bus: online while it reports global connectivity, by its
/// primary connection's name. A wired Ethernet connection is named with the prefix "LAN-", so that
/// it counts only when LAN connections are allowed.
class NetworkManagerProbe : public ConnectionProbe
{
public:
    explicit NetworkManagerProbe(QDBusConnection bus = QDBusConnection::systemBus());
    /// NamedConnection while NetworkManager answers on the bus, None otherwise.
    ConnectionApi detectConnectionApi() override;
    QString getConnectionName(bool lanAllowed) override;

private:
    QVariant property(const QString& path, const QString& interface, const QString& name) const;

    QDBusConnection m_bus;
};

/// The probe the program uses: NetworkManager where it answers, the routing tables otherwise. The
/// choice is made once, when the first connection name is wanted (the first tick or check), so
/// that the start of the program waits for no answer from the system bus.
class SystemConnectionProbe : public ConnectionProbe
{
public:
    SystemConnectionProbe();
    /// OnlineOnly where the routing tables can be read (NetworkManager may name the connection
    /// later, once it is asked); otherwise what NetworkManager answers now.
    ConnectionApi detectConnectionApi() override;
    QString getConnectionName(bool lanAllowed) override;

private:
    ConnectionProbe& chosenProbe();

    std::optional<NetworkManagerProbe> m_networkManager;
    DefaultRouteProbe m_routes;
    ConnectionProbe* m_chosen = nullptr;
};
