// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/desktopnotifier.h"

#include <QDBusConnection>
#include <QHash>

/// Notifications through the desktop's notification service (org.freedesktop.Notifications on the
/// session bus). Every call is asynchronous: the program never waits for the service, and where no
/// service answers the notification is simply not shown. Each notification has a default action
/// whose click asks for the window.
class FreedesktopNotifier : public DesktopNotifier
{
    Q_OBJECT
public:
    /// appName: the name the service shows; desktopEntry: the menu entry's id, which is also the
    /// icon's name.
    FreedesktopNotifier(QString appName, QString desktopEntry, QDBusConnection bus = QDBusConnection::sessionBus(),
                        QObject* parent = nullptr);

    void notify(const DesktopNotification& notification) override;

    /// The notifications the service has shown for this program and not yet closed.
    QList<uint> openNotifications() const { return m_open.keys(); }

private slots:
    void onActionInvoked(uint id, const QString& actionKey);
    void onActivationToken(uint id, const QString& token);
    void onNotificationClosed(uint id, uint reason);

private:
    QString m_appName;
    QString m_desktopEntry;
    QDBusConnection m_bus;
    /// Each open notification of this program, with the activation token the service sent for it.
    QHash<uint, QByteArray> m_open;
};
