# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# One instance per user, over a local socket in the temporary runtime folder.
pw_add_test(tst_singleinstance SOURCES tst_singleinstance.cpp LIBS pw_desktop)
