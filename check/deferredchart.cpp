// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/deferredchart.h"

#include <utility>

DeferredChart::DeferredChart(Factory makeChart)
    : m_makeChart(std::move(makeChart))
{}

TrafficChart* DeferredChart::made()
{
    // Once the chart exists, or making it has failed, the factory is never called again; after a
    // failure every call returns nullptr.
    if (m_chart || m_cannotMake) {
        return m_chart;
    }
    // An empty factory counts as one that cannot make the chart.
    m_chart = m_makeChart ? m_makeChart() : nullptr;
    if (!m_chart) {
        m_cannotMake = true;
        return nullptr;
    }
    // The kept settings are handed on with visibility last, so the chart gets its kind, legend and
    // rows before it is shown; the rows are moved out, leaving m_rows empty.
    m_chart->setChartKind(m_kind);
    m_chart->setShowLegend(m_showLegend);
    m_chart->showRows(std::exchange(m_rows, {}));
    m_chart->setChartVisible(m_visible);
    return m_chart;
}

void DeferredChart::setChartKind(ChartKind kind)
{
    if (m_chart) {
        m_chart->setChartKind(kind);
    } else {
        m_kind = kind;
    }
}

ChartKind DeferredChart::chartKind() const
{
    return m_chart ? m_chart->chartKind() : m_kind;
}

void DeferredChart::setChartVisible(bool visible)
{
    if (m_chart) {
        m_chart->setChartVisible(visible);
        return;
    }
    // Visibility is kept before making, so made() hands it on; only showing makes the chart,
    // hiding never does.
    m_visible = visible;
    if (visible) {
        made();
    }
}

bool DeferredChart::isChartVisible() const
{
    // A chart that cannot be made shows nothing.
    return m_chart ? m_chart->isChartVisible() : false;
}

void DeferredChart::setShowLegend(bool show)
{
    if (m_chart) {
        m_chart->setShowLegend(show);
    } else {
        m_showLegend = show;
    }
}

void DeferredChart::showRows(const QList<ChartRow>& rows)
{
    if (m_chart) {
        m_chart->showRows(rows);
    } else {
        // Only the latest rows are kept until the chart exists; earlier ones are replaced.
        m_rows = rows;
    }
}
