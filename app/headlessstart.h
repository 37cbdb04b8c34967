// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace HeadlessStart {

/// `pegelwart --check` from its command line to its end: no window, tray, session or instance
/// guard, and none of the window's libraries loaded. Returns the exit code (the check's status).
int run(int argc, char* argv[]);

} // namespace HeadlessStart
