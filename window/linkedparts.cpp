// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chartcontrol.h"
#include "net/pagefetcher.h"
#include "window/windowparts.h"

// Each call of makeTransfer makes a new PageFetcher. A single ChartControl fills both ChartPane
// fields, so chartControl() can cast the widget back.
WindowParts linkedWindowParts()
{
    WindowParts parts;
    parts.makeTransfer = [] { return std::make_unique<PageFetcher>(); };
    parts.makeChart = [](QWidget* parent) {
        auto* chart = new ChartControl(parent);
        return ChartPane{chart, chart};
    };
    return parts;
}
