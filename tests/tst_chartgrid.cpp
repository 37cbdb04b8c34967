// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chartgrid.h"

#include <QtTest>

#include <limits>

// Checks ChartGrid, which holds labelled rows of per-column values, and ChartScale, which rounds a
// value range into equal segments. Rows go in through setRows and are read back by 1-based row and
// column, then drawn as step points, summarised, and given labels whose layout, short form,
// marking and cutting the later tests pin down. Two helpers in the anonymous namespace feed the
// label tests: gridOf builds a one-column grid from labels, and labelMetrics supplies fixed
// character widths and line heights, so each expected layout can be worked out by hand. The
// metatype declarations let rows and layouts sit in QTest data tables.
Q_DECLARE_METATYPE(ChartGrid::Row)
Q_DECLARE_METATYPE(RowLabelLayout)

namespace {

// A grid with one row per label and the row's number in column 1.
ChartGrid gridOf(const QStringList& labels)
{
    QList<ChartGrid::Row> rows;
    for (int r = 0; r < labels.size(); ++r) {
        // Row r counts from 0, so the stored value is r + 1: three labels give column 1 the values
        // 1, 2 and 3.
        rows.append({labels[r], {double(r + 1)}});
    }
    ChartGrid grid;
    // One column is enough, since the label tests read only the labels and the row count.
    grid.setRows(1, rows);
    return grid;
}

// Labels 8 pixels a character wide, in a 12-pixel font whose lines are 3 pixels higher than its
// size, 2 pixels apart, shrinking to 7 pixels at the least.
LabelMetrics labelMetrics()
{
    LabelMetrics metrics;
    metrics.pixelSize = 12;
    metrics.smallestPixelSize = 7;
    metrics.padding = 2;
    // At 12 pixels a line is 15 high, so an upright label takes 15 + 2 = 17 pixels of the axis; at
    // the smallest size it takes 7 + 3 + 2 = 12.
    metrics.lineHeight = [](int pixelSize) { return pixelSize + 3; };
    // Width counts every character, blanks included, so any trimming seen in the layout tests is
    // done by the grid: "dezember 2001" measures 13 × 8 = 104 pixels.
    metrics.textWidth = [](const QString& label) { return 8 * int(label.size()); };
    return metrics;
}

} // namespace

// Each slot tests one behaviour; a slot ending in _data fills the table that the slot of the same
// name reads with QFETCH and QTEST.
class TestChartGrid : public QObject
{
    Q_OBJECT

private slots:
    void rowsAreKeptAsGiven();
    void newestRowsAreKept_data();
    void newestRowsAreKept();
    void valuesOutsideSinglePrecisionReadAsZero_data();
    void valuesOutsideSinglePrecisionReadAsZero();
    void columnLabels_data();
    void columnLabels();
    void columnsAreDrawnAsStaircases();
    void manyRowsAreDrawnAsGroupOutlines();
    void newestRowSummary_data();
    void newestRowSummary();
    void scaleHoldsTheValuesInRoundSteps_data();
    void scaleHoldsTheValuesInRoundSteps();
    void gridScaleSpansEveryColumn();
    void labelsLieFlatOnlyWhereAllFit_data();
    void labelsLieFlatOnlyWhereAllFit();
    void monthLabelsAreShortened_data();
    void monthLabelsAreShortened();
    void labelledRowsEndWithTheNewest_data();
    void labelledRowsEndWithTheNewest();
    void labelStepKeepsToTheMostLabels_data();
    void labelStepKeepsToTheMostLabels();
    void equalLabelsAreToldApart();
    void longLabelsAreKeptBoundedAndDrawnCut_data();
    void longLabelsAreKeptBoundedAndDrawnCut();
};

