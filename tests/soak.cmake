# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# bench/soak.sh, short: one window makes 50 checks in a row against the soak's server, every check
# must come back to rest, and memory and descriptors stay flat from the 25th to the 50th. The whole
# run (bench/soak.sh 10000) is a benchmark; this keeps its driver from rotting unseen.
add_test(NAME soak_short
         COMMAND ${PW_TEST_RUNNER} -- env SOAK_DRIVER=$<TARGET_FILE:soak_driver> ${PROJECT_SOURCE_DIR}/bench/soak.sh 50)
set_tests_properties(soak_short PROPERTIES LABELS soak TIMEOUT 300)
