# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The check's rules without a window: the request address, the fetch cycle's stages against a fake
# view, and the "Auto&start" box's rules over the autostart entry in the temporary home.
pw_add_test(tst_requesturl SOURCES tst_requesturl.cpp LIBS pw_check)
pw_add_test(tst_trafficcheck SOURCES tst_trafficcheck.cpp LIBS pw_check pw_net_http)
pw_add_test(tst_autostart SOURCES tst_autostart.cpp LIBS pw_check)
