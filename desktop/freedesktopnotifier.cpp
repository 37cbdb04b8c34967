// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/freedesktopnotifier.h"

#include "desktop/activationtoken.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
const QString DefaultAction = QStringLiteral("default");
// The service's own time-out for how long a notification stays.
constexpr int ServerDefaultTimeout = -1;

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QString appName, QString desktopEntry, QDBusConnection bus, QObject* parent)
    : DesktopNotifier(parent)
    , m_appName(std::move(appName))
    , m_desktopEntry(std::move(desktopEntry))
    , m_bus(std::move(bus))
{
    // Listening before the first notification goes out, so that no answer to it can be missed.
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(Service, Path, Interface, QStringLiteral("ActivationToken"), this,
                  SLOT(onActivationToken(uint, QString)));
    m_bus.connect(Service, Path, Interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void FreedesktopNotifier::notify(const DesktopNotification& notification)
{
    if (!m_bus.isConnected()) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(quint8(notification.urgency))},
        {QStringLiteral("desktop-entry"), m_desktopEntry},
    };
    // The body may be read as markup; it is plain text, and stays so.
    call << m_appName << uint(0) << m_desktopEntry << notification.summary << notification.body.toHtmlEscaped()
         << QStringList{DefaultAction, QStringLiteral("Einblenden")} << hints << ServerDefaultTimeout;
    // A service that the bus starts on demand is started; without any service the bus answers
    // with an error at once. Either way the answer comes later, and nothing waits for it.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isValid()) {
            m_open.insert(reply.value(), {});
        }
        done->deleteLater();
    });
}

void FreedesktopNotifier::onActivationToken(uint id, const QString& token)
{
    // Sent just before the action it belongs to.
    const auto open = m_open.find(id);
    if (open != m_open.end()) {
        const QByteArray bytes = token.toLatin1();
        *open = ActivationToken::isValid(bytes) && QString::fromLatin1(bytes) == token ? bytes : QByteArray();
    }
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString& actionKey)
{
    // Ids are the service's, shared by every program on the desktop: only this program's count.
    const auto open = m_open.constFind(id);
    if (open != m_open.cend() && actionKey == DefaultAction) {
        emit windowRequested(*open);
    }
}

void FreedesktopNotifier::onNotificationClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    m_open.remove(id);
}
