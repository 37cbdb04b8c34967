// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chart3d.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

QStringList chart3DModuleCandidates(const QString& appFolder)
{
    // Code loaded here runs in the process that holds the account password: look only below the
    // program's own folder, which is as trustworthy as the program itself.
    const QDir folder(appFolder);
    const QString name = QStringLiteral(PW_CHART3D_FILE_NAME);
    return {QDir::cleanPath(folder.filePath(QStringLiteral(PW_CHART3D_PRIVATE_DIR "/") + name)), folder.filePath(name)};
}

Chart3DFactory loadChart3DFactory(const QStringList& candidates)
{
    for (const QString& path : candidates) {
        if (!QFileInfo::exists(path)) {
            continue;
        }
        // The library stays loaded for good: the graph's code runs as long as any graph exists.
        QLibrary library(path);
        if (auto factory = reinterpret_cast<Chart3DFactory>(library.resolve(kChart3DFactorySymbol))) {
            return factory;
        }
    }
    return nullptr;
}

std::unique_ptr<Chart3DView> createChart3DView(QWidget* parent)
{
    static const Chart3DFactory factory =
        loadChart3DFactory(chart3DModuleCandidates(QCoreApplication::applicationDirPath()));
    return std::unique_ptr<Chart3DView>(factory ? factory(parent) : nullptr);
}
