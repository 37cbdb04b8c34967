// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>

/// How the chart draws the months.
enum class ChartKind { TwoD, ThreeD };

/// One month as the chart shows it.
struct ChartRow
{
    QString label;
    double trafficMB = 0;
    double limitMB = 0;
    bool operator==(const ChartRow&) const = default;
};

/// What the core requires of the chart that shows the monthly traffic beside the limit: two series,
/// "Traffic" and "Limit", one step per month, redrawn on its own after changes.
class TrafficChart
{
public:
    virtual ~TrafficChart() = default;

    /// Where 3-D cannot be drawn, the chart draws in 2-D and says so.
    virtual void setChartKind(ChartKind kind) = 0;
    virtual ChartKind chartKind() const = 0;
    virtual void setChartVisible(bool visible) = 0;
    virtual bool isChartVisible() const = 0;
    virtual void setShowLegend(bool show) = 0;
    /// Shows the months, oldest first, in place of what was shown. Where there are more than the
    /// chart can number, it shows the newest of them.
    virtual void showRows(const QList<ChartRow>& rows) = 0;
};
