// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "chart/chartgrid.h"
#include "check/trafficchart.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

class QCategoryAxis;
class QGraphicsSimpleTextItem;
class QChart;
class QChartView;
class QLabel;
class QStackedLayout;
class QValueAxis;
class StepChart3DView;

/// The chart of the monthly traffic beside the limit, drawn as a 2-D step chart with Qt Charts or
/// as a 3-D step chart painted in a projection of its own. Changes are gathered and redrawn once
/// the event loop runs. Hidden until setChartVisible(true); neither drawing is built before it is
/// needed.
class ChartControl : public QWidget, public TrafficChart
{
    Q_OBJECT

public:
    explicit ChartControl(QWidget* parent = nullptr);
    ~ChartControl() override;

    /// While the chart is hidden, the drawing waits until it is shown.
    void setChartKind(ChartKind kind) override;
    /// The kind asked for; drawing() tells what is on screen.
    ChartKind chartKind() const override;
    void setChartVisible(bool visible) override;
    bool isChartVisible() const override;
    void setShowLegend(bool show) override;
    /// Column 1 holds the traffic, column 2 the limit.
    void showRows(const QList<ChartRow>& rows) override;

    /// Redraws now if a change is still waiting for its redraw.
    void refresh();

    int rowCount() const;
    int columnCount() const;
    /// The label as it was given (1-based row); empty outside the grid.
    QString rowLabel(int row) const;
    /// The value of a cell (1-based); 0 outside the grid.
    double value(int row, int column) const;
    /// "Traffic" for column 1, "Limit" for column 2, "Spalte n" for further ones.
    static QString columnLabel(int column);
    bool legendVisible() const;
    QString title() const;

    /// What is on screen: the kind asked for once the chart has been shown.
    ChartKind drawing() const;
    /// The 2-D chart with its series and axes as last drawn; built on first use.
    QChart* chart2D() const;
    /// The 3-D drawing once it exists, otherwise nullptr.
    StepChart3DView* view3D() const;
    /// The month labels drawn under the 2-D chart's steps, as last placed.
    QList<QGraphicsSimpleTextItem*> monthLabels2D() const;
    /// The line over the 2-D chart that names the newest month's traffic and share of the limit.
    QString currentMonthText() const;
    /// How often a drawing was rebuilt.
    int redrawCount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUp2D();
    void ensure2D();
    void ensure3D();
    void showDrawing();
    void markDirty();
    void scheduleRefresh();
    void rebuild2D();
    void createSeries2D(bool filled);
    void fillSeries2D(bool withData);
    void rebuildCategories2D();
    void placeMonthLabels2D();
    void rebuildValueAxis2D();
    void updateCurrentMonth2D();
    void showRowToolTip(const QPointF& point, bool entered);
    void rebuild3D();
    void updateLegend();
    RowLabelLayout labelLayout() const;
    QColor columnColor(int column) const;

    ChartGrid m_grid;
    ChartKind m_kind = ChartKind::TwoD;
    bool m_showLegend = false;

    bool m_dirty2D = true;
    bool m_dirty3D = true;
    bool m_refreshQueued = false;
    int m_redrawCount = 0;
    RowLabelLayout m_labelLayout;
    bool m_filled2D = false;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_page2D = nullptr;
    QLabel* m_currentMonth = nullptr;
    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QCategoryAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    QList<QGraphicsSimpleTextItem*> m_monthLabels;

    QWidget* m_page3D = nullptr;
    QLabel* m_legend3D = nullptr;
    StepChart3DView* m_view3D = nullptr;
};
