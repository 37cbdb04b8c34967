// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/figurecheck.h"

#include <cmath>

namespace {

// Only a figure read as a Number has its value checked; NotFinite and BeyondSingle decide at once,
// whatever the value.
FigureFault faultOf(float trafficMB, FigureKind figure)
{
    switch (figure) {
    case FigureKind::NotFinite:
        return FigureFault::NotFinite;
    case FigureKind::BeyondSingle:
        return FigureFault::BeyondSingle;
    case FigureKind::Number:
        break;
    }
    if (!std::isfinite(trafficMB)) {
        return FigureFault::NotFinite;
    }
    // -0.0 does not compare below 0, so it is no fault; -1.5 gives Negative.
    return trafficMB < 0 ? FigureFault::Negative : FigureFault::None;
}

} // namespace

FigureFault findFigureFault(const QList<TrafficRow>& months)
{
    // Walks newest first, so with months oldest first as [-1, NaN] the result is NotFinite, the
    // newest month's fault.
    for (auto month = months.crbegin(); month != months.crend(); ++month) {
        if (const FigureFault fault = faultOf(month->trafficMB, month->figure); fault != FigureFault::None) {
            return fault;
        }
    }
    return FigureFault::None;
}

FigureFault findFigureFault(const TrafficMonths& months)
{
    // The same newest-first walk by index; with no months i starts at -1 and None is returned.
    for (qsizetype i = months.size() - 1; i >= 0; --i) {
        if (const FigureFault fault = faultOf(months.trafficMB(i), months.figure(i)); fault != FigureFault::None) {
            return fault;
        }
    }
    return FigureFault::None;
}
