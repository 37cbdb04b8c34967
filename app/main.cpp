// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"
#include "app/headlessstart.h"
#include "app/processhardening.h"
#include "app/programinfo.h"
#include "app/windowmodule.h"
#include "monitor/checkcommand.h"

#include <QTextStream>

int main(int argc, char* argv[])
{
    // Before anything holds a password: the typed one in the window, the headless check's from
    // its file or the environment.
    ProcessHardening::disableCoreDumps();
    ProgramInfo::describe();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (isCheckCommand(arguments)) {
        return HeadlessStart::run(argc, argv, arguments);
    }
    // The window never reads the headless check's password; a program it starts must not see it.
    ProcessHardening::forgetPasswordVariable();
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.request != CommandLine::Request::Run) {
        // Answered without a display, so it works on a terminal of its own.
        QTextStream(stdout) << commandLine.text;
        return 0;
    }
    return WindowModule::run(argc, argv, commandLine.mode);
}
