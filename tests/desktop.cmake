# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# One instance per user, over a local socket in the temporary runtime folder.
pw_add_test(tst_singleinstance SOURCES tst_singleinstance.cpp LIBS pw_desktop)
# Desktop notifications against a stand-in notification service (python3-dbusmock) on a private
# session bus: the notifier alone, and the main window's automatic check on the offscreen platform.
pw_add_test(tst_notifications SOURCES tst_notifications.cpp LIBS pw_window_gui pw_desktop_dbus)
# The window as a native Wayland client of sway: the size alone is kept, and a second start of the
# real program brings the window forward with the token its launcher got from the compositor.
pw_add_test(tst_waylandwindow SOURCES tst_waylandwindow.cpp LIBS pw_window_gui DESKTOP --sway)
target_compile_definitions(tst_waylandwindow PRIVATE PW_PROGRAM="$<TARGET_FILE:pegelwart>")
add_dependencies(tst_waylandwindow pegelwart)
# The real program's automatic check on sway with waybar's tray: its refusal and its limit warning
# reach the desktop's notification service (python3-dbusmock), and a click on one shows the window.
pw_add_test(tst_desktopnotification SOURCES tst_desktopnotification.cpp LIBS pw_settings Qt6::DBus DESKTOP --waybar
            TIMEOUT 400)
target_compile_definitions(tst_desktopnotification PRIVATE PW_PROGRAM="$<TARGET_FILE:pegelwart>")
add_dependencies(tst_desktopnotification pegelwart)
# Whether the tray icon can be named by the icon theme rather than sent as pictures.
pw_add_test(tst_hicoloricon SOURCES tst_hicoloricon.cpp LIBS pw_desktop)
