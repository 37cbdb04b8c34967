// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "check/trafficchart.h"

#include <functional>

/// A TrafficChart that makes the chart doing the drawing only once something is to be seen, so
/// that a window that never shows a chart never loads the chart library. Until then it keeps what
/// the chart is told (kind, legend, rows, visibility) and hands it on once the chart exists; from
/// then on it passes every call through.
class DeferredChart : public TrafficChart
{
public:
    /// Makes the chart; the chart lives as long as this, and nullptr means it cannot be made.
    using Factory = std::function<TrafficChart*()>;

    explicit DeferredChart(Factory makeChart);

    /// Makes the chart now, if it is not made yet; the chart, or nullptr where it cannot be made.
    TrafficChart* made();
    /// True once the chart has been made.
    bool isMade() const { return m_chart != nullptr; }

    void setChartKind(ChartKind kind) override;
    ChartKind chartKind() const override;
    void setChartVisible(bool visible) override;
    bool isChartVisible() const override;
    void setShowLegend(bool show) override;
    void showRows(const QList<ChartRow>& rows) override;

private:
    Factory m_makeChart;
    TrafficChart* m_chart = nullptr;
    bool m_cannotMake = false;
    /// What the chart is told until it exists.
    ChartKind m_kind = ChartKind::TwoD;
    bool m_visible = false;
    bool m_showLegend = false;
    QList<ChartRow> m_rows;
};
