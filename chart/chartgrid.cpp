// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chartgrid.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Beyond this many decimals the labels would tell apart less than a byte of traffic.
constexpr int kMaxDecimals = 6;

// The 3-D graph holds single-precision numbers, and the axis arithmetic overflows beyond them.
double storable(double value)
{
    // A NaN, an infinity or a magnitude beyond the largest float, such as 1e39, is stored as 0.
    return std::isfinite(value) && std::abs(value) <= std::numeric_limits<float>::max() ? value : 0;
}

// Cuts text to at most length characters, ending a cut one with "…".
QString cut(QStringView text, qsizetype length)
{
    // A cut text keeps length characters plus the ellipsis, so it is one character longer than
    // length: 130 characters cut to 120 come back as 121.
    return text.size() <= length ? text.toString() : text.first(length).toString() + QChar(0x2026);
}

// A page may hold a label of many megabytes; the grid keeps no more of it than a tooltip shows,
// and no copy of the rest.
QString keptLabel(const QString& label)
{
    // Only an over-long label is trimmed; a shorter one keeps its surrounding blanks. Trimming a
    // view copies nothing until cut takes its first MaxLabelLength characters.
    return label.size() <= ChartGrid::MaxLabelLength ? label
                                                     : cut(QStringView(label).trimmed(), ChartGrid::MaxLabelLength);
}

} // namespace

// Example: low 0, high 100 gives headroom to 104, rough 20.8 and magnitude 10; 10 and 20 fall
// short, so the step is 25 and the scale runs from 0 to 125 in 5 segments.
ChartScale ChartScale::around(double low, double high)
{
    // Widening both ends to 0 puts zero on every scale, so bars grow from a visible baseline.
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // Equal ends, such as an all-zero grid, would make a zero rough step and a logarithm of zero;
    // forcing one unit of span gives 0 to 1.25 in steps of 0.25.
    if (high <= low) {
        high = low + 1;
    }
    // Headroom, so that a limit on a round number is not drawn onto the plot's upper edge.
    high += (high - low) * 0.04;
    const double rough = (high - low) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    // magnitude lies at or below rough but above a tenth of it, so 5 times it can still fall
    // short: rough 8 keeps the step at 10.
    double step = 10 * magnitude;
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (factor * magnitude >= rough) {
            step = factor * magnitude;
            break;
        }
    }
    ChartScale scale;
    scale.low = std::floor(low / step) * step;
    scale.high = std::ceil(high / step) * step;
    // Rounding absorbs floating error in the quotient, which is a whole number of steps in exact
    // arithmetic.
    scale.segments = std::max(1, int(std::lround((scale.high - scale.low) / step)));
    return scale;
}

QString ChartScale::labelFormat() const
{
    // The step is positive, because around() always gives high above low.
    const double step = (high - low) / segments;
    int decimals = 0;
    // A step of 2.5 or 0.25 needs one decimal more than its power of ten.
    while (decimals < kMaxDecimals) {
        const double scaled = step * std::pow(10.0, decimals);
        // The tolerance is relative to the scaled step. Example: step 0.25 fails at 0 and 1
        // decimals and passes at 2, giving "%.2f".
        if (std::abs(scaled - std::round(scaled)) < 1e-6 * scaled) {
            break;
        }
        // A step that never scales to a whole number, such as a third, stops at kMaxDecimals.
        ++decimals;
    }
    return QStringLiteral("%.%1f").arg(decimals);
}

void ChartGrid::setRows(int columnCount, const QList<Row>& rows)
{
    // A negative column count gives an empty set of columns.
    columnCount = std::clamp(columnCount, 0, MaxColumns);
    // Example: 40000 rows give first 7233, so rows 7233 to 39999 (32767 of them) are kept.
    const qsizetype first = std::max<qsizetype>(0, rows.size() - MaxRows);
    const qsizetype count = rows.size() - first;
    m_labels.clear();
    m_labels.reserve(count);
    // Every cell starts at 0, so a row with too few values reads 0 in its missing columns.
    m_columns = QList<QList<double>>(columnCount, QList<double>(count, 0.0));
    for (qsizetype r = 0; r < count; ++r) {
        const Row& row = rows[first + r];
        m_labels.append(keptLabel(row.label));
        // Values beyond the column count are never read.
        const qsizetype given = std::min<qsizetype>(columnCount, row.values.size());
        for (qsizetype c = 0; c < given; ++c) {
            m_columns[c][r] = storable(row.values[c]);
        }
    }
}

