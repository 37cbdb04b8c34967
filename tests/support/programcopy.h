// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDir>
#include <QFile>
#include <QString>

/// Copies the built program, alone, into folder, so that the copy keeps its account fields in that
/// folder. Returns the copy's path, or an empty string when the copy failed. A copy already there
/// is kept.
inline QString copyProgramInto(const QString& folder)
{
    const QString copy = QDir(folder).filePath(QStringLiteral("pegelwart"));
    if (!QFile::exists(copy) && !QFile::copy(QStringLiteral(PW_PROGRAM), copy)) {
        return {};
    }
    return copy;
}