void TestChartGrid::rowsAreKeptAsGiven()
{
    ChartGrid grid;
    QCOMPARE(grid.rowCount(), 0);
    QCOMPARE(grid.columnCount(), 0);
    // The first argument sets the column count and the list replaces the rows; labels are stored
    // with their blanks, and an empty label stays empty.
    grid.setRows(3, {{QStringLiteral("  juli 2026"), {702, 1500, 7}},
                     {QStringLiteral("august 2026 "), {655.4}},
                     {QString(), {1, 2, 3, 4}}});

    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.columnCount(), 3);
    QCOMPARE(grid.rowLabel(1), QStringLiteral("  juli 2026"));
    QCOMPARE(grid.rowLabel(2), QStringLiteral("august 2026 "));
    QCOMPARE(grid.rowLabel(3), QString());
    // columnValues reads one column down all rows, in the order the rows were given.
    QCOMPARE(grid.columnValues(1), (QList<double>{702, 655.4, 1}));
    // Missing values are 0; values beyond the columns are dropped.
    QCOMPARE(grid.columnValues(2), (QList<double>{1500, 0, 2}));
    QCOMPARE(grid.columnValues(3), (QList<double>{7, 0, 3}));
    // value takes the row first and the column second, both counting from 1.
    QCOMPARE(grid.value(2, 1), 655.4);
    QCOMPARE(grid.value(1, 3), 7.0);

    // Outside the grid: an empty label and 0.
    for (int row : {0, 4, -1}) {
        QCOMPARE(grid.rowLabel(row), QString());
        QCOMPARE(grid.value(row, 1), 0.0);
    }
    for (int column : {0, 4, -1}) {
        QCOMPARE(grid.value(1, column), 0.0);
        QVERIFY(grid.columnValues(column).isEmpty());
    }

    // A new set of rows replaces all of the old ones.
    grid.setRows(2, {{QStringLiteral("oktober 2027"), {10, 50}}});
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.columnCount(), 2);
    // After the replacement, row 2 and column 3 no longer exist, so both read as outside the grid.
    QCOMPARE(grid.rowLabel(2), QString());
    QCOMPARE(grid.value(2, 1), 0.0);
    QCOMPARE(grid.value(1, 3), 0.0);
    QCOMPARE(grid.columnValues(2), QList<double>{50});

    // A negative column count clamps to no columns: the row is still counted, but its values read
    // as 0.
    grid.setRows(-1, {{QStringLiteral("x"), {1}}});
    QCOMPARE(grid.columnCount(), 0);
    QCOMPARE(grid.rowCount(), 1);
    QCOMPARE(grid.value(1, 1), 0.0);
    // Too many columns clamp to MaxColumns, and an empty list leaves no rows.
    grid.setRows(ChartGrid::MaxColumns + 1, {});
    QCOMPARE(grid.columnCount(), ChartGrid::MaxColumns);
    QCOMPARE(grid.rowCount(), 0);
}

void TestChartGrid::newestRowsAreKept_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("kept");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("as many as the grid holds") << int(ChartGrid::MaxRows) << int(ChartGrid::MaxRows);
    // Past MaxRows the grid keeps the last MaxRows rows given and drops the first ones.
    QTest::newRow("one more") << ChartGrid::MaxRows + 1 << int(ChartGrid::MaxRows);
    QTest::newRow("many more") << ChartGrid::MaxRows + 100 << int(ChartGrid::MaxRows);
}

void TestChartGrid::newestRowsAreKept()
{
    QFETCH(int, given);
    QFETCH(int, kept);
    QList<ChartGrid::Row> rows;
    for (int r = 1; r <= given; ++r) {
        rows.append({QStringLiteral("monat %1").arg(r), {double(r), 900}});
    }
    ChartGrid grid;
    grid.setRows(2, rows);

    QCOMPARE(grid.rowCount(), kept);
    // The first kept row is the one given at position given - kept + 1: with MaxRows + 100 rows it
    // is monat 101, which becomes row 1.
    const int firstKept = given - kept + 1;
    // Checks the first, middle and last kept rows; for kept of 0 or 1 the picks outside 1..kept
    // are skipped rather than read as outside the grid.
    for (int r : {1, kept / 2, kept}) {
        if (r < 1 || r > kept) {
            continue;
        }
        QCOMPARE(grid.rowLabel(r), QStringLiteral("monat %1").arg(firstKept + r - 1));
        QCOMPARE(grid.value(r, 1), double(firstKept + r - 1));
        QCOMPARE(grid.value(r, 2), 900.0);
    }
    QCOMPARE(grid.columnValues(1).size(), kept);
    QCOMPARE(grid.columnValues(2).size(), kept);
}

