// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/figurecheck.h"

#include <cmath>

namespace {

FigureFault faultOf(const TrafficRow& month)
{
    switch (month.figure) {
    case FigureKind::NotFinite:
        return FigureFault::NotFinite;
    case FigureKind::BeyondSingle:
        return FigureFault::BeyondSingle;
    case FigureKind::Number:
        break;
    }
    if (!std::isfinite(month.trafficMB)) {
        return FigureFault::NotFinite;
    }
    return month.trafficMB < 0 ? FigureFault::Negative : FigureFault::None;
}

} // namespace

FigureFault findFigureFault(const QList<TrafficRow>& months)
{
    for (auto month = months.crbegin(); month != months.crend(); ++month) {
        if (const FigureFault fault = faultOf(*month); fault != FigureFault::None) {
            return fault;
        }
    }
    return FigureFault::None;
}
