// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProcess>
#include <QString>

/// Whether the program that process runs shows its main window ("Pegelwart") on the test's X
/// display, as xdotool finds it.
inline bool programWindowShown(const QProcess& program)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(program.processId()), QStringLiteral("--name"),
                  QStringLiteral("^Pegelwart$")});
    return search.waitForFinished(10000) && search.exitCode() == 0;
}