void TestChartGrid::valuesOutsideSinglePrecisionReadAsZero_data()
{
    // The largest float, held as a double, marks the edge: it and its negative are kept exactly,
    // and anything of greater magnitude is not.
    const double largestSingle = std::numeric_limits<float>::max();
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("kept");
    QTest::newRow("fraction") << 412.87 << 412.87;
    QTest::newRow("negative") << -3.5 << -3.5;
    QTest::newRow("large") << 1.5e7 << 1.5e7;
    QTest::newRow("largest single") << largestSingle << largestSingle;
    QTest::newRow("lowest single") << -largestSingle << -largestSingle;
    // Finite values beyond the float range, both infinities and NaN all read back as 0.
    QTest::newRow("beyond single precision") << 1e300 << 0.0;
    QTest::newRow("below single precision") << -1e39 << 0.0;
    QTest::newRow("infinite") << infinity << 0.0;
    QTest::newRow("minus infinite") << -infinity << 0.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
}

void TestChartGrid::valuesOutsideSinglePrecisionReadAsZero()
{
    QFETCH(double, given);
    QFETCH(double, kept);
    ChartGrid grid;
    // The same value goes into both columns, so the scale, which spans every column, sees it too.
    grid.setRows(2, {{QStringLiteral("juli"), {given, given}}});

    QCOMPARE(grid.value(1, 1), kept);
    QCOMPARE(grid.value(1, 2), kept);
    const ChartScale scale = grid.valueScale();
    QVERIFY(std::isfinite(scale.low) && std::isfinite(scale.high));
    // The scale must reach from 0 or below up to the kept value, so an input read as 0 still
    // leaves a finite scale around 0.
    QVERIFY(scale.low <= std::min(kept, 0.0) && scale.high >= kept);
}

void TestChartGrid::columnLabels_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("label");
    // Columns 1 and 2 have their own names; any other column is called Spalte with its number.
    QTest::newRow("traffic") << 1 << "Traffic";
    QTest::newRow("limit") << 2 << "Limit";
    QTest::newRow("third") << 3 << "Spalte 3";
    QTest::newRow("tenth") << 10 << "Spalte 10";
}

void TestChartGrid::columnLabels()
{
    QFETCH(int, column);
    QTEST(ChartGrid::columnLabel(column), "label");
}

void TestChartGrid::columnsAreDrawnAsStaircases()
{
    ChartGrid grid;
    grid.setRows(2, {{QStringLiteral("juli"), {702, 1500}}, {QStringLiteral("august"), {655.4, 1500}}});

    // Row i, counting from 0, runs from x = i to x = i + 1 at its value, and neighbours meet in a
    // vertical at the shared x, so two rows give four points.
    QCOMPARE(grid.stepPoints(1),
             (QList<QPointF>{QPointF(0, 702), QPointF(1, 702), QPointF(1, 655.4), QPointF(2, 655.4)}));
    // Equal neighbouring values still give the vertical pair of points at x = 1, so the count
    // stays twice the number of rows.
    QCOMPARE(grid.stepPoints(2),
             (QList<QPointF>{QPointF(0, 1500), QPointF(1, 1500), QPointF(1, 1500), QPointF(2, 1500)}));
    // A column beyond columnCount, or a grid without rows, gives no points.
    QVERIFY(grid.stepPoints(3).isEmpty());
    QVERIFY(ChartGrid().stepPoints(1).isEmpty());
    // No more rows than steps asked for: every step is drawn.
    QCOMPARE(grid.stepPoints(1, 2), grid.stepPoints(1));
}

// More rows than steps: each group of rows is drawn as its first value, its extremes in the order
// they come and its last value, so the line keeps every peak and dip.
void TestChartGrid::manyRowsAreDrawnAsGroupOutlines()
{
    const QList<double> values = {5, 1, 9, 3, 3, 7, 8, 2, 4, 6};
    QList<ChartGrid::Row> rows;
    for (double value : values) {
        rows.append({QStringLiteral("monat"), {value}});
    }
    ChartGrid grid;
    grid.setRows(1, rows);
    // With 3 steps the ten rows split into groups of 3, 3 and 4. The first group, 5, 1, 9, gives
    // its first value at its start x = 0, its low 1 at the middle of its row, x = 1.5, its high 9
    // at x = 2.5, and its last value at its end, x = 3. In the second group, 3, 3, 7, the low is
    // the first 3, at x = 3.5.
    QCOMPARE(grid.stepPoints(1, 3), (QList<QPointF>{QPointF(0, 5), QPointF(1.5, 1), QPointF(2.5, 9), QPointF(3, 9),
                                                    QPointF(3, 3), QPointF(3.5, 3), QPointF(5.5, 7), QPointF(6, 7),
                                                    QPointF(6, 8), QPointF(6.5, 8), QPointF(7.5, 2), QPointF(10, 6)}));
}

