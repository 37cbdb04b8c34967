#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>

/// A value axis from a round number to a round number in equal round steps.
struct ChartScale
{
    double low = 0;
    double high = 1;
    int segments = 1;

    /// The scale for values from low to high: it starts at 0 or, for negative values, below low, and
    /// ends a little above high, in steps of 1, 2, 2.5 or 5 times a power of ten.
    static ChartScale around(double low, double high);
    /// printf-style format of the axis labels, with as many decimals as a step needs.
    QString labelFormat() const;
    bool operator==(const ChartScale&) const = default;
};

/// How the row labels stand under the rows: turned by angle degrees, on every step-th row.
struct RowLabelLayout
{
    int angle = 0;
    int step = 1;
    bool operator==(const RowLabelLayout&) const = default;
};

/// The figures a chart draws: rows, each with a label and one value per column. Rows and columns
/// count from 1; reading outside the grid gives an empty label and 0.
class ChartGrid
{
public:
    /// The most rows the grid holds.
    static constexpr int MaxRows = 32767;
    static constexpr int MaxColumns = 255;

    struct Row
    {
        QString label;
        /// Column 1 first.
        QList<double> values;
    };

    /// Replaces the grid by columnCount columns and the given rows, oldest first. Of more than
    /// MaxRows rows only the newest (last) are kept. Missing values are 0, values beyond the
    /// column count are dropped, and so is a value that is not a finite single-precision number:
    /// it reads as 0.
    void setRows(int columnCount, const QList<Row>& rows);

    int rowCount() const;
    int columnCount() const;
    /// The label as it was given.
    QString rowLabel(int row) const;
    double value(int row, int column) const;
    /// "Traffic" for column 1, "Limit" for column 2, "Spalte n" for further ones.
    static QString columnLabel(int column);

    /// The values of a column, row by row.
    QList<double> columnValues(int column) const;
    /// A column as a staircase: row r runs from x = r - 1 to x = r at its value.
    QList<QPointF> stepPoints(int column) const;
    /// The newest row's traffic (column 1) and, where column 2 holds a positive limit, its share
    /// of that limit in whole percent, as "412,87 MB · 41 %"; empty for an empty grid.
    QString newestRowSummary() const;
    /// The value axis that holds every value of the grid.
    ChartScale valueScale() const;

    /// The layout of the row labels along an axis axisWidth pixels wide, which it shares among the
    /// rows and one slot more. uprightRoom is the room one upright label takes along the axis;
    /// flatRoom(label) the room a label takes lying flat. Labels lie flat where every one fits its
    /// row; otherwise they stand upright, on every row where there is room for that, else on every
    /// step-th row.
    RowLabelLayout labelLayout(double axisWidth, int uprightRoom,
                               const std::function<int(const QString&)>& flatRoom) const;
    /// The smallest step at which at most maxLabels rows carry a label.
    int labelStepFor(int maxLabels) const;
    /// The rows that carry a label on every step-th row, ascending. They are counted back from the
    /// last row, so that the newest row always keeps its label.
    QList<int> labelledRows(int step) const;
    /// The trimmed labels of rows, equal ones told apart by trailing zero-width spaces, for an axis
    /// that keeps only one of equal labels.
    QStringList distinctLabels(const QList<int>& rows) const;

private:
    bool contains(int row, int column) const;

    QStringList m_labels;
    /// Column by column.
    QList<QList<double>> m_columns;
};
