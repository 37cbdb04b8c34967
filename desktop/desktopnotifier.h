// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

/// How urgent a desktop notification is; the numbers are the notification service's own.
enum class NotificationUrgency : quint8 {
    Low = 0,
    Normal = 1,
    Critical = 2,
};

/// One desktop notification: a one-line summary and a plain-text body.
struct DesktopNotification
{
    QString summary;
    QString body;
    NotificationUrgency urgency = NotificationUrgency::Normal;

    bool operator==(const DesktopNotification&) const = default;
};

/// A message box's text as a notification: its first paragraph, without a closing colon, becomes the
/// summary, the paragraphs after it the body. Line breaks may be carriage returns or line feeds.
DesktopNotification notificationForMessage(const QString& text, NotificationUrgency urgency);

/// The desktop's notification service, as far as the program uses it: a notification whose click
/// asks for the program's window. Fire and forget; without a service nothing happens.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void notify(const DesktopNotification& notification) = 0;

signals:
    /// The user clicked one of this program's notifications. activationToken, where the service
    /// gave one, lets the compositor bring the window to the front; it may be empty.
    void windowRequested(const QByteArray& activationToken);
};

/// No notification service: for platforms without one, and for tests that do not look at them.
class NoDesktopNotifier final : public DesktopNotifier
{
    Q_OBJECT
public:
    using DesktopNotifier::DesktopNotifier;
    void notify(const DesktopNotification&) override {}
};