int ChartGrid::rowCount() const
{
    return int(m_labels.size());
}

int ChartGrid::columnCount() const
{
    return int(m_columns.size());
}

bool ChartGrid::contains(int row, int column) const
{
    return row >= 1 && row <= rowCount() && column >= 1 && column <= columnCount();
}

QString ChartGrid::rowLabel(int row) const
{
    return row >= 1 && row <= rowCount() ? m_labels[row - 1] : QString();
}

QString ChartGrid::drawnLabel(int row, bool shortened) const
{
    return drawnForm(rowLabel(row), shortened);
}

QString ChartGrid::drawnForm(const QString& label, bool shortened)
{
    // shortLabel already trims, so both branches cut a trimmed text to MaxDrawnLabelLength.
    return cut(shortened ? shortLabel(label) : QStringView(label).trimmed(), MaxDrawnLabelLength);
}

double ChartGrid::value(int row, int column) const
{
    return contains(row, column) ? m_columns[column - 1][row - 1] : 0;
}

QString ChartGrid::columnLabel(int column)
{
    if (column == 1) {
        return QStringLiteral("Traffic");
    }
    if (column == 2) {
        return QStringLiteral("Limit");
    }
    // Any other column number, 0 and negatives included, gets the generic label, such as "Spalte
    // 3".
    return QStringLiteral("Spalte %1").arg(column);
}

QList<double> ChartGrid::columnValues(int column) const
{
    return column >= 1 && column <= columnCount() ? m_columns[column - 1] : QList<double>();
}

QList<QPointF> ChartGrid::stepPoints(int column, int maxSteps) const
{
    const QList<double> values = columnValues(column);
    const qsizetype rows = values.size();
    QList<QPointF> points;
    // Example without grouping: values 5 and 7 give (0,5), (1,5), (1,7), (2,7), so the vertical
    // risers come from consecutive points.
    if (maxSteps <= 0 || rows <= maxSteps) {
        points.reserve(2 * rows);
        for (qsizetype r = 0; r < rows; ++r) {
            points.append(QPointF(r, values[r]));
            points.append(QPointF(r + 1, values[r]));
        }
        return points;
    }
    points.reserve(4 * maxSteps);
    for (qsizetype group = 0; group < maxSteps; ++group) {
        // Integer division spreads the rows evenly: 10 rows in 4 groups give [0,2), [2,5), [5,7),
        // [7,10). With rows above maxSteps, no group is empty.
        const qsizetype first = rows * group / maxSteps;
        const qsizetype end = rows * (group + 1) / maxSteps;
        // minmax_element returns the first smallest and the last largest element of the group.
        const auto [low, high] = std::minmax_element(values.cbegin() + first, values.cbegin() + end);
        const qsizetype lowRow = low - values.cbegin();
        const qsizetype highRow = high - values.cbegin();
        points.append(QPointF(first, values[first]));
        // The two extremes are appended in row order so the line never runs backwards. In a
        // one-row group both are the same point.
        for (const qsizetype r : {std::min(lowRow, highRow), std::max(lowRow, highRow)}) {
            points.append(QPointF(r + 0.5, values[r]));
        }
        points.append(QPointF(end, values[end - 1]));
    }
    return points;
}

QString ChartGrid::newestRowSummary() const
{
    if (rowCount() == 0) {
        return {};
    }
    // The German locale writes a decimal comma, as in "412,87".
    const QLocale german(QLocale::German);
    const double traffic = value(rowCount(), 1);
    const double limit = value(rowCount(), 2);
    QString summary = german.toString(traffic, 'f', 2) + QStringLiteral(" MB");
    // A zero or negative limit gives no share, which also avoids dividing by zero.
    if (limit > 0) {
        summary += QStringLiteral(" \u00B7 ") + german.toString(std::round(100 * traffic / limit), 'f', 0) +
                   QStringLiteral(" %");
    }
    return summary;
}

