// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

struct CheckCommand;

namespace HeadlessStart {

/// The headless check, `pegelwart --check` and check_pegelwart alike, from its read command line
/// to its end: no window, tray, session or instance guard. Answers help, version and a faulty
/// command line, or runs the check. Returns the exit code (the check's status).
int run(int argc, char* argv[], const CheckCommand& command);

} // namespace HeadlessStart
