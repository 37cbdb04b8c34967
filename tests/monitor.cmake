# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The headless check for monitoring engines: its rules and formats, and the real program against
# nginx and the in-test server without a display.
pw_add_test(tst_headlesscheck SOURCES tst_headlesscheck.cpp LIBS pw_monitor)
target_compile_definitions(tst_headlesscheck PRIVATE PW_PEGELWART="$<TARGET_FILE:pegelwart>")
add_dependencies(tst_headlesscheck pegelwart)
