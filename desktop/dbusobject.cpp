// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/dbusobject.h"

#include <QDBusVariant>

namespace DBusObject {

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

// Takes a call only when it is for ownInterface or the Properties interface, or names no
// interface. Anything else returns false and nothing is sent. The reply from answer goes out on a
// copy of the connection, since send is not const.
bool sendAnswer(const QDBusMessage& call, const QDBusConnection& connection, const QString& ownInterface,
                const std::function<QDBusMessage(const QDBusMessage&)>& answer)
{
    const QString interface = call.interface();
    if (interface != ownInterface && interface != PropertiesInterface && !interface.isEmpty()) {
        return false;
    }
    QDBusConnection(connection).send(answer(call));
    return true;
}

// Calls outside the Properties interface give nullopt. Get with exactly two arguments answers the
// value in a variant, or InvalidArgs. GetAll asks property for every listed name. Any other
// member, or a Get with another argument count, gets PropertyReadOnly.
std::optional<QDBusMessage> answerProperties(const QDBusMessage& call, std::span<const char* const> names,
                                             const std::function<QVariant(const QString&)>& property)
{
    if (call.interface() != PropertiesInterface) {
        return std::nullopt;
    }
    const QVariantList in = call.arguments();
    const QString member = call.member();
    if (member == QLatin1String("Get") && in.size() == 2) {
        const QVariant value = property(in.at(1).toString());
        return value.isValid() ? call.createReply(QVariant::fromValue(QDBusVariant(value)))
                               : call.createErrorReply(QDBusError::InvalidArgs, in.at(1).toString());
    }
    if (member == QLatin1String("GetAll")) {
        QVariantMap all;
        for (const char* name : names) {
            all.insert(QLatin1String(name), property(QLatin1String(name)));
        }
        return call.createReply(QVariant::fromValue(all));
    }
    return call.createErrorReply(QDBusError::PropertyReadOnly, member);
}

} // namespace DBusObject
