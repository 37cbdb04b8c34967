/*
 * TrayIcon wraps a QSystemTrayIcon and turns each activation into the mouse message the icon's
 * window would have got. It feeds that message to the shared TrayMessageHook as callback message
 * 1024, with the id from AddTrayIcon as wParam. AddTrayIcon also sets the icon and the cut tip
 * before showing it.
 */
#include "tray/trayicon.h"

TrayIcon::TrayIcon(NI_Private::TrayMessageHook& hook, QObject* parent)
    : QObject(parent)
    , m_hook(hook)
{
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        const qintptr mouse = mouseMessageFor(reason);
        // Unknown activations map to 0 and never reach the hook.
        if (mouse != 0) {
            m_hook.TrayWindowProc(NI_Private::TrayCallbackMessage, quintptr(m_id), mouse);
        }
    });
}

void TrayIcon::AddTrayIcon(int id, const QIcon& icon, const QString& tip)
{
    m_id = id;
    m_icon.setIcon(icon);
    m_icon.setToolTip(NI_Public::TrayTipText(tip));
    // Shown even without a notification area: tray hosts may start after the program, and the
    // icon docks as soon as one appears.
    m_icon.show();
}

void TrayIcon::RemoveTrayIcon(int)
{
    m_icon.hide();
}

bool TrayIcon::trayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

qintptr TrayIcon::mouseMessageFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return NI_Private::WM_LBUTTONDOWN;
    case QSystemTrayIcon::Context:
        return NI_Private::WM_RBUTTONDOWN;
    case QSystemTrayIcon::DoubleClick:
        return NI_Private::WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::MiddleClick:
        // A middle press is passed on but falls into the hook's default case, so it does nothing.
        return NI_Private::WM_MBUTTONDOWN;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return 0;
}
