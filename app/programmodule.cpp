// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/programmodule.h"

#include "monitor/checkcommand.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QTextStream>

namespace ProgramModule {

QString fileName(Module module)
{
    switch (module) {
    case Module::Window:
        return QStringLiteral("pegelwart-window.so");
    case Module::Check:
        return QStringLiteral("pegelwart-check.so");
    case Module::Traffic:
        return QStringLiteral("pegelwart-traffic.so");
    }
    return {};
}

QStringList candidatePaths(const QString& programFolder, Module module)
{
    const QDir folder(programFolder);
    const QDir installed(QDir::cleanPath(folder.filePath(QStringLiteral(PW_MODULE_DIR_FROM_BINDIR))));
    return {installed.filePath(fileName(module)), folder.filePath(fileName(module))};
}

void* resolve(Module module, const char* symbol, QString& reason)
{
    // The program's own file, not argv[0]: the modules come only from where the program lies.
    const QString programFolder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    for (const QString& path : candidatePaths(programFolder, module)) {
        if (!QFileInfo::exists(path)) {
            continue;
        }
        QLibrary library(path);
        if (void* function = reinterpret_cast<void*>(library.resolve(symbol))) {
            // Never unloaded: the objects it makes and Qt's own hooks live in it until the end.
            return function;
        }
        reason = library.errorString();
        return nullptr;
    }
    reason = QStringLiteral("nicht gefunden");
    return nullptr;
}

int runWindow(int argc, char* argv[], StartMode mode)
{
    QString reason;
    if (const auto entry = reinterpret_cast<WindowEntry>(resolve(Module::Window, WindowEntryName, reason))) {
        return entry(argc, argv, int(mode));
    }
    QTextStream(stderr) << QStringLiteral("Pegelwart: Das Programmfenster lässt sich nicht laden (%1: %2). Bitte "
                                          "installieren Sie das Programm neu.\n")
                               .arg(fileName(Module::Window), reason);
    return 1;
}

int runCheck(int argc, char* argv[])
{
    QString reason;
    if (const auto entry = reinterpret_cast<CheckEntry>(resolve(Module::Check, CheckEntryName, reason))) {
        return entry(argc, argv);
    }
    // The monitoring engine reads the first line of standard output and the exit status.
    const QString cause = QStringLiteral("Die Prüfung lässt sich nicht laden (%1: %2); bitte das Programm neu "
                                         "installieren")
                              .arg(fileName(Module::Check), reason);
    QTextStream(stdout) << formatPluginOutput(failedCheck(CheckStatus::Unknown, cause, {}));
    return int(CheckStatus::Unknown);
}

} // namespace ProgramModule
