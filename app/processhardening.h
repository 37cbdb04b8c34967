// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/// What the program does to its own process before it handles a secret: the typed password and
/// the one from the environment must not outlive it in a file or reach another program.
namespace ProcessHardening {

/// Turns core dumps off for this process (a dump holds the memory, and with it the password) and
/// makes it non-dumpable, so no other process of the user can read its memory either. Returns
/// whether both took effect.
bool disableCoreDumps();
/// Removes PEGELWART_PASSWORD, which only the headless check reads, from the environment, so that
/// no program started from the window (a browser, say) inherits it.
void forgetPasswordVariable();

} // namespace ProcessHardening