ChartScale ChartGrid::valueScale() const
{
    // Starting from 0 means an empty grid yields around(0, 0), the 0 to 1.25 scale.
    double low = 0;
    double high = 0;
    for (const QList<double>& column : m_columns) {
        for (double v : column) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    return ChartScale::around(low, high);
}

RowLabelLayout ChartGrid::labelLayout(double axisWidth, const LabelMetrics& metrics) const
{
    // An empty grid counts as one row so that the widths below never divide by zero.
    const int rows = std::max(1, rowCount());
    // Example: 600 pixels for 11 rows give 12 slots of 50 pixels each.
    const double perRow = std::max(1.0, axisWidth) / (rows + 1);
    const int fullSize = metrics.pixelSize;
    const int uprightRoom = metrics.lineHeight(fullSize) + metrics.padding;
    const auto fitFlat = [&](bool shortened) {
        // Where a row has less room than three upright labels, no month name fits flat; this
        // spares measuring thousands of labels.
        if (perRow < 3 * uprightRoom) {
            return false;
        }
        return std::all_of(m_labels.cbegin(), m_labels.cend(), [&](const QString& label) {
            return metrics.textWidth(drawnForm(label, shortened)) + metrics.padding <= perRow;
        });
    };
    // Whole labels are tried before shortened ones, so labels are shortened only where the whole
    // ones do not fit.
    if (fitFlat(false)) {
        return {0, 1, false, fullSize};
    }
    if (fitFlat(true)) {
        return {0, 1, true, fullSize};
    }
    // An upright label is no wider than a line, so it may stand out half a line beyond the axis's
    // ends, and the rows need not share their width with one slot more.
    const double perUprightRow = std::max(1.0, axisWidth) / rows;
    // The loop tries sizes from the full size downwards; the first that fits is the largest.
    for (int size = fullSize; size >= metrics.smallestPixelSize; --size) {
        if (metrics.lineHeight(size) + metrics.padding <= perUprightRow) {
            return {-90, 1, true, size};
        }
    }
    // Example: with 20 pixels of upright room and 6 pixels per row, every 4th row is labelled.
    return {-90, std::max(1, int(std::ceil(uprightRoom / perUprightRow))), true, fullSize};
}

int ChartGrid::labelStepFor(int maxLabels) const
{
    maxLabels = std::max(1, maxLabels);
    // This is a ceiling division: 100 rows with at most 30 labels give step 4, so 25 rows carry a
    // label.
    return std::max(1, (rowCount() + maxLabels - 1) / maxLabels);
}

QList<int> ChartGrid::labelledRows(int step) const
{
    step = std::max(1, step);
    QList<int> rows;
    if (rowCount() == 0) {
        return rows;
    }
    rows.reserve(rowCount() / step + 1);
    // The start is chosen so that the last row is hit: 10 rows at step 4 start at row 2 and give
    // 2, 6, 10.
    for (int r = (rowCount() - 1) % step + 1; r <= rowCount(); r += step) {
        rows.append(r);
    }
    return rows;
}

QStringList ChartGrid::distinctLabels(const QList<int>& rows, bool shortened) const
{
    QStringList labels;
    labels.reserve(rows.size());
    QSet<QString> used;
    for (int row : rows) {
        QString text = drawnLabel(row, shortened);
        // Each further repeat gets one more zero-width space: three "Dez 26" become the text
        // alone, then with one and with two spaces appended.
        while (used.contains(text)) {
            text.append(QChar(0x200B));
        }
        used.insert(text);
        labels.append(text);
    }
    return labels;
}

QString ChartGrid::shortLabel(const QString& label)
{
    static const QStringList months{QStringLiteral("januar"),  QStringLiteral("februar"),  QStringLiteral("märz"),
                                    QStringLiteral("april"),   QStringLiteral("mai"),      QStringLiteral("juni"),
                                    QStringLiteral("juli"),    QStringLiteral("august"),   QStringLiteral("september"),
                                    QStringLiteral("oktober"), QStringLiteral("november"), QStringLiteral("dezember")};
    static const QStringList shortMonths{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mär"),
                                         QStringLiteral("Apr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                                         QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                         QStringLiteral("Okt"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    // The pattern matches exactly one word without blanks, then whitespace, then exactly four
    // digits and nothing more.
    static const QRegularExpression monthYear(QStringLiteral("^(\\S+)\\s+(\\d{4})$"));
    const QString trimmed = label.trimmed();
    const QRegularExpressionMatch match = monthYear.match(trimmed);
    if (!match.hasMatch()) {
        return trimmed;
    }
    QString month = match.captured(1).toLower();
    // Pages written without umlauts spell the third month "maerz".
    month.replace(QStringLiteral("ae"), QStringLiteral("ä"));
    const qsizetype index = months.indexOf(month);
    // The year keeps its last two digits: "2026" gives "26".
    return index < 0 ? trimmed : shortMonths[index] + QLatin1Char(' ') + match.captured(2).right(2);
}
