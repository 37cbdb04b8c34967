// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"
#include "app/headlessstart.h"
#include "app/processhardening.h"
#include "app/programinfo.h"
#include "app/startup.h"
#include "monitor/checkcommand.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // Before anything holds a password: the typed one in the window, the headless check's from
    // its file or the environment.
    ProcessHardening::disableCoreDumps();
    ProgramInfo::describe();
    const QStringList arguments = commandArguments(argc, argv);
    if (isCheckCommand(arguments)) {
        return HeadlessStart::run(argc, argv, parseCheckCommand(arguments));
    }
    // The window never reads the headless check's password; a program it starts must not see it.
    ProcessHardening::forgetPasswordVariable();
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.request != CommandLine::Request::Run) {
        // Answered without a display, so it works on a terminal of its own.
        QCoreApplication app(argc, argv);
        QTextStream(stdout) << commandLine.text;
        return 0;
    }
    return Startup::run(argc, argv, commandLine.mode);
}
