// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/desktopopener.h"

#include <QDesktopServices>

void DesktopOpener::openDocument(const QUrl& target, ShowMode)
{
    // Whether a handler took it is of no consequence to the caller.
    QDesktopServices::openUrl(target);
}
