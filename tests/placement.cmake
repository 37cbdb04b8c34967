# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Window placement and the resize layout: twips arithmetic against fake forms, placement through
# the real settings file in the temporary home.
pw_add_test(tst_placement SOURCES tst_placement.cpp LIBS pw_settings)
pw_add_test(tst_resizelayout SOURCES tst_resizelayout.cpp LIBS pw_window)