void TestChartGrid::newestRowSummary_data()
{
    QTest::addColumn<QList<ChartGrid::Row>>("rows");
    QTest::addColumn<QString>("summary");

    // Without rows the summary is empty.
    QTest::newRow("empty") << QList<ChartGrid::Row>{} << "";
    // Only the newest row counts, column 1 as the amount and column 2 as the limit, written with a
    // decimal comma and a dot between thousands; 412.87 of 1000 is 41.287 %, shown whole as 41 %.
    QTest::newRow("share of the limit") << QList<ChartGrid::Row>{{"juli", {9, 1000}}, {"august", {412.87, 1000}}}
                                        << "412,87 MB · 41 %";
    QTest::newRow("above the limit") << QList<ChartGrid::Row>{{"august", {1234.5, 1000}}} << "1.234,50 MB · 123 %";
    // A limit of 0 leaves out the percent.
    QTest::newRow("no limit") << QList<ChartGrid::Row>{{"august", {412.87, 0}}} << "412,87 MB";
}

void TestChartGrid::newestRowSummary()
{
    QFETCH(QList<ChartGrid::Row>, rows);
    ChartGrid grid;
    grid.setRows(2, rows);
    QTEST(grid.newestRowSummary(), "summary");
}

void TestChartGrid::scaleHoldsTheValuesInRoundSteps_data()
{
    QTest::addColumn<double>("smallest");
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("segments");
    QTest::addColumn<QString>("format");
    // 1500 fits into 4 segments of 500 up to 2000.
    QTest::newRow("limit 1500") << 0.0 << 1500.0 << 0.0 << 2000.0 << 4 << "%.0f";
    // The headroom lifts the top above a limit on a round number.
    QTest::newRow("limit 1000") << 0.0 << 1000.0 << 0.0 << 1250.0 << 5 << "%.0f";
    // A range of only positive values is widened down to 0, here into 4 segments of 2 up to 8.
    QTest::newRow("positive values start at 0") << 5.0 << 7.0 << 0.0 << 8.0 << 4 << "%.0f";
    QTest::newRow("negative and positive") << -3.5 << 2.0 << -4.0 << 4.0 << 4 << "%.0f";
    // An only-negative range also gets 0 and headroom: -5 to -1 becomes -6 to 2 in segments of 2.
    QTest::newRow("negative only") << -5.0 << -1.0 << -6.0 << 2.0 << 4 << "%.0f";
    // 0.5 gets 3 segments of 0.2 up to 0.6, and a step of 0.2 needs one decimal.
    QTest::newRow("below one") << 0.0 << 0.5 << 0.0 << 0.6 << 3 << "%.1f";
    QTest::newRow("largest single") << 0.0 << 3.4e38 << 0.0 << 4e38 << 4 << "%.0f";
    // Steps of 2.5 and 0.25 need a decimal more than their power of ten.
    QTest::newRow("limit 10") << 0.0 << 10.0 << 0.0 << 12.5 << 5 << "%.1f";
    // An empty range still gets a scale: 0 to 1.25 in 5 steps of 0.25.
    QTest::newRow("nothing") << 0.0 << 0.0 << 0.0 << 1.25 << 5 << "%.2f";
    // 0.004 is topped at 0.005 in 5 steps of 0.001, which shows three decimals.
    QTest::newRow("a few kilobytes") << 0.0 << 0.004 << 0.0 << 0.005 << 5 << "%.3f";
    QTest::newRow("a byte") << 0.0 << 0.000001 << 0.0 << 0.00000125 << 5 << "%.6f";
}

void TestChartGrid::scaleHoldsTheValuesInRoundSteps()
{
    QFETCH(double, smallest);
    QFETCH(double, largest);
    // around builds the scale from the smallest and largest values alone; labelFormat is the
    // printf-style pattern for its tick labels.
    const ChartScale scale = ChartScale::around(smallest, largest);
    QTEST(scale.low, "low");
    QTEST(scale.high, "high");
    QTEST(scale.segments, "segments");
    QTEST(scale.labelFormat(), "format");
}

