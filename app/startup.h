// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "check/startmode.h"

class ConnectionProbe;
class QCoreApplication;

namespace Startup {

/// Names the program, its maker, its version and its desktop entry for Qt (settings, command line,
/// dialogs, the application id the desktop sees).
void describeApplication();
/// Installs Qt's German translations for Qt's own texts (standard buttons, dialogs) in app,
/// whatever the locale, since the program speaks German only. False when they are not installed;
/// Qt's texts then stay English.
bool loadQtTranslations(QCoreApplication& app);
/// True when the probe can tell whether the machine is online; otherwise tells the user, in a
/// message box, that the program cannot run here, and returns false.
bool passConnectionGate(ConnectionProbe& probe);
/// The window program in the given mode from its start to its end; returns the exit code. The
/// command line's own answers (help, version, the headless check) are given before.
int run(int argc, char* argv[], StartMode mode);

} // namespace Startup
