# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The chart's grid and scale arithmetic without a window.
pw_add_test(tst_chartgrid SOURCES tst_chartgrid.cpp LIBS pw_chart)
# The chart control: 2-D drawing on the offscreen platform (where 3-D must fall back), the real
# 3-D graph under Xvfb with Mesa's software OpenGL.
pw_add_test(tst_chartcontrol SOURCES tst_chartcontrol.cpp LIBS pw_chart_gui)
target_compile_definitions(tst_chartcontrol PRIVATE PW_CHART3D_FILE_NAME="$<TARGET_FILE_NAME:pw_chart3d>")
# The 3-D graph is drawn by the module pw_chart3d, loaded at run time; the test reads the graph
# through Qt Data Visualization itself.
pw_add_test(tst_chartcontrol3d SOURCES tst_chartcontrol3d.cpp LIBS pw_chart_gui Qt6::DataVisualization XVFB)
target_compile_definitions(tst_chartcontrol3d PRIVATE PW_CHART3D_FILE_NAME="$<TARGET_FILE_NAME:pw_chart3d>")
# The program looks for its 3-D module beside itself (or in its installed private folder), so the
# programs that draw 3-D are built into the folder that holds the module, as the program is.
set_target_properties(tst_chartcontrol tst_chartcontrol3d PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# The README's pictures, taken by scripts/take-pictures.sh; not a test, so that no test run
# rewrites the pictures of the source tree.
add_executable(pw_take_pictures EXCLUDE_FROM_ALL pictures.cpp)
target_link_libraries(pw_take_pictures PRIVATE pw_testsupport pw_window_gui Qt6::Test Qt6::DataVisualization)
target_compile_definitions(pw_take_pictures PRIVATE PW_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
                                                    PW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_target_properties(pw_take_pictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_dependencies(pw_take_pictures pw_chart3d)
