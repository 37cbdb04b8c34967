// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "monitor/checkoptions.h"
// A refused command line is answered as a check's result, in the plugin format.
#include "monitor/pluginoutput.h"

#include <QString>
#include <QStringList>

/// What the command line of the headless check asks for.
struct CheckCommand
{
    enum class Request { Run, ShowHelp, ShowVersion, Invalid };
    Request request = Request::Run;
    CheckOptions options;
    /// Why the arguments are invalid, for Invalid.
    QString error;
};

/// True when the arguments (the program's name first) ask for the headless check.
bool isCheckCommand(const QStringList& arguments);
/// Reads the arguments of the headless check (the program's name first). Every refusal is in
/// German. The warning threshold is never above the critical one: a -w above -c is refused, and
/// without -w it is 90 or -c, whichever is lower.
CheckCommand parseCheckCommand(const QStringList& arguments);
/// The help text of the headless check.
QString checkHelpText();
