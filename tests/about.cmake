# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The About window: its text rules without a window, and the dialog itself on the offscreen
# platform with a recording opener and a pinned date.
pw_add_test(tst_aboutinfo SOURCES tst_aboutinfo.cpp LIBS pw_window)
pw_add_test(tst_aboutdialog SOURCES tst_aboutdialog.cpp LIBS pw_window_gui)
