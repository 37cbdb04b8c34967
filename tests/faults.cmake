# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# Network faults as the user meets them: the real window against the in-test server on 127.0.0.1,
# one fault per row (refused, unknown host, silence, slow and cut transfers, error statuses,
# oversized and endless bodies, a redirect loop, compressed pages, bytes that are not HTTP).
pw_add_test(tst_networkfaults SOURCES tst_networkfaults.cpp LIBS pw_window_gui)
