// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

class QAction;
class QMenu;
class StatusNotifierItem;

/// Whether an activation of the tray icon brings the window back: a press of the left button does;
/// the right button opens the icon's menu instead, and a double click does nothing more, as its
/// first press has already brought the window back.
bool activationShowsWindow(QSystemTrayIcon::ActivationReason reason);

/// Where the icon lives right now.
enum class TrayKind {
    StatusNotifier, ///< a tray on the session bus (StatusNotifierItem), on Wayland and X11 alike
    QtTray,         ///< Qt's own tray icon: the XEmbed notification area of X11, where one exists
    None,           ///< Wayland without a tray on the bus: nowhere
};

/// The program's icon in the notification area, with its menu. It follows the desktop: the icon
/// sits in a tray on the session bus whenever one is there, whether it started before or after
/// the program or restarted since; without one, Qt's own tray icon takes over (the XEmbed tray of
/// X11), and it hands back as soon as a tray appears on the bus.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr, const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~TrayIcon() override;

    /// Shows the icon with its tip (cut to what a notification area takes).
    void add(const QIcon& icon, const QString& tip);
    void remove();
    /// True while the icon is added, whether or not a notification area shows it right now.
    bool added() const { return m_added; }
    /// True when a notification area is there to show the icon.
    bool available() const;
    TrayKind kind() const;
    /// The icon's menu: "&Einblenden", "&Prüfen", "&Ende". A tray on the bus gets the same entries.
    QMenu* menu() const { return m_menu.get(); }
    /// Qt's tray icon while it is the one in use, nullptr otherwise.
    QSystemTrayIcon* qtTrayIcon() const { return m_qtIcon.get(); }
    StatusNotifierItem& statusNotifierItem() const { return *m_item; }
    /// The menu's "&Prüfen" follows the window's check button: offered exactly when it is enabled.
    void setCheckEnabled(bool enabled);

signals:
    /// The user pressed the icon, or chose "&Einblenden", to bring the window back.
    void showWindowRequested();
    /// The user chose "&Prüfen" in the icon's menu.
    void checkRequested();
    /// The user chose "&Ende" in the icon's menu.
    void quitRequested();
    /// A notification area has appeared or gone away.
    void trayAvailabilityChanged(bool available);

private slots:
    void onTrayHostChanged();

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void onBusTrayChanged(bool present);
    void useQtTray(bool use);
    void reportAvailability();
    void popUpMenu(QPoint position);

    std::unique_ptr<QMenu> m_menu;
    QAction* m_checkAction = nullptr;
    std::unique_ptr<StatusNotifierItem> m_item;
    std::unique_ptr<QSystemTrayIcon> m_qtIcon;
    QIcon m_icon;
    QString m_tip;
    bool m_added = false;
    bool m_available = false;
};
