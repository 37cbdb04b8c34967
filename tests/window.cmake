# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window and its tray icon: the window's rules on the offscreen platform, the tray, the
# whole check end to end and the window's life under a real window manager.
pw_add_test(tst_trayicon SOURCES tst_trayicon.cpp LIBS pw_window_gui)
pw_add_test(tst_mainwindow SOURCES tst_mainwindow.cpp LIBS pw_app_gui)
pw_add_test(tst_settingspanel SOURCES tst_settingspanel.cpp LIBS pw_window_gui)
pw_add_test(tst_fetchcycle SOURCES tst_fetchcycle.cpp LIBS pw_window_gui)
# Qt's own dialog texts in German, under the German locale the runner sets and under C.
pw_add_test(tst_translations SOURCES tst_translations.cpp LIBS pw_app_gui)
pw_add_test(tst_translations_c PROGRAM tst_translations ARGS --c-locale)
# The tray in a real notification area, and the same program once more on a desktop without one.
pw_add_test(tst_tray SOURCES tst_tray.cpp LIBS pw_window_gui TRAY ARGS clickOnIconBringsWindowBack)
pw_add_test(tst_tray_none PROGRAM tst_tray XVFB ARGS withoutTrayTheWindowMinimises)
# The icon's menu, opened with the right button in a real notification area.
pw_add_test(tst_tray_menu PROGRAM tst_tray TRAY ARGS rightClickOpensTheMenu)
# A tray host of the test's own that goes away while the window is in it, and comes back.
pw_add_test(tst_tray_hostgone PROGRAM tst_tray XVFB ARGS trayHostGoingAwayBringsWindowBack)
# The whole check against a real web server (nginx) started by the test on 127.0.0.1.
pw_add_test(tst_endtoend SOURCES tst_endtoend.cpp LIBS pw_window_gui LABELS endtoend)
# The window's life under a real window manager: placement and the autostart box across restarts,
# SIGTERM and a second start of the real program.
pw_add_test(tst_lifecycle SOURCES tst_lifecycle.cpp LIBS pw_window_gui WM)
target_compile_definitions(tst_lifecycle PRIVATE PW_PROGRAM="$<TARGET_FILE:pegelwart>")
add_dependencies(tst_lifecycle pegelwart)
# The automatic check of the real program at logon under openbox with a tray host, nginx and
# NetworkManager's stand-in; its message boxes are answered with xdotool.
pw_add_test(tst_autocheck SOURCES tst_autocheck.cpp LIBS pw_settings WM TRAY LABELS endtoend TIMEOUT 400)
target_compile_definitions(tst_autocheck PRIVATE PW_PROGRAM="$<TARGET_FILE:pegelwart>")
add_dependencies(tst_autocheck pegelwart)
