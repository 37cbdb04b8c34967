// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"
#include "app/processhardening.h"
#include "app/programinfo.h"
#include "app/programmodule.h"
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
        // Help, version and a faulty command line are answered without loading the check.
        if (const std::optional<CheckAnswer> answer = answerWithoutCheck(parseCheckCommand(arguments))) {
            QTextStream(stdout) << answer->text;
            return answer->exitCode;
        }
        return ProgramModule::runCheck(argc, argv);
    }
    // The window never reads the headless check's password; a program it starts must not see it.
    ProcessHardening::forgetPasswordVariable();
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.request != CommandLine::Request::Run) {
        // Answered without a display, so it works on a terminal of its own.
        QTextStream(stdout) << commandLine.text;
        return 0;
    }
    return ProgramModule::runWindow(argc, argv, commandLine.mode);
}
