// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "check/startmode.h"

#include <QString>
#include <QStringList>

/// The window's part of the program lives in a module of its own, so that the headless check and
/// the command line's answers start without loading the widget, chart and desktop libraries. The
/// module exports one function, WindowModule::EntryName, which runs the window program.
namespace WindowModule {

/// The module's entry: (argc, argv, start mode as int), returns the exit code.
using Entry = int (*)(int, char**, int);
inline constexpr char EntryName[] = "pegelwartRunWindow";

/// Where the module is looked for, in this order: where an installation puts it, relative to the
/// program's folder; then beside the program, as in the build folder.
QStringList candidatePaths(const QString& programFolder);

/// Loads the module and runs the window program in it. When the module cannot be loaded, says so
/// in German on standard error and returns 1.
int run(int argc, char* argv[], StartMode mode);

} // namespace WindowModule
