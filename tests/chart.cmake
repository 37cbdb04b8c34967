# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The chart's grid and scale arithmetic, and the 3-D chart's projection and painting order, without
# a window.
pw_add_test(tst_chartgrid SOURCES tst_chartgrid.cpp LIBS pw_chart)
pw_add_test(tst_stepchart3d SOURCES tst_stepchart3d.cpp LIBS pw_chart)
# The chart control on the offscreen platform: the 2-D drawing, and the 3-D chart, which the window
# paints itself and so needs no graphics card.
pw_add_test(tst_chartcontrol SOURCES tst_chartcontrol.cpp LIBS pw_chart_gui)
pw_add_test(tst_chartcontrol3d SOURCES tst_chartcontrol3d.cpp LIBS pw_chart_gui)
# The README's pictures, taken by scripts/take-pictures.sh; not a test, so that no test run
# rewrites the pictures of the source tree.
add_executable(pw_take_pictures EXCLUDE_FROM_ALL pictures.cpp)
target_link_libraries(pw_take_pictures PRIVATE pw_testsupport pw_window_gui Qt6::Test)
target_compile_definitions(pw_take_pictures PRIVATE PW_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                                    PW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(pw_take_pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
