#include "window/trayicon.h"

#include "window/traytip.h"

#include <QGuiApplication>

bool activationShowsWindow(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::Context:
        return true;
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
    return false;
}

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
{
    connect(&m_icon, &QSystemTrayIcon::activated, this, &TrayIcon::onActivated);
    // Only the X11 platform tells when a tray host comes or goes, by a signal of its native
    // interface that has no public type; Qt's own tray icon listens to it the same way. The
    // interface derives from QObject alone, so the cast keeps the address.
    auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
    if (native && QGuiApplication::platformName() == QLatin1String("xcb")) {
        connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(onTrayHostChanged()));
    }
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
