// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <span>

/// What the program's own objects on the session bus (the tray item, its menu) answer alike.
namespace DBusObject {

/// Sends answer(call) back over connection when call is on ownInterface, on
/// org.freedesktop.DBus.Properties or on no interface named; false, sending nothing, otherwise.
bool sendAnswer(const QDBusMessage& call, const QDBusConnection& connection, const QString& ownInterface,
                const std::function<QDBusMessage(const QDBusMessage&)>& answer);

/// The answer to a call on org.freedesktop.DBus.Properties of an object whose properties are all
/// read-only: Get of one (an error where property() gives no value), GetAll of names, an error for
/// anything else. std::nullopt for a call on another interface.
std::optional<QDBusMessage> answerProperties(const QDBusMessage& call, std::span<const char* const> names,
                                             const std::function<QVariant(const QString&)>& property);

} // namespace DBusObject