void TestChartGrid::gridScaleSpansEveryColumn()
{
    ChartGrid grid;
    // A grid without rows scales as the range 0 to 0.
    QCOMPARE(grid.valueScale(), ChartScale::around(0, 0));
    grid.setRows(2, {{QStringLiteral("juli"), {5, -2}}, {QStringLiteral("august"), {1500, 7}}});
    // The range spans both columns: the low of -2 comes from column 2, the high of 1500 from
    // column 1.
    QCOMPARE(grid.valueScale(), ChartScale::around(-2, 1500));
    grid.setRows(2, {{QStringLiteral("juli"), {5, 20}}, {QStringLiteral("august"), {7, 20}}});
    // With all values positive the expected scale starts at 0, not at the smallest value 5.
    QCOMPARE(grid.valueScale(), ChartScale::around(0, 20));
}

void TestChartGrid::labelsLieFlatOnlyWhereAllFit_data()
{
    // Each label has 13 characters and is 104 pixels wide under labelMetrics.
    const QString month = QStringLiteral("dezember 2001");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<double>("axisWidth");
    QTest::addColumn<RowLabelLayout>("layout");
    // Flat labels share the axis among the rows and one slot more, upright ones among the rows.
    QTest::newRow("few rows, wide") << QStringList(3, month) << 1000.0 << RowLabelLayout{0, 1, false, 12};
    // 300 pixels give slots of 75: too narrow for 104, but the short form Dez 01, 6 × 8 = 48
    // pixels, fits.
    QTest::newRow("shortened fits flat") << QStringList(3, month) << 300.0 << RowLabelLayout{0, 1, true, 12};
    // The long label, 39 characters or 312 pixels, has no short form and does not fit a 150-pixel
    // slot, so all labels stand upright.
    QTest::newRow("one long among short ones without a short form")
        << QStringList{"jan", "feb", month.repeated(3)} << 600.0 << RowLabelLayout{-90, 1, true, 12};
    // 164 pixels for one row make two slots of 82; the trimmed label takes 10 × 8 = 80, leaving
    // the 2-pixel padding, and one pixel less no longer fits.
    QTest::newRow("fits exactly, blanks not counted")
        << QStringList{"  abcdefghij  "} << 164.0 << RowLabelLayout{0, 1, false, 12};
    QTest::newRow("a pixel too narrow") << QStringList{"abcdefghij"} << 163.0 << RowLabelLayout{-90, 1, true, 12};
    // Upright, each of the 24 rows needs 17 pixels at size 12, and 24 × 17 = 408.
    QTest::newRow("two years upright") << QStringList(24, month) << 408.0 << RowLabelLayout{-90, 1, true, 12};
    // 350 / 24 leaves about 14.6 pixels per row: size 10 needs 15, size 9 needs 9 + 3 + 2 = 14.
    QTest::newRow("two years in a smaller font") << QStringList(24, month) << 350.0 << RowLabelLayout{-90, 1, true, 9};
    // 288 / 24 = 12, exactly the 12 pixels a 7-pixel label needs.
    QTest::newRow("two years in the smallest font")
        << QStringList(24, month) << 288.0 << RowLabelLayout{-90, 1, true, 7};
    // 300 pixels hold 17 upright labels of 17 pixels; 60 / 17 rounded up is a step of 4, which
    // labels 15 rows.
    QTest::newRow("five years") << QStringList(60, month) << 300.0 << RowLabelLayout{-90, 4, true, 12};
    // 500 / 17 holds 29 labels, and 600 / 29 rounded up gives a step of 21.
    QTest::newRow("many years") << QStringList(600, month) << 500.0 << RowLabelLayout{-90, 21, true, 12};
    QTest::newRow("no width") << QStringList(10, month) << -50.0 << RowLabelLayout{-90, 170, true, 12};
    QTest::newRow("no rows") << QStringList() << 1000.0 << RowLabelLayout{0, 1, false, 12};
    // Cut to 24 characters and an ellipsis, the long label is 25 × 8 = 200 pixels wide and fits a
    // 1000 / 3 = 333-pixel slot.
    QTest::newRow("a label of megabytes lies flat, cut")
        << QStringList{"juli 2026", QStringLiteral("dezember 2026 ").repeated(300000)} << 1000.0
        << RowLabelLayout{0, 1, false, 12};
}

