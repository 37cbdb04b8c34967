// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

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

/// How the row labels stand under the rows: turned by angle degrees, on every step-th row, in their
/// short form ("Dez 26") where shortened, in a font of pixelSize pixels.
struct RowLabelLayout
{
    int angle = 0;
    int step = 1;
    bool shortened = false;
    int pixelSize = 0;
    bool operator==(const RowLabelLayout&) const = default;
};

/// What the row labels' font takes along an axis.
struct LabelMetrics
{
    /// The font's own size and the smallest size upright labels may shrink to.
    int pixelSize = 0;
    int smallestPixelSize = 0;
    /// The room the axis keeps free beside each label.
    int padding = 0;
    /// The height a line of text takes across the axis in a font of the given pixel size.
    std::function<int(int pixelSize)> lineHeight;
    /// The width of a text lying flat in the font's own size.
    std::function<int(const QString&)> textWidth;
};

/// The figures a chart draws: rows, each with a label and one value per column. Rows and columns
/// count from 1; reading outside the grid gives an empty label and 0.
class ChartGrid
{
public:
    /// The most rows the grid holds.
    static constexpr int MaxRows = 32767;
    static constexpr int MaxColumns = 255;
    /// The most characters of a label the grid keeps: a tooltip shows that much whole and still
    /// fits on the screen.
    static constexpr int MaxLabelLength = 120;
    /// The most characters of a label drawn along the axis or above the chart.
    static constexpr int MaxDrawnLabelLength = 24;

    struct Row
    {
        QString label;
        /// Column 1 first.
        QList<double> values;
    };

    /// Replaces the grid by columnCount columns and the given rows, oldest first. Of more than
    /// MaxRows rows only the newest (last) are kept. Missing values are 0, values beyond the
    /// column count are dropped, and so is a value that is not a finite single-precision number:
    /// it reads as 0. A label of more than MaxLabelLength characters is kept without the blanks
    /// around it and, where still longer, cut to that many and ended with "…".
    void setRows(int columnCount, const QList<Row>& rows);

    int rowCount() const;
    int columnCount() const;
    /// The label as it was given, or as it was kept where it was longer than MaxLabelLength.
    QString rowLabel(int row) const;
    /// The label as the chart draws it: trimmed, or in its short form where shortened, and cut to
    /// MaxDrawnLabelLength characters with "…" after them.
    QString drawnLabel(int row, bool shortened = false) const;
    double value(int row, int column) const;
    /// "Traffic" for column 1, "Limit" for column 2, "Spalte n" for further ones.
    static QString columnLabel(int column);

    /// The values of a column, row by row.
    QList<double> columnValues(int column) const;
    /// A column as a staircase: row r runs from x = r - 1 to x = r at its value. With more rows
    /// than maxSteps (when given), the rows are cut into maxSteps groups of nearly equal size and
    /// each group is drawn as its outline: its first value at its start, its smallest and largest
    /// value (each in the middle of its row, in the order they come) and its last value at its
    /// end. Drawn maxSteps or fewer pixels wide, that looks like the whole staircase, from a few
    /// points where a line through every step of tens of thousands of rows takes the window's
    /// thread for a long while with each layout.
    QList<QPointF> stepPoints(int column, int maxSteps = 0) const;
    /// The newest row's traffic (column 1) and, where column 2 holds a positive limit, its share
    /// of that limit in whole percent, as "412,87 MB · 41 %"; empty for an empty grid.
    QString newestRowSummary() const;
    /// The value axis that holds every value of the grid.
    ChartScale valueScale() const;

    /// The layout of the drawn row labels along an axis axisWidth pixels wide. Flat labels share it among
    /// the rows and one slot more, so that none stands out beyond the axis. The labels lie flat where every one fits
    /// its row, whole or else shortened. Otherwise they stand upright and shortened: on every row in the largest font
    /// size, down to the smallest, at which they fit; where not even that fits, in the font's own
    /// size on every step-th row.
    RowLabelLayout labelLayout(double axisWidth, const LabelMetrics& metrics) const;
    /// The smallest step at which at most maxLabels rows carry a label.
    int labelStepFor(int maxLabels) const;
    /// The rows that carry a label on every step-th row, ascending. They are counted back from the
    /// last row, so that the newest row always keeps its label.
    QList<int> labelledRows(int step) const;
    /// The drawn labels of rows, shortened or not, equal ones told apart by trailing zero-width
    /// spaces, for an axis that keeps only one of equal labels.
    QStringList distinctLabels(const QList<int>& rows, bool shortened = false) const;
    /// The short form of a month label: "Dez 26" for "  dezember 2026". A label that is no German
    /// month name followed by a four-digit year is only trimmed.
    static QString shortLabel(const QString& label);

private:
    bool contains(int row, int column) const;
    static QString drawnForm(const QString& label, bool shortened);

    QStringList m_labels;
    /// Column by column.
    QList<QList<double>> m_columns;
};
