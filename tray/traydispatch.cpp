/*
 * TrayMessageHook stands between the main window and its former procedure. HookWindow stores that
 * procedure, TrayWindowProc keeps callback message 1024 for itself and passes every other message
 * on to it, and UnhookWindow drops it again. TrayTipText cuts a tip to the 63 characters the
 * notification area takes.
 */
#include "tray/traydispatch.h"

namespace NI_Private {

TrayMessageHook::TrayMessageHook(std::function<void()> onClick)
    : m_onClick(std::move(onClick))
{}

void TrayMessageHook::HookWindow(WindowProc oldProc)
{
    m_oldProc = std::move(oldProc);
}

void TrayMessageHook::UnhookWindow()
{
    m_oldProc = nullptr;
}

qintptr TrayMessageHook::TrayWindowProc(int message, quintptr wParam, qintptr lParam)
{
    if (message != TrayCallbackMessage) {
        // Once unhooked, messages that are not the icon's get 0.
        return m_oldProc ? m_oldProc(message, wParam, lParam) : 0;
    }
    switch (lParam) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        OnTrayClick(wParam);
        break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
        OnTrayDoubleClick(wParam);
        break;
    default:
        break;
    }
    return 0;
}

void TrayMessageHook::OnTrayClick(quintptr)
{
    if (m_onClick) {
        m_onClick();
    }
}

void TrayMessageHook::OnTrayDoubleClick(quintptr)
{
    // The press before a double click has already brought the window back.
}

} // namespace NI_Private

namespace NI_Public {

QString TrayTipText(const QString& tip)
{
    constexpr qsizetype MaxTipLength = 63;
    return tip.left(MaxTipLength);
}

} // namespace NI_Public