void TestChartGrid::labelsLieFlatOnlyWhereAllFit()
{
    QFETCH(QStringList, labels);
    QFETCH(double, axisWidth);
    QFETCH(RowLabelLayout, layout);
    // The layout is asked of a one-column grid of these labels, measured by labelMetrics.
    const RowLabelLayout got = gridOf(labels).labelLayout(axisWidth, labelMetrics());
    QCOMPARE(got.angle, layout.angle);
    QCOMPARE(got.step, layout.step);
    QCOMPARE(got.shortened, layout.shortened);
    QCOMPARE(got.pixelSize, layout.pixelSize);
}

void TestChartGrid::monthLabelsAreShortened_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shortLabel");
    // The label is trimmed, the month capitalised and cut to three letters, and the year cut to
    // its last two digits.
    QTest::newRow("as on the page") << "      dezember 2026"
                                    << "Dez 26";
    QTest::newRow("umlaut") << QStringLiteral("märz 2025") << QStringLiteral("Mär 25");
    // Ae counts as ä, so Maerz gives the same short form as März.
    QTest::newRow("umlaut written out") << "Maerz 2025" << QStringLiteral("Mär 25");
    QTest::newRow("capitals") << "MAI 2024"
                              << "Mai 24";
    // Labels that are not a known month with a four-digit year are only trimmed.
    QTest::newRow("no year") << " dezember "
                             << "dezember";
    QTest::newRow("no month") << "monat 2026"
                              << "monat 2026";
    QTest::newRow("short year") << "juli 26"
                                << "juli 26";
    QTest::newRow("empty") << ""
                           << "";
}

void TestChartGrid::monthLabelsAreShortened()
{
    QFETCH(QString, label);
    QTEST(ChartGrid::shortLabel(label), "shortLabel");
}

void TestChartGrid::labelledRowsEndWithTheNewest_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<int>>("labelled");
    QTest::newRow("every row") << 6 << 1 << QList<int>{1, 2, 3, 4, 5, 6};
    // Labels are counted back from the newest row: with 7 rows and a step of 3 that is 7, 4 and 1.
    QTest::newRow("step fits from the first") << 7 << 3 << QList<int>{1, 4, 7};
    // With 8 rows the count back from 8 gives 8, 5 and 2, so row 1 has no label.
    QTest::newRow("step from the last") << 8 << 3 << QList<int>{2, 5, 8};
    // A step past the rows still labels the newest row.
    QTest::newRow("step beyond the rows") << 5 << 10 << QList<int>{5};
    QTest::newRow("no rows") << 0 << 1 << QList<int>();
    // A step below 1 behaves as a step of 1.
    QTest::newRow("step below 1") << 3 << 0 << QList<int>{1, 2, 3};
}

void TestChartGrid::labelledRowsEndWithTheNewest()
{
    QFETCH(int, rows);
    QFETCH(int, step);
    QTEST(gridOf(QStringList(rows, QStringLiteral("m"))).labelledRows(step), "labelled");
}

void TestChartGrid::labelStepKeepsToTheMostLabels_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("mostLabels");
    QTest::addColumn<int>("step");
    // Without rows the step is 1.
    QTest::newRow("no rows") << 0 << 24 << 1;
    QTest::newRow("as many as labels") << 24 << 24 << 1;
    // The step is the row count divided by the most labels, rounded up: 25 / 24 gives 2, and 49 /
    // 24 gives 3.
    QTest::newRow("one more") << 25 << 24 << 2;
    QTest::newRow("twice as many") << 48 << 24 << 2;
    QTest::newRow("twice as many and one") << 49 << 24 << 3;
    QTest::newRow("most rows") << int(ChartGrid::MaxRows) << 24 << 1366;
}

void TestChartGrid::labelStepKeepsToTheMostLabels()
{
    QFETCH(int, rows);
    QFETCH(int, mostLabels);
    QFETCH(int, step);
    const ChartGrid grid = gridOf(QStringList(rows, QStringLiteral("m")));
    QCOMPARE(grid.labelStepFor(mostLabels), step);
    // Counting back from the newest row with that step must not label more rows than allowed.
    QVERIFY(grid.labelledRows(step).size() <= mostLabels);
}

