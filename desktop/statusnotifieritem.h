// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/dbusmenu.h"

#include <QDBusConnection>
#include <QMetaType>
#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

class QDBusServiceWatcher;
class StatusNotifierItemAdaptor;

/// One picture of the icon as the StatusNotifierItem protocol carries it: ARGB32 pixels, row by
/// row, each pixel in network byte order.
struct SniPixmap
{
    int width = 0;
    int height = 0;
    QByteArray argb;
};

/// The tooltip as the protocol carries it, (sa(iiay)ss): icon name, pictures, title, text.
struct SniToolTip
{
    QString iconName;
    QList<SniPixmap> pixmaps;
    QString title;
    QString text;
};

Q_DECLARE_METATYPE(SniPixmap)
Q_DECLARE_METATYPE(SniToolTip)

/// The program's icon in a StatusNotifierItem tray (the tray of KDE, Xfce's status tray, waybar,
/// GNOME's AppIndicator extension), served on the session bus with its menu. It follows the
/// tray's StatusNotifierWatcher on the bus: it registers with every watcher that appears, whether
/// before or after the item was shown, so the icon comes back when the panel restarts.
class StatusNotifierItem : public QObject
{
    Q_OBJECT
public:
    /// id names the item for the tray ("pegelwart"); title is the program's name.
    StatusNotifierItem(const QDBusConnection& bus, const QString& id, const QString& title, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    /// The menu a tray host opens on a right press of the icon.
    DBusMenu& menu() { return m_menu; }

    /// Makes the pictures of the icon; asked only when a tray first reads them.
    using PixmapSource = std::function<QList<SniPixmap>()>;
    void setIcon(const QString& themeName, const QList<SniPixmap>& pixmaps);
    void setIcon(const QString& themeName, PixmapSource pixmaps);
    void setToolTip(const QString& text);
    QString toolTip() const { return m_toolTip; }

    /// Offers the item on the bus and registers it with the tray, now and whenever a tray appears.
    void show();
    /// Takes the item and its menu off the bus.
    void hide();
    bool isShown() const { return m_shown; }

    /// True while a tray is on the bus to show the item: its watcher is there and has not refused
    /// the item.
    bool trayPresent() const { return m_trayPresent && !m_refused; }
    /// The name the item holds on the bus while it is shown.
    QString serviceName() const { return m_serviceName; }

signals:
    /// The user pressed the icon (the primary action).
    void activated(QPoint position);
    /// The host asks the item to open its menu itself, at position on the screen.
    void contextMenuRequested(QPoint position);
    /// A tray appeared on the bus, or went away.
    void trayPresenceChanged(bool present);
    /// The tray's watcher has taken the item.
    void registered();

private:
    friend class StatusNotifierItemAdaptor;

    void onWatcherOwnerChanged(const QString& newOwner);
    void registerWithWatcher();
    void setTrayPresent(bool present, bool refused);
    /// The icon's pictures, made on the first question.
    QList<SniPixmap> pixmaps() const;

    QDBusConnection m_bus;
    DBusMenu m_menu;
    StatusNotifierItemAdaptor* m_adaptor = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
    QString m_id;
    QString m_title;
    QString m_toolTip;
    QString m_iconName;
    /// The icon's pictures once made; until then m_pixmapSource makes them.
    mutable std::optional<QList<SniPixmap>> m_pixmaps;
    PixmapSource m_pixmapSource;
    QString m_serviceName;
    bool m_shown = false;
    bool m_trayPresent = false;
    bool m_refused = false;
};
