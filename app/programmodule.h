// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "check/startmode.h"

#include <QString>
#include <QStringList>

/// The program is split into modules that it loads only when it needs them, so that no run loads
/// libraries it does not use: the headless check never loads the widgets, and the window shows
/// its first frame without the network stack and the chart library. Each module exports plain
/// functions; a module, once loaded, stays until the end.
namespace ProgramModule {

enum class Module {
    Window,  ///< the window program (widgets, desktop, tray)
    Check,   ///< the headless check (network stack, keyring)
    Traffic, ///< what the window needs once it checks: the HTTP client and the chart
};

/// The window module's entry: (argc, argv, start mode as int), returns the exit code.
using WindowEntry = int (*)(int, char**, int);
inline constexpr char WindowEntryName[] = "pegelwartRunWindow";
/// The check module's entry: (argc, argv), returns the exit code (the check's status).
using CheckEntry = int (*)(int, char**);
inline constexpr char CheckEntryName[] = "pegelwartRunCheck";
/// The traffic module's entry: fills in the window's parts (a WindowParts).
using TrafficEntry = void (*)(void*);
inline constexpr char TrafficEntryName[] = "pegelwartWindowParts";

/// The module's file name.
QString fileName(Module module);

/// Where the module is looked for, in this order: where an installation puts it, relative to the
/// program's folder; then beside the program, as in the build folder.
QStringList candidatePaths(const QString& programFolder, Module module);

/// Loads the module and finds its function symbol; nullptr when either fails, with the reason in
/// reason (German, for the user).
void* resolve(Module module, const char* symbol, QString& reason);

/// Loads the window's module and runs the window program in it. When the module cannot be
/// loaded, says so in German on standard error and returns 1.
int runWindow(int argc, char* argv[], StartMode mode);

/// Loads the check's module and runs the headless check in it. When the module cannot be loaded,
/// says so as the check's UNKNOWN result and returns its status, 3.
int runCheck(int argc, char* argv[]);

} // namespace ProgramModule
