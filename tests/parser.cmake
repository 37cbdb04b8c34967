# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Number reader, tag splitter and statistics page parser.
pw_add_test(tst_numbers SOURCES tst_numbers.cpp LIBS pw_util)
pw_add_test(tst_trafficparser SOURCES tst_trafficparser.cpp LIBS pw_pagereference)
