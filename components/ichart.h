#pragma once

#include <QString>

/// What the core requires of the chart that shows the monthly traffic: a grid of rows x columns
/// with a label per row and a value per cell, redrawn on its own after changes. Column 1 is
/// "Traffic", column 2 "Limit"; rows and columns count from 1.
class IChart
{
public:
    virtual ~IChart() = default;

    /// 6 draws a 3-D step chart, 7 a 2-D step chart.
    virtual void setChartType(int type) = 0;
    virtual int chartType() const = 0;
    virtual void setChartVisible(bool visible) = 0;
    virtual bool isChartVisible() const = 0;
    virtual void setShowLegend(bool show) = 0;
    virtual void setColumnCount(int count) = 0;
    /// Exactly count rows afterwards; rows beyond it disappear.
    virtual void setRowCount(int count) = 0;
    /// Select the current cell for the next setRowLabel or setData.
    virtual void setColumn(int column) = 0;
    virtual void setRow(int row) = 0;
    virtual void setRowLabel(const QString& label) = 0;
    /// The value of the current cell, as the text form of a number.
    virtual void setData(const QString& value) = 0;
};
