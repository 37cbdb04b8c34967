#pragma once

#include "tray/traydispatch.h"

#include <QObject>
#include <QSystemTrayIcon>

/// The program's icon in the notification area. Its mouse events are handed to the window's
/// message hook as callback message 1024 with the matching mouse message.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(NI_Private::TrayMessageHook& hook, QObject* parent = nullptr);

    void AddTrayIcon(int id, const QIcon& icon, const QString& tip);
    void RemoveTrayIcon(int id);
    /// True while the icon is added, whether or not a notification area shows it right now.
    bool added() const { return m_icon.isVisible(); }
    /// True when a notification area is there to show the icon.
    static bool trayAvailable();
    /// The mouse message that an activation stands for (0 for none).
    static qintptr mouseMessageFor(QSystemTrayIcon::ActivationReason reason);
    QSystemTrayIcon& systemTrayIcon() { return m_icon; }

private:
    NI_Private::TrayMessageHook& m_hook;
    QSystemTrayIcon m_icon;
    int m_id = 0;
};
