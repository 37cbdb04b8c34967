# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The help search, the banner rule and the opening of documents over real temporary folders, and
# the main window's "&Info", "&Hilfe" and banners with a recording opener and a pinned clock.
pw_add_test(tst_helplinks SOURCES tst_helplinks.cpp LIBS pw_desktop)
pw_add_test(tst_mainwindowlinks SOURCES tst_mainwindowlinks.cpp LIBS pw_window_gui)
