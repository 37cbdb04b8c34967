# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The real desktops the window's tests use: sway headless (native Wayland and XWayland) with
# waybar's tray, and xfwm4 with xfce4-panel's status tray, each on a session bus of its own.
pw_add_test(tst_desktops_sway SOURCES tst_desktops.cpp LIBS Qt6::Widgets Qt6::DBus DESKTOP --sway)
pw_add_test(tst_desktops_waybar PROGRAM tst_desktops_sway DESKTOP --waybar)
pw_add_test(tst_desktops_xwayland PROGRAM tst_desktops_sway DESKTOP --xwayland --waybar)
pw_add_test(tst_desktops_xfwm PROGRAM tst_desktops_sway DESKTOP --xfwm)
pw_add_test(tst_desktops_xfce PROGRAM tst_desktops_sway DESKTOP --xfce)
# The tray icon and the automatic start on each desktop, with the tray host started before the
# program or, without one, by the test itself after it; and openbox without any tray.
pw_add_test(tst_traydesktop_sway SOURCES tst_traydesktop.cpp LIBS pw_window_gui DESKTOP --sway)
pw_add_test(tst_traydesktop_waybar PROGRAM tst_traydesktop_sway DESKTOP --waybar)
pw_add_test(tst_traydesktop_xwayland PROGRAM tst_traydesktop_sway DESKTOP --xwayland)
pw_add_test(tst_traydesktop_xwayland_waybar PROGRAM tst_traydesktop_sway DESKTOP --xwayland --waybar)
pw_add_test(tst_traydesktop_xfwm PROGRAM tst_traydesktop_sway DESKTOP --xfwm)
pw_add_test(tst_traydesktop_xfce PROGRAM tst_traydesktop_sway DESKTOP --xfce)
pw_add_test(tst_traydesktop_openbox PROGRAM tst_traydesktop_sway WM DESKTOP --dbus)
