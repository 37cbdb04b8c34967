// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "page/trafficmonths.h"

#include <QList>

/// Why the figures of a page cannot be a site's traffic.
enum class FigureFault {
    None,         ///< every figure can be traffic
    Negative,     ///< a month below 0 MB
    NotFinite,    ///< a month written as a value that is no finite number
    BeyondSingle, ///< a month beyond the largest single-precision figure
};

/// The fault of the newest month, in months as the page reader gives them (oldest first), whose
/// figure cannot be traffic; None when every month's can. A page with such a month is refused as a
/// whole: its other figures are not to be trusted either.
FigureFault findFigureFault(const QList<TrafficRow>& months);
/// findFigureFault() of months as the page reader keeps them.
FigureFault findFigureFault(const TrafficMonths& months);
