// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QStringList>
#include <QVariantMap>

namespace TestSupport {

/// One Notify call as python3-dbusmock's notification daemon recorded it.
struct NotifyCall
{
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

/// The mock interface of python3-dbusmock's notification daemon on bus.
inline QDBusInterface notificationMock(const QDBusConnection& bus)
{
    return QDBusInterface(QStringLiteral("org.freedesktop.Notifications"),
                          QStringLiteral("/org/freedesktop/Notifications"), QStringLiteral("org.freedesktop.DBus.Mock"),
                          bus);
}

/// Every Notify call the daemon on bus has received so far, oldest first; none where it does not answer.
inline QList<NotifyCall> recordedNotifications(const QDBusConnection& bus)
{
    const QDBusMessage reply = notificationMock(bus).call(QStringLiteral("GetMethodCalls"), QStringLiteral("Notify"));
    QList<NotifyCall> calls;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        return calls;
    }
    // a(tav): the time of each call and its arguments.
    const auto recorded = reply.arguments().at(0).value<QDBusArgument>();
    recorded.beginArray();
    while (!recorded.atEnd()) {
        quint64 time = 0;
        QVariantList arguments;
        recorded.beginStructure();
        recorded >> time >> arguments;
        recorded.endStructure();
        if (arguments.size() != 8) {
            continue;
        }
        NotifyCall call;
        call.appName = arguments.at(0).toString();
        call.replacesId = arguments.at(1).toUInt();
        call.appIcon = arguments.at(2).toString();
        call.summary = arguments.at(3).toString();
        call.body = arguments.at(4).toString();
        call.actions = qdbus_cast<QStringList>(arguments.at(5));
        call.hints = qdbus_cast<QVariantMap>(arguments.at(6));
        call.timeout = arguments.at(7).toInt();
        calls.append(call);
    }
    recorded.endArray();
    return calls;
}

} // namespace TestSupport
