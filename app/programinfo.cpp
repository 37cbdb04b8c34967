// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/programinfo.h"

#include <QCoreApplication>

namespace ProgramInfo {

void describe()
{
    // QSettings builds its default paths from these names, and the version answers of both command
    // lines print them.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvex Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Pegelwart"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PEGELWART_VERSION));
}

} // namespace ProgramInfo
