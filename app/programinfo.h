// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace ProgramInfo {

/// Names the program, its maker and its version for Qt (settings paths, the command line's
/// answers, dialogs). Needs no application object, so the headless check and the window share it.
void describe();

} // namespace ProgramInfo
