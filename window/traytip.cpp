// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/traytip.h"

QString trayTipText(const QString& tip)
{
    constexpr qsizetype MaxTipLength = 63;
    return tip.left(MaxTipLength);
}
