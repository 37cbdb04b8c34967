# SPDX-FileCopyrightText: 2004-2026 Korvex Software
# SPDX-License-Identifier: GPL-3.0-or-later
# The HTTP client against the in-test server, and the connection probes.
pw_add_test(tst_pagefetcher SOURCES tst_pagefetcher.cpp LIBS pw_net_http)
pw_add_test(tst_connectionprobe SOURCES tst_connectionprobe.cpp LIBS pw_net)
pw_add_test(tst_networkmanagerprobe SOURCES tst_networkmanagerprobe.cpp LIBS pw_net_dbus)
