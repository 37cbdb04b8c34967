// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/// Why the window is to leave the screen.
enum class HideCause {
    User,           ///< "&Ausblenden" or the window's close button
    AutomaticStart, ///< a start with the desktop session in automatic-check mode
    TrayGone,       ///< the notification area went away while the window was in it
};

/// What the window does when it is to leave the screen.
enum class HideWay {
    Hide,      ///< off the screen; the tray icon brings it back
    Minimise,  ///< to the task bar, the window list and the overview
    StayShown, ///< stays (or comes back) on the screen as an ordinary window
};

/// The way for the window: into the notification area where there is one; otherwise to the task
/// bar where the window manager can minimise (X11). Where it cannot (Wayland compositors may
/// ignore the request, sway always does), a start with the session shows the window, so that the
/// program is not running unseen; the user's own "&Ausblenden" still hides it, since starting the
/// program again brings it back.
HideWay hideWay(HideCause cause, bool trayAvailable, bool windowManagerMinimises);
