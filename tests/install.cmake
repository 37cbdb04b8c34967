# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# An install into a temporary prefix: its tree with the monitoring plugin, its validated desktop
# files, no build path in the programs, no library of their own, the plugin free of the window's
# libraries, the window shown and the 3-D chart drawn from the installed folder (under Xvfb).
# The probe is not a test of its own: it is copied beside the installed program and run there.
# Both tests install the build that is installed and packaged: optimised, with Debian's hardening
# flags (the preset "bench" is the preset "release" with the benchmarks; scripts/test.sh builds it
# before it runs the tests).
set(PW_PACKAGED_BUILD_DIR ${PROJECT_SOURCE_DIR}/build-bench CACHE PATH
    "The release build that the install tests install and package")
add_executable(tst_installed3d tst_installed3d.cpp)
target_link_libraries(tst_installed3d PRIVATE pw_chart_gui Qt6::Test)
add_test(NAME install_tree COMMAND ${PW_TEST_RUNNER} --xvfb -- ${CMAKE_CURRENT_SOURCE_DIR}/install/check-install.sh
                                   ${PW_PACKAGED_BUILD_DIR} $<TARGET_FILE:tst_installed3d>)
set_tests_properties(install_tree PROPERTIES LABELS "xvfb;install" TIMEOUT 300)
# The Debian package, built and unpacked into a temporary folder; never installed.
add_test(NAME install_deb COMMAND ${PW_TEST_RUNNER} -- ${CMAKE_CURRENT_SOURCE_DIR}/install/check-deb.sh
                                  ${PW_PACKAGED_BUILD_DIR})
set_tests_properties(install_deb PROPERTIES LABELS install TIMEOUT 300)
# Both install from the same build folder, and cmake --install writes its manifest there.
set_tests_properties(install_tree install_deb PROPERTIES RESOURCE_LOCK pegelwart_install)
