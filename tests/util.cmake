# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
pw_add_test(tst_cp1252 SOURCES tst_cp1252.cpp LIBS pw_util)
pw_add_test(tst_placeholders SOURCES tst_placeholders.cpp LIBS pw_util)
pw_add_test(tst_twips SOURCES tst_twips.cpp LIBS pw_util)
pw_add_test(tst_pagetext SOURCES tst_pagetext.cpp LIBS pw_pagereference)
