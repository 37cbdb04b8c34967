# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The real desktops the window's tests use: sway headless (native Wayland and XWayland) with
# waybar's tray, and xfwm4 with xfce4-panel's status tray, each on a session bus of its own.
pw_add_test(tst_desktops_sway SOURCES tst_desktops.cpp LIBS Qt6::Widgets Qt6::DBus DESKTOP --sway)
pw_add_test(tst_desktops_waybar PROGRAM tst_desktops_sway DESKTOP --waybar)
pw_add_test(tst_desktops_xwayland PROGRAM tst_desktops_sway DESKTOP --xwayland --waybar)
pw_add_test(tst_desktops_xfwm PROGRAM tst_desktops_sway DESKTOP --xfwm)
pw_add_test(tst_desktops_xfce PROGRAM tst_desktops_sway DESKTOP --xfce)
