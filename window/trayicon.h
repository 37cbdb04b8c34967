// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QSystemTrayIcon>

#include <memory>

class QAction;
class QMenu;

/// Whether an activation of the tray icon brings the window back: a press of the left button does;
/// the right button opens the icon's menu instead, and a double click does nothing more, as its
/// first press has already brought the window back.
bool activationShowsWindow(QSystemTrayIcon::ActivationReason reason);

/// The program's icon in the notification area, with its menu.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    /// Shows the icon with its tip (cut to what a notification area takes).
    void add(const QIcon& icon, const QString& tip);
    void remove();
    /// True while the icon is added, whether or not a notification area shows it right now.
    bool added() const { return m_icon.isVisible(); }
    /// True when a notification area is there to show the icon.
    static bool trayAvailable();
    QSystemTrayIcon& systemTrayIcon() { return m_icon; }
    /// The menu's "&Prüfen" follows the window's check button: offered exactly when it is enabled.
    void setCheckEnabled(bool enabled);

signals:
    /// The user pressed the icon, or chose "&Einblenden", to bring the window back.
    void showWindowRequested();
    /// The user chose "&Prüfen" in the icon's menu.
    void checkRequested();
    /// The user chose "&Ende" in the icon's menu.
    void quitRequested();
    /// A notification area has appeared or gone away (where the platform tells).
    void trayAvailabilityChanged(bool available);

private slots:
    void onTrayHostChanged();

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    std::unique_ptr<QMenu> m_menu;
    QAction* m_checkAction = nullptr;
    QSystemTrayIcon m_icon;
};
