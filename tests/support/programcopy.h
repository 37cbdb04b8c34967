// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

/// Copies the built program into folder, with the window's module that it loads from beside itself,
/// so that the copy keeps its account fields in that folder. Returns the copy's path, or an empty
/// string when a copy failed. A copy already there is kept.
inline QString copyProgramInto(const QString& folder)
{
    const QString program = QStringLiteral(PW_PROGRAM);
    const QString module = QFileInfo(program).dir().filePath(QStringLiteral("pegelwart-window.so"));
    const QDir target(folder);
    const QString programCopy = target.filePath(QStringLiteral("pegelwart"));
    const QString moduleCopy = target.filePath(QStringLiteral("pegelwart-window.so"));
    if (!QFile::exists(programCopy) && !QFile::copy(program, programCopy)) {
        return {};
    }
    if (!QFile::exists(moduleCopy) && !QFile::copy(module, moduleCopy)) {
        return {};
    }
    return programCopy;
}
