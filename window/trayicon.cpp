// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/trayicon.h"

#include "desktop/hicoloricon.h"
#include "desktop/statusnotifieritem.h"
#include "window/traytip.h"

#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QtEndian>

bool activationShowsWindow(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return true;
    case QSystemTrayIcon::Context:
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
    return false;
}

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QList<SniPixmap> busPixmaps(const QIcon& icon)
{
    QList<SniPixmap> pixmaps;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            continue;
        }
        SniPixmap pixmap{image.width(), image.height(), {}};
        pixmap.argb.resize(qsizetype(image.width()) * image.height() * 4);
        auto* out = reinterpret_cast<quint32*>(pixmap.argb.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                *out++ = qToBigEndian(line[x]);
            }
        }
        pixmaps.append(pixmap);
    }
    return pixmaps;
}

} // namespace

TrayIcon::TrayIcon(QObject* parent, const QDBusConnection& bus)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>())
    , m_item(std::make_unique<StatusNotifierItem>(bus, QStringLiteral("pegelwart"), QStringLiteral("Pegelwart")))
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* show = m_menu->addAction(QStringLiteral("&Einblenden"), this, &TrayIcon::showWindowRequested);
    show->setObjectName(QStringLiteral("showAction"));
    m_checkAction = m_menu->addAction(QStringLiteral("&Prüfen"), this, &TrayIcon::checkRequested);
    m_checkAction->setObjectName(QStringLiteral("checkAction"));
    m_checkAction->setEnabled(false);
    QAction* quit = m_menu->addAction(QStringLiteral("&Ende"), this, &TrayIcon::quitRequested);
    quit->setObjectName(QStringLiteral("quitAction"));

    // The tray on the bus gets the same entries, and a choice there triggers the entry here.
    DBusMenu& busMenu = m_item->menu();
    QList<QAction*> entries;
    for (QAction* action : m_menu->actions()) {
        const int id = busMenu.addEntry(action->text());
        busMenu.setEnabled(id, action->isEnabled());
        connect(action, &QAction::changed, &busMenu,
                [action, id, &busMenu] { busMenu.setEnabled(id, action->isEnabled()); });
        entries.append(action);
    }
    connect(&busMenu, &DBusMenu::triggered, this, [entries](int id) {
        if (id >= 1 && id <= entries.size()) {
            entries[id - 1]->trigger();
        }
    });
    connect(m_item.get(), &StatusNotifierItem::activated, this, &TrayIcon::showWindowRequested);
    connect(m_item.get(), &StatusNotifierItem::contextMenuRequested, this, &TrayIcon::popUpMenu);
    connect(m_item.get(), &StatusNotifierItem::trayPresenceChanged, this, &TrayIcon::onBusTrayChanged);

    // Only the X11 platform tells when an XEmbed tray comes or goes, by a signal of its native
    // interface that has no public type; Qt's own tray icon listens to it the same way. The
    // interface derives from QObject alone, so the cast keeps the address.
    auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
    if (native && onX11()) {
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(onTrayHostChanged()));
    }
    useQtTray(!m_item->trayPresent());
    m_available = available();
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::setCheckEnabled(bool enabled)
{
    m_checkAction->setEnabled(enabled);
}

void TrayIcon::add(const QIcon& icon, const QString& tip)
{
    m_icon = icon;
    m_tip = trayTipText(tip);
    m_added = true;
    const QString themeName = QGuiApplication::desktopFileName();
    // The pictures are made when a tray first asks for them.
    m_item->setIcon(hicolorHasAppIcon(themeName) ? themeName : QString(), [icon] { return busPixmaps(icon); });
    m_item->setToolTip(m_tip);
    // Offered on the bus even without a tray there: a tray that starts later finds it.
    m_item->show();
    if (m_qtIcon) {
        m_qtIcon->setIcon(m_icon);
        m_qtIcon->setToolTip(m_tip);
        // Shown even without a notification area: the icon docks as soon as one appears.
        m_qtIcon->show();
    }
}

void TrayIcon::remove()
{
    m_added = false;
    m_item->hide();
    if (m_qtIcon) {
        m_qtIcon->hide();
    }
}

bool TrayIcon::available() const
{
    switch (kind()) {
    case TrayKind::StatusNotifier:
        return true;
    case TrayKind::QtTray:
        return QSystemTrayIcon::isSystemTrayAvailable();
    case TrayKind::None:
        break;
    }
    return false;
}

TrayKind TrayIcon::kind() const
{
    if (m_item->trayPresent()) {
        return TrayKind::StatusNotifier;
    }
    return m_qtIcon ? TrayKind::QtTray : TrayKind::None;
}

void TrayIcon::useQtTray(bool use)
{
    // Qt's tray icon would register on the bus by itself when it is made while a tray is there,
    // which would show the icon twice; so it exists only while the bus has no tray. Qt decides
    // which kind of tray icon to make once, when the first one is made; made here without a tray
    // on the bus, it is the XEmbed one for the whole run. On Wayland Qt has no other kind.
    const bool wanted = use && QGuiApplication::platformName() != QLatin1String("wayland");
    if (wanted == bool(m_qtIcon)) {
        return;
    }
    if (!wanted) {
        m_qtIcon.reset();
        return;
    }
    m_qtIcon = std::make_unique<QSystemTrayIcon>();
    m_qtIcon->setContextMenu(m_menu.get());
    connect(m_qtIcon.get(), &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
    if (m_added) {
        m_qtIcon->setIcon(m_icon);
        m_qtIcon->setToolTip(m_tip);
        m_qtIcon->show();
    }
}

void TrayIcon::onBusTrayChanged(bool present)
{
    useQtTray(!present);
    reportAvailability();
}

void TrayIcon::onTrayHostChanged()
{
    reportAvailability();
}

void TrayIcon::reportAvailability()
{
    const bool now = available();
    if (now != m_available) {
        m_available = now;
        emit trayAvailabilityChanged(now);
    }
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (activationShowsWindow(reason)) {
        emit showWindowRequested();
    }
}

void TrayIcon::popUpMenu(QPoint position)
{
    // Asked by a tray that does not read the menu from the bus. Only X11 lets a program place a
    // menu on the screen by itself.
    if (onX11()) {
        m_menu->popup(position);
    }
}
