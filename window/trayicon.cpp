// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/trayicon.h"

#include "window/traytip.h"

#include <QGuiApplication>
#include <QMenu>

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

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
    , m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    QAction* show = m_menu->addAction(QStringLiteral("&Einblenden"), this, &TrayIcon::showWindowRequested);
    show->setObjectName(QStringLiteral("showAction"));
    m_checkAction = m_menu->addAction(QStringLiteral("&Prüfen"), this, &TrayIcon::checkRequested);
    m_checkAction->setObjectName(QStringLiteral("checkAction"));
    m_checkAction->setEnabled(false);
    QAction* quit = m_menu->addAction(QStringLiteral("&Ende"), this, &TrayIcon::quitRequested);
    quit->setObjectName(QStringLiteral("quitAction"));
    // Served to D-Bus tray hosts as the item's menu, and opened by Qt on a right press in an
    // XEmbed tray.
    m_icon.setContextMenu(m_menu.get());
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
    // Only the X11 platform tells when a tray host comes or goes, by a signal of its native
    // interface that has no public type; Qt's own tray icon listens to it the same way. The
    // interface derives from QObject alone, so the cast keeps the address.
    auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
    if (native && QGuiApplication::platformName() == QLatin1String("xcb")) {
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(onTrayHostChanged()));
    }
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::setCheckEnabled(bool enabled)
{
    m_checkAction->setEnabled(enabled);
}

void TrayIcon::onTrayHostChanged()
{
    emit trayAvailabilityChanged(trayAvailable());
}

void TrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    if (activationShowsWindow(reason)) {
        emit showWindowRequested();
    }
}

void TrayIcon::add(const QIcon& icon, const QString& tip)
{
    m_icon.setIcon(icon);
    m_icon.setToolTip(trayTipText(tip));
    // Shown even without a notification area: tray hosts may start after the program, and the
    // icon docks as soon as one appears.
    m_icon.show();
}

void TrayIcon::remove()
{
    m_icon.hide();
}

bool TrayIcon::trayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}
