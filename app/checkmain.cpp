// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// check_pegelwart: what `pegelwart --check` does, with the same options, as a program of its own
// for monitoring engines.

#include "app/commandline.h"
#include "app/headlessstart.h"
#include "app/processhardening.h"
#include "app/programinfo.h"
#include "monitor/checkcommand.h"

int main(int argc, char* argv[])
{
    // Before the password is read from its file or the environment.
    ProcessHardening::disableCoreDumps();
    ProgramInfo::describe();
    return HeadlessStart::run(argc, argv, parseCheckCommand(commandArguments(argc, argv)));
}
