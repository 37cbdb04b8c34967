// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/hideway.h"

HideWay hideWay(HideCause cause, bool trayAvailable, bool windowManagerMinimises)
{
    // A vanished tray never leads to Hide, since nothing would bring the window back.
    if (cause == HideCause::TrayGone) {
        return windowManagerMinimises ? HideWay::Minimise : HideWay::StayShown;
    }
    if (trayAvailable) {
        return HideWay::Hide;
    }
    if (windowManagerMinimises) {
        return HideWay::Minimise;
    }
    // Without a tray or minimising, only the User cause still hides the window.
    return cause == HideCause::User ? HideWay::Hide : HideWay::StayShown;
}
