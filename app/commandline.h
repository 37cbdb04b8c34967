// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "check/startmode.h"
#include "monitor/checkcommand.h"

#include <QString>
#include <QStringList>

#include <optional>

/// What the command line asks for.
struct CommandLine
{
    enum class Request { Run, ShowHelp, ShowVersion };
    Request request = Request::Run;
    StartMode mode = StartMode::Interactive;
    /// The text to print for ShowHelp and ShowVersion.
    QString text;
};

/// The program's arguments as main() received them, its name first, read as the locale writes them.
QStringList commandArguments(int argc, char* argv[]);

/// Reads the program's arguments (the program's name first). "--help"/"-h" and "--version"/"-v"
/// ask for their text; "/AUTOSTART" alone, in any letter case and with blanks around it, starts
/// the automatic check; any other argument starts the program normally.
CommandLine parseCommandLine(const QStringList& arguments);

/// What `--check` prints when its command line asks for help or the version or is invalid.
struct CheckAnswer
{
    QString text;
    int exitCode = 0;
};

/// The answer to a `--check` command line that needs no check (help, version, invalid
/// arguments); nothing for a check to run.
std::optional<CheckAnswer> answerWithoutCheck(const CheckCommand& command);
