# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Which mode the command line asks for, and the real programs' answers without a display:
# pegelwart, a lone copy of it, and the monitoring plugin check_pegelwart.
pw_add_test(tst_commandline SOURCES tst_commandline.cpp LIBS pw_app)
target_compile_definitions(tst_commandline PRIVATE PW_PROGRAM="$<TARGET_FILE:pegelwart>"
                                                   PW_CHECK_PLUGIN="$<TARGET_FILE:check_pegelwart>")
add_dependencies(tst_commandline pegelwart check_pegelwart)
# What start-up does to the process before it holds a password: no core dumps, no password in the
# environment of the programs it starts.
pw_add_test(tst_processhardening SOURCES tst_processhardening.cpp LIBS pw_app)
