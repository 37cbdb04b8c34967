// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/// How the program was started.
enum class StartMode {
    Interactive, ///< by the user: the window shows
    Autostart,   ///< with the desktop session ("/AUTOSTART"): the check runs hidden once online
};
