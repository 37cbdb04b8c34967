// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/hicoloricon.h"

#include <QStandardPaths>

bool hicolorHasAppIcon(const QString& name)
{
    // An empty name or one with a slash is no plain icon name and finds nothing.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))) {
        return false;
    }
    QStringList files{QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(name)};
    // Scalable SVG first, then PNGs from 16 to 512 pixels: ten names, each looked up in every XDG
    // data folder until one exists.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        files << QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(name);
    }
    for (const QString& file : std::as_const(files)) {
        if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, file).isEmpty()) {
            return true;
        }
    }
    return false;
}
