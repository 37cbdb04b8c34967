#pragma once

/// How the program was started.
enum class StartMode {
    Interactive, ///< by the user: the window shows
    Autostart,   ///< with the desktop session ("/AUTOSTART"): the check runs hidden once online
};
