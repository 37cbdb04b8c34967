// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The window module's only export: the program loads it for the window and calls this.

#include "app/startup.h"
#include "app/windowmodule.h"

#include <QtGlobal>

#include <type_traits>

extern "C" Q_DECL_EXPORT int pegelwartRunWindow(int argc, char** argv, int mode)
{
    return Startup::run(argc, argv, StartMode(mode));
}

static_assert(std::is_same_v<decltype(&pegelwartRunWindow), WindowModule::Entry>);
