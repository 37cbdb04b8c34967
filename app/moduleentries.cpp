// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The exports of the program's modules: each module is built with the one entry that is its own
// (PW_MODULE_WINDOW, PW_MODULE_CHECK or PW_MODULE_TRAFFIC).

#include "app/programmodule.h"

#include <QtGlobal>

#include <type_traits>

#if defined(PW_MODULE_WINDOW)
#include "app/startup.h"

extern "C" Q_DECL_EXPORT int pegelwartRunWindow(int argc, char** argv, int mode)
{
    return Startup::run(argc, argv, StartMode(mode));
}
static_assert(std::is_same_v<decltype(&pegelwartRunWindow), ProgramModule::WindowEntry>);

#elif defined(PW_MODULE_CHECK)
#include "app/headlessstart.h"

extern "C" Q_DECL_EXPORT int pegelwartRunCheck(int argc, char** argv)
{
    return HeadlessStart::run(argc, argv);
}
static_assert(std::is_same_v<decltype(&pegelwartRunCheck), ProgramModule::CheckEntry>);

#elif defined(PW_MODULE_TRAFFIC)
#include "window/windowparts.h"

extern "C" Q_DECL_EXPORT void pegelwartWindowParts(void* parts)
{
    *static_cast<WindowParts*>(parts) = linkedWindowParts();
}
static_assert(std::is_same_v<decltype(&pegelwartWindowParts), ProgramModule::TrafficEntry>);

#else
#error "Build the module with the define of its entry"
#endif
