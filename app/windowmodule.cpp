// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windowmodule.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QTextStream>

namespace WindowModule {

QStringList candidatePaths(const QString& programFolder)
{
    const QDir folder(programFolder);
    return {QDir::cleanPath(folder.filePath(QStringLiteral(PW_WINDOW_MODULE_FROM_BINDIR))),
            folder.filePath(QStringLiteral(PW_WINDOW_MODULE_NAME))};
}

int run(int argc, char* argv[], StartMode mode)
{
    // The program's own file, not argv[0]: the module comes only from where the program lies.
    const QString programFolder = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
    QString reason = QStringLiteral("nicht gefunden");
    for (const QString& path : candidatePaths(programFolder)) {
        if (!QFileInfo::exists(path)) {
            continue;
        }
        QLibrary module(path);
        const auto entry = reinterpret_cast<Entry>(module.resolve(EntryName));
        if (entry) {
            // Never unloaded: the window's objects and Qt's own hooks live in it until the end.
            return entry(argc, argv, int(mode));
        }
        reason = module.errorString();
        break;
    }
    QTextStream(stderr) << QStringLiteral("Pegelwart: Das Programmfenster lässt sich nicht laden (%1: %2). Bitte "
                                          "installieren Sie das Programm neu.\n")
                               .arg(QStringLiteral(PW_WINDOW_MODULE_NAME), reason);
    return 1;
}

} // namespace WindowModule
