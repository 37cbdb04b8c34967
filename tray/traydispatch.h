#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

/// The tray icon's messages reach the main window as callback message 1024 with the mouse
/// message that happened on the icon; everything else goes on to the window's former handling.
namespace NI_Private {

constexpr int TrayCallbackMessage = 1024;
constexpr qintptr WM_MOUSEMOVE = 0x200;
constexpr qintptr WM_LBUTTONDOWN = 0x201;
constexpr qintptr WM_LBUTTONUP = 0x202;
constexpr qintptr WM_LBUTTONDBLCLK = 0x203;
constexpr qintptr WM_RBUTTONDOWN = 0x204;
constexpr qintptr WM_RBUTTONUP = 0x205;
constexpr qintptr WM_RBUTTONDBLCLK = 0x206;
constexpr qintptr WM_MBUTTONDOWN = 0x207;

using WindowProc = std::function<qintptr(int message, quintptr wParam, qintptr lParam)>;

/// Receives the main window's messages while hooked.
class TrayMessageHook
{
public:
    /// onClick runs for a press of the left or right button on the icon.
    explicit TrayMessageHook(std::function<void()> onClick);

    /// Routes the window's messages through TrayWindowProc; oldProc gets all that is not the icon's.
    void HookWindow(WindowProc oldProc);
    /// Gives the window its former handling back.
    void UnhookWindow();
    bool hooked() const { return bool(m_oldProc); }

    /// The replacement window procedure.
    qintptr TrayWindowProc(int message, quintptr wParam, qintptr lParam);
    void OnTrayClick(quintptr wParam);
    void OnTrayDoubleClick(quintptr wParam);

private:
    std::function<void()> m_onClick;
    WindowProc m_oldProc;
};

} // namespace NI_Private

namespace NI_Public {

/// The tray tip as the notification area takes it: at most 63 characters.
QString TrayTipText(const QString& tip);

} // namespace NI_Public