void TestChartGrid::equalLabelsAreToldApart()
{
    // Labels are compared trimmed: the second januar matches the first and gets one zero-width
    // space, the fifth gets two, and the second empty label gets one.
    const ChartGrid grid = gridOf({QStringLiteral("januar"), QStringLiteral(" januar "), QString(), QString(),
                                   QStringLiteral("januar"), QStringLiteral("februar")});
    // U+200B is a zero-width space: it makes labels differ without showing.
    const QString mark(QChar(0x200B));
    QCOMPARE(grid.distinctLabels({1, 2, 3, 4, 5, 6}),
             (QStringList{"januar", "januar" + mark, "", mark, "januar" + mark + mark, "februar"}));
    // Only the labels that are shown need to differ.
    QCOMPARE(grid.distinctLabels({2, 4}), (QStringList{"januar", ""}));
    // The marks appear only in what distinctLabels returns; the stored label keeps its blanks.
    QCOMPARE(grid.rowLabel(2), QStringLiteral(" januar "));
    // Months of different names may shorten to the same form.
    const ChartGrid months = gridOf({QStringLiteral("dezember 2026"), QStringLiteral("Dezember 2026")});
    // With true the short forms are compared, so both differently capitalised months become Dez 26
    // and the second is marked.
    QCOMPARE(months.distinctLabels({1, 2}, true), (QStringList{"Dez 26", "Dez 26" + mark}));
}

void TestChartGrid::longLabelsAreKeptBoundedAndDrawnCut_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<QString>("drawnShort");
    // 200 blanks on either side make a label long only before trimming.
    const QString blanks(200, u' ');
    const QString ellipsis(QChar(0x2026));
    const QString month = QStringLiteral("dezember 2026 ");
    // A label within bounds is kept with its leading blanks, while its drawn form is trimmed.
    QTest::newRow("a month as on the page") << "  dezember 2026"
                                            << "  dezember 2026"
                                            << "dezember 2026"
                                            << "Dez 26";
    // Past 120 characters the label is trimmed first; the 13 characters left need no ellipsis.
    QTest::newRow("long only by its blanks") << blanks + "dezember 2026" + blanks << "dezember 2026"
                                             << "dezember 2026"
                                             << "Dez 26";
    // Up to 24 characters a label is drawn whole.
    QTest::newRow("as long as a drawn label")
        << QString(24, u'z') << QString(24, u'z') << QString(24, u'z') << QString(24, u'z');
    // Exactly 120 characters are kept whole but drawn cut to 24 and an ellipsis.
    QTest::newRow("as long as a kept label")
        << QString(120, u'x') << QString(120, u'x') << QString(24, u'x') + ellipsis << QString(24, u'x') + ellipsis;
    // The leading blank is trimmed, and the remaining 121 characters are cut to 120 plus an
    // ellipsis.
    QTest::newRow("longer than a kept label") << " " + QString(121, u'y') << QString(120, u'y') + ellipsis
                                              << QString(24, u'y') + ellipsis << QString(24, u'y') + ellipsis;
    // A label that does not read as a month has no short form, so its short and full drawn forms
    // match.
    QTest::newRow("megabytes") << blanks + month.repeated(300000) << month.repeated(9).left(120) + ellipsis
                               << "dezember 2026 dezember 2" + ellipsis << "dezember 2026 dezember 2" + ellipsis;
}

// The tooltip shows the kept label whole; the axis, the line over the chart and the 3-D graph
// draw it cut.
void TestChartGrid::longLabelsAreKeptBoundedAndDrawnCut()
{
    QFETCH(QString, label);
    const ChartGrid grid = gridOf({label});
    // rowLabel returns the kept form, drawnLabel the cut one, and drawnLabel with true cuts the
    // short form.
    QTEST(grid.rowLabel(1), "kept");
    QTEST(grid.drawnLabel(1), "drawn");
    QTEST(grid.drawnLabel(1, true), "drawnShort");
    // A lone label needs no marks, so distinctLabels returns the plain drawn forms.
    QTEST(grid.distinctLabels({1}).constFirst(), "drawn");
    QTEST(grid.distinctLabels({1}, true).constFirst(), "drawnShort");
}

// Runs the tests with a core application object only, creating no GUI application.
QTEST_GUILESS_MAIN(TestChartGrid)
#include "tst_chartgrid.moc"
