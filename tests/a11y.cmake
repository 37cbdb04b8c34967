# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The main window as a screen reader reads it: the real AT-SPI tree of the running program under Xvfb.
add_test(NAME a11y_mainwindow COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/a11y/run-a11y.sh $<TARGET_FILE:pegelwart>)
set_tests_properties(a11y_mainwindow PROPERTIES LABELS xvfb TIMEOUT 120 ENVIRONMENT LANG=de_DE.UTF-8)
