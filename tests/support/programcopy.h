// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

/// Copies the built program into folder, with the modules that it loads from beside itself, so
/// that the copy keeps its account fields in that folder. Returns the copy's path, or an empty
/// string when a copy failed. A copy already there is kept.
inline QString copyProgramInto(const QString& folder)
{
    const QString program = QStringLiteral(PW_PROGRAM);
    const QDir target(folder);
    for (const char* name : {"pegelwart", "pegelwart-window.so", "pegelwart-traffic.so", "pegelwart-check.so"}) {
        const QString file = QString::fromLatin1(name);
        const QString copy = target.filePath(file);
        if (!QFile::exists(copy) && !QFile::copy(QFileInfo(program).dir().filePath(file), copy)) {
            return {};
        }
    }
    return target.filePath(QStringLiteral("pegelwart"));
}
