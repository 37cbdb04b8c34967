// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "net/networkmanagerprobe.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// NetworkManager's D-Bus names: the service, the manager object's path, and the interface of an
// active connection object.
const QString Service = QStringLiteral("org.freedesktop.NetworkManager");
const QString ManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString ActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
// NM_STATE_CONNECTED_GLOBAL: the machine reaches the Internet, not only its own site.
constexpr uint ConnectedGlobal = 70;
// A blocked tick is all that a hanging daemon may cost.
constexpr int CallTimeoutMs = 400;

} // namespace

NetworkManagerProbe::NetworkManagerProbe(QDBusConnection bus)
    : m_bus(std::move(bus))
{}

ConnectionApi NetworkManagerProbe::detectConnectionApi()
{
    // Only whether the service is registered on the bus is asked; NetworkManager itself is not
    // called here.
    const bool answers = m_bus.isConnected() && m_bus.interface() && m_bus.interface()->isServiceRegistered(Service);
    return answers ? ConnectionApi::NamedConnection : ConnectionApi::None;
}

// Reads one property with the standard Properties.Get method. An error reply, no answer within
// CallTimeoutMs, or a reply without arguments gives an invalid QVariant, which callers read as
// offline or as an empty text.
QVariant NetworkManagerProbe::property(const QString& path, const QString& interface, const QString& name) const
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, path, QStringLiteral("org.freedesktop.DBus.Properties"), "Get");
    call << interface << name;
    // Block without an event loop: the answer is needed before the tick goes on.
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    // Get answers with the value wrapped in a QDBusVariant; this unwraps it to the value itself.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QString NetworkManagerProbe::getConnectionName(bool lanAllowed)
{
    // An invalid state reads as 0, below ConnectedGlobal, so a daemon that does not answer means
    // offline.
    if (property(ManagerPath, Service, QStringLiteral("State")).toUInt() < ConnectedGlobal) {
        return {};
    }
    const QString primary =
        property(ManagerPath, Service, QStringLiteral("PrimaryConnection")).value<QDBusObjectPath>().path();
    // The path "/" is how the manager says there is no primary connection.
    if (primary.isEmpty() || primary == QLatin1String("/")) {
        return {};
    }
    QString name = cutAtNul(property(primary, ActiveInterface, QStringLiteral("Id")).toString());
    if (name.isEmpty()) {
        return {};
    }
    // Example: an Ethernet connection with Id "Büro" becomes "LAN-Büro" and is then returned only
    // when lanAllowed.
    if (property(primary, ActiveInterface, QStringLiteral("Type")).toString() == QLatin1String("802-3-ethernet")) {
        name.prepend(QStringLiteral("LAN-"));
    }
    // The test is on the final name, so a connection of any type whose own Id starts with "lan-",
    // in any case, is refused as well.
    if (!lanAllowed && name.startsWith(QStringLiteral("LAN-"), Qt::CaseInsensitive)) {
        return {};
    }
    return name;
}

SystemConnectionProbe::SystemConnectionProbe() = default;

ConnectionApi SystemConnectionProbe::detectConnectionApi()
{
    // Before the choice is made, route tables that exist answer OnlineOnly without touching the
    // bus; only when neither exists does this call make the choice now.
    if (!m_chosen && m_routes.detectConnectionApi() != ConnectionApi::None) {
        return ConnectionApi::OnlineOnly;
    }
    return chosenProbe().detectConnectionApi();
}

QString SystemConnectionProbe::getConnectionName(bool lanAllowed)
{
    return chosenProbe().getConnectionName(lanAllowed);
}

ConnectionProbe& SystemConnectionProbe::chosenProbe()
{
    // The NetworkManager probe, with its system-bus connection, is made on the first call. The
    // choice is then kept for this object's life, even if NetworkManager appears or goes later;
    // the cast gives both arms of the conditional one pointer type.
    if (!m_chosen) {
        m_networkManager.emplace();
        m_chosen = m_networkManager->detectConnectionApi() != ConnectionApi::None
                       ? static_cast<ConnectionProbe*>(&*m_networkManager)
                       : &m_routes;
    }
    return *m_chosen;
}
