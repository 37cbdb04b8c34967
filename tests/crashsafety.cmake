# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Files that stay whole when the program is killed while writing them, and damaged files that
# the program starts with all the same.
add_executable(writeloop crashsafety/writeloop.cpp crashsafety/writeversions.h)
target_link_libraries(writeloop PRIVATE pw_check)
pw_add_test(tst_crashsafety SOURCES tst_crashsafety.cpp crashsafety/writeversions.h LIBS pw_check TIMEOUT 600)
target_compile_definitions(tst_crashsafety PRIVATE PW_WRITE_LOOP="$<TARGET_FILE:writeloop>")
add_dependencies(tst_crashsafety writeloop)
# The real program on damaged files; under Xvfb, where its window can be seen.
pw_add_test(tst_damagedfiles SOURCES tst_damagedfiles.cpp XVFB)
target_compile_definitions(tst_damagedfiles PRIVATE PW_PROGRAM="$<TARGET_FILE:pegelwart>")
add_dependencies(tst_damagedfiles pegelwart)
