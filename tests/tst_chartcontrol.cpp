// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chartcontrol.h"

#include "chart/stepchart3dview.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLineSeries>
#include <QTextDocument>
#include <QValueAxis>
#include <QtTest>

#include <algorithm>
#include <limits>

namespace {

// One month as the page gives it: its label and its traffic figure, which the chart shows in MB.
struct Month
{
    QString label;
    double traffic = 0;
};

// Fills the chart the way the evaluation does: visible, legend, then every month with the limit.
void fill(TrafficChart& chart, const QList<Month>& months, double limit)
{
    // Every row carries the same limit as its second column, so the limit is drawn as a flat line.
    QList<ChartRow> rows;
    for (const Month& month : months) {
        rows.append({month.label, month.traffic, limit});
    }
    chart.setChartVisible(true);
    chart.setShowLegend(true);
    chart.showRows(rows);
}

// The labels keep the leading blanks they arrive with; the drawn labels are trimmed, as
// fillingIsDrawnAsSteps checks. Three months lie above a limit of 1000 and three below it, so both
// sides of the limit occur.
const QList<Month> kHalfYear{{QStringLiteral("  juli 2026"), 702},        {QStringLiteral("  august 2026"), 655.4},
                             {QStringLiteral("  september 2026"), 1120},  {QStringLiteral("  oktober 2026"), 987.05},
                             {QStringLiteral("  november 2026"), 1048.3}, {QStringLiteral("  dezember 2026"), 412.87}};

// The traffic series is an area whose upper line carries the steps; any other series is taken as a
// line series itself. Returns null if it is neither.
QXYSeries* stepLine(QAbstractSeries* series)
{
    if (auto* area = qobject_cast<QAreaSeries*>(series)) {
        return area->upperSeries();
    }
    return qobject_cast<QXYSeries*>(series);
}

// The values a drawn series shows, one per step; fails the test when the line is no staircase
// from row to row.
QList<double> drawnValues(const ChartControl& chart, int column)
{
    // The column is 1-based, column 1 being traffic and column 2 the limit. A column beyond the
    // drawn series yields an empty list.
    const QList<QAbstractSeries*> series = chart.chart2D()->series();
    if (column > series.size()) {
        return {};
    }
    // Row r (0-based) is drawn as two points, (r, v) and (r + 1, v). For example 702 and 655.4
    // give (0,702), (1,702), (1,655.4), (2,655.4), which read back as {702, 655.4}. Any other
    // shape returns {-1}, and the comparison fails. An odd last point is ignored.
    const QList<QPointF> points = stepLine(series[column - 1])->points();
    QList<double> values;
    for (int i = 0; i + 1 < points.size(); i += 2) {
        const int row = i / 2;
        if (points[i] != QPointF(row, points[i].y()) || points[i + 1] != QPointF(row + 1, points[i].y())) {
            return {-1};
        }
        values.append(points[i].y());
    }
    return values;
}

// The values the grid holds for one column, rows 1 to rowCount, for comparison with drawnValues.
QList<double> gridValues(const ChartControl& chart, int column)
{
    QList<double> values;
    for (int r = 1; r <= chart.rowCount(); ++r) {
        values.append(chart.value(r, column));
    }
    return values;
}

QCategoryAxis* monthAxis(const ChartControl& chart)
{
    const QList<QAbstractAxis*> axes = chart.chart2D()->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
}

// The drawn month labels with the row each one stands under (1-based).
QMap<int, QString> drawnLabels(const ChartControl& chart)
{
    QMap<int, QString> labels;
    QCategoryAxis* axis = monthAxis(chart);
    for (const QString& label : axis->categoriesLabels()) {
        // A category ending at 2.5 lies under the step from 2 to 3, and floor(2.5) + 1 gives row
        // 3. Keying by row keeps labels apart even when their text is equal.
        labels.insert(int(std::floor(axis->endValue(label))) + 1, label);
    }
    return labels;
}

// The value axis as last drawn.
QValueAxis* valueAxis(const ChartControl& chart)
{
    const QList<QAbstractAxis*> axes = chart.chart2D()->axes(Qt::Vertical);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(axes.first());
}

// What a label, or a tooltip, shows of its text: text that looks like markup is shown as markup
// unless the label is set to plain text.
QString shownText(const QString& text, Qt::TextFormat format = Qt::AutoText)
{
    // Mirrors QLabel's handling: plain text stays as it is. Under AutoText, which tooltips always
    // use, text that mightBeRichText accepts is rendered as HTML, and what a reader sees is its
    // plain text.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text))) {
        return text;
    }
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Counts pixels whose summed red, green and blue differences from the colour stay below 40, so
// shades from antialiasing still count.
int pixelsNear(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <
                40) {
                ++count;
            }
        }
    }
    return count;
}

} // namespace

class TestChartControl : public QObject
{
    Q_OBJECT

private slots:
    void startsHiddenWithTitleAndIn2D();
    void fillingIsDrawnAsSteps();
    void laterFillingReplacesAllRows();
    void currentMonthAndHoveredMonthAreNamed();
    void pageLabelsAreShownAsWritten_data();
    void pageLabelsAreShownAsWritten();
    void valuesAreDrawnAsTheGridHoldsThem_data();
    void valuesAreDrawnAsTheGridHoldsThem();
    void emptyFillingDrawsEmptySeries();
    void equalAndEmptyLabelsAllShow();
    void maximumRowsAreDrawnInOneRedraw();
    void monthLabelsFitTheWidth_data();
    void monthLabelsFitTheWidth();
    void threeDIsPaintedWithoutAGraphicsCard();
    void grabShowsBothSeries();
};

// A hidden chart builds no QChartView yet; the drawing appears only once the chart is made
// visible. As a child of a shown window, it stays hidden until setChartVisible(true).
void TestChartControl::startsHiddenWithTitleAndIn2D()
{
    ChartControl chart;
    QCoreApplication::processEvents();
    QVERIFY2(!chart.findChild<QChartView*>(), "the hidden chart built its drawing");
    QVERIFY(!chart.isChartVisible());
    QCOMPARE(chart.chartKind(), ChartKind::TwoD);
    QCOMPARE(chart.drawing(), ChartKind::TwoD);
    QCOMPARE(chart.title(), QStringLiteral("Traffic-Auswertung"));
    QCOMPARE(chart.chart2D()->title(), QStringLiteral("Traffic-Auswertung"));
    QCOMPARE(ChartControl::columnLabel(1), QStringLiteral("Traffic"));
    QCOMPARE(ChartControl::columnLabel(2), QStringLiteral("Limit"));

    QWidget window;
    auto* child = new ChartControl(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!child->isVisible());
    child->setChartVisible(true);
    QVERIFY(child->isVisible());
    QVERIFY(child->isChartVisible());
    auto* view = child->findChild<QChartView*>();
    QVERIFY(view && view->isVisible());
}

void TestChartControl::fillingIsDrawnAsSteps()
{
    ChartControl chart;
    chart.resize(800, 450);
    fill(chart, kHalfYear, 1500);

    QVERIFY(chart.isChartVisible());
    QVERIFY(chart.legendVisible());
    QCOMPARE(chart.rowCount(), 6);
    QCOMPARE(chart.columnCount(), 2);
    QCOMPARE(chart.rowLabel(1), QStringLiteral("  juli 2026"));
    // The grid is addressed 1-based as (row, column): row 2 of column 1 is august's 655.4, and
    // every row of column 2 holds the limit.
    QCOMPARE(chart.value(2, 1), 655.4);
    QCOMPARE(chart.value(6, 2), 1500.0);

    // Redrawn without being asked.
    QTRY_COMPARE(drawnValues(chart, 1), gridValues(chart, 1));
    QCOMPARE(drawnValues(chart, 1), (QList<double>{702, 655.4, 1120, 987.05, 1048.3, 412.87}));
    QCOMPARE(drawnValues(chart, 2), QList<double>(6, 1500.0));
    const QList<QAbstractSeries*> series = chart.chart2D()->series();
    QCOMPARE(series.size(), 2);
    QCOMPARE(series[0]->name(), QStringLiteral("Traffic"));
    QCOMPARE(series[1]->name(), QStringLiteral("Limit"));
    QVERIFY(chart.chart2D()->legend()->isVisible());

    const QMap<int, QString> labels = drawnLabels(chart);
    QCOMPARE(labels.size(), 6);
    for (int r = 1; r <= 6; ++r) {
        QCOMPARE(labels.value(r), chart.rowLabel(r).trimmed());
    }
    // The value axis starts at zero and reaches at least the limit, so the limit line is never cut
    // off.
    QCOMPARE(valueAxis(chart)->min(), 0.0);
    QVERIFY(valueAxis(chart)->max() >= 1500.0);

    chart.setShowLegend(false);
    QVERIFY(!chart.legendVisible());
    QVERIFY(!chart.chart2D()->legend()->isVisible());
}

void TestChartControl::currentMonthAndHoveredMonthAreNamed()
{
    ChartControl chart;
    chart.resize(558, 300);
    chart.show();
    fill(chart, kHalfYear, 1000);
    // 412.87 of 1000 is 41.287 percent, shown as "41 %". Numbers use German separators, so 1120
    // appears as "1.120,00".
    QTRY_COMPARE(chart.currentMonthText(), QStringLiteral("dezember 2026: 412,87 MB · 41 %"));
    const auto* label = chart.findChild<QLabel*>(QStringLiteral("currentMonthLabel"));
    QVERIFY(label->isVisible());

    // Hovering a step names its month and figure, whether or not the axis shows its label.
    auto* traffic = qobject_cast<QAreaSeries*>(chart.chart2D()->series().first());
    QVERIFY(traffic);
    // The hover point's x of 2.4 falls in the third step (0-based index 2), which is september
    // with 1120.
    emit traffic->hovered(QPointF(2.4, 1000), true);
    auto* view = chart.findChild<QChartView*>(QStringLiteral("chartView"));
    QCOMPARE(shownText(view->toolTip()), QStringLiteral("september 2026: 1.120,00 MB"));
    emit traffic->hovered(QPointF(2.4, 1000), false);
    QVERIFY(view->toolTip().isEmpty());

    // An empty filling has no current month, so the text empties and its label is hidden.
    fill(chart, {}, 1000);
    QTRY_VERIFY(chart.currentMonthText().isEmpty());
    QVERIFY(!label->isVisible());
}

void TestChartControl::laterFillingReplacesAllRows()
{
    ChartControl chart;
    chart.resize(800, 450);
    fill(chart, kHalfYear, 1500);
    chart.refresh();
    const QList<Month> quarter{{QStringLiteral("oktober 2027"), 10},
                               {QStringLiteral("november 2027"), 20},
                               {QStringLiteral("dezember 2027"), 30}};
    fill(chart, quarter, 50);

    QCOMPARE(chart.rowCount(), 3);
    // Rows past the new count read as an empty label and 0, so nothing of the six-month filling
    // survives.
    QCOMPARE(chart.rowLabel(4), QString());
    QCOMPARE(chart.value(4, 1), 0.0);
    QTRY_COMPARE(drawnValues(chart, 1), (QList<double>{10, 20, 30}));
    QCOMPARE(drawnValues(chart, 2), (QList<double>{50, 50, 50}));
    QCOMPARE(drawnLabels(chart).values(), (QStringList{"oktober 2027", "november 2027", "dezember 2027"}));
    // The month axis ends at the row count, and the value axis shrinks to the new values instead
    // of keeping the old span.
    QCOMPARE(monthAxis(chart)->max(), 3.0);
    QVERIFY2(valueAxis(chart)->max() < 1500, "the value axis still spans the earlier filling");

    // And a longer one after the shorter: every month of it is drawn.
    fill(chart, kHalfYear, 1500);
    QTRY_COMPARE(drawnValues(chart, 1), gridValues(chart, 1));
    QCOMPARE(drawnValues(chart, 2), QList<double>(6, 1500.0));
    QCOMPARE(drawnLabels(chart).size(), 6);
    QCOMPARE(monthAxis(chart)->max(), 6.0);
    QVERIFY(valueAxis(chart)->max() >= 1500.0);
}

void TestChartControl::pageLabelsAreShownAsWritten_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<QString>("inToolTip");
    const QString ellipsis(QChar(0x2026));
    const QString month = QStringLiteral("dezember 2026 ");
    // Page labels are shown literally, never as markup. The megabyte-long label is cut to the 24
    // characters "dezember 2026 dezember 2" plus an ellipsis on the axis, and to 120 characters
    // plus an ellipsis in the tooltip, after its leading blanks are dropped.
    QTest::newRow("character references") << "  &lt;b&gt;juli&lt;/b&gt;"
                                          << "&lt;b&gt;juli&lt;/b&gt;"
                                          << "&lt;b&gt;juli&lt;/b&gt;";
    QTest::newRow("tags") << "<b>juli</b> <img src=x>"
                          << "<b>juli</b> <img src=x>"
                          << "<b>juli</b> <img src=x>";
    QTest::newRow("a label of megabytes") << "    " + month.repeated(300000) << "dezember 2026 dezember 2" + ellipsis
                                          << month.repeated(9).left(120) + ellipsis;
}

// The labels come from the page: every place that shows one shows its text as written, and a label
// of megabytes is cut, so that it neither takes the chart's room nor holds up the window.
void TestChartControl::pageLabelsAreShownAsWritten()
{
    QFETCH(QString, label);
    QFETCH(QString, drawn);
    QFETCH(QString, inToolTip);
    ChartControl chart;
    chart.resize(900, 400);
    chart.show();
    // The suspicious label is the last, current month, so it reaches the axis, the current-month
    // line and the hover tooltip all at once.
    fill(chart, {{QStringLiteral("juni 2026"), 100}, {label, 412.87}}, 1000);
    QTRY_COMPARE(chart.monthLabels2D().size(), 2);
    QCOMPARE(chart.monthLabels2D().last()->text(), drawn);
    QCOMPARE(drawnLabels(chart).value(2), drawn);
    const auto* line = chart.findChild<QLabel*>(QStringLiteral("currentMonthLabel"));
    QCOMPARE(shownText(line->text(), line->textFormat()), drawn + QStringLiteral(": 412,87 MB · 41 %"));

    auto* traffic = qobject_cast<QAreaSeries*>(chart.chart2D()->series().first());
    // x = 1.5 lies in the second step, the row holding the label under test.
    emit traffic->hovered(QPointF(1.5, 400), true);
    const auto* view = chart.findChild<QChartView*>(QStringLiteral("chartView"));
    QCOMPARE(shownText(view->toolTip()), inToolTip + QStringLiteral(": 412,87 MB"));
    // The plot must keep more than half the view's height, so a long label cannot squeeze the
    // chart away.
    QVERIFY2(chart.chart2D()->plotArea().height() > view->height() / 2, "the month labels take the chart's room");
}

void TestChartControl::valuesAreDrawnAsTheGridHoldsThem_data()
{
    // Rows whose value is beyond float range, infinite or not a number are held as 0 by the grid
    // and drawn as 0. The largest float and negative values are kept exactly.
    const double largestSingle = std::numeric_limits<float>::max();
    QTest::addColumn<double>("traffic");
    QTest::addColumn<double>("drawn");
    QTest::newRow("fraction") << 412.87 << 412.87;
    QTest::newRow("negative") << -3.5 << -3.5;
    QTest::newRow("largest single") << largestSingle << largestSingle;
    QTest::newRow("beyond single precision") << 1e300 << 0.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
}

void TestChartControl::valuesAreDrawnAsTheGridHoldsThem()
{
    QFETCH(double, traffic);
    QFETCH(double, drawn);
    ChartControl chart;
    // No setChartVisible or fill here: showRows alone fills the grid, and refresh draws at once,
    // so no wait is needed.
    chart.showRows({{QStringLiteral("juli"), traffic, 2}});

    QCOMPARE(chart.value(1, 1), drawn);
    chart.refresh();
    QCOMPARE(drawnValues(chart, 1), QList<double>{drawn});
    QCOMPARE(drawnValues(chart, 2), QList<double>{2});
    // The value axis spans both zero and the drawn value, so a negative traffic figure still shows
    // below the axis line.
    QVERIFY(valueAxis(chart)->min() <= std::min(drawn, 0.0));
    QVERIFY(valueAxis(chart)->max() >= std::max(drawn, 2.0));
}

void TestChartControl::emptyFillingDrawsEmptySeries()
{
    ChartControl chart;
    chart.resize(800, 450);
    fill(chart, kHalfYear.mid(0, 2), 1500);
    chart.refresh();
    fill(chart, {}, 1500);

    // The grid keeps its two columns with no rows, and reads beyond it give an empty label and 0.
    QCOMPARE(chart.rowCount(), 0);
    QCOMPARE(chart.columnCount(), 2);
    QCOMPARE(chart.rowLabel(1), QString());
    QCOMPARE(chart.value(1, 1), 0.0);
    chart.refresh();
    QCOMPARE(chart.chart2D()->series().size(), 2);
    QCOMPARE(drawnValues(chart, 1), QList<double>());
    QCOMPARE(drawnValues(chart, 2), QList<double>());
    QVERIFY(drawnLabels(chart).isEmpty());
    // With no rows the month axis still ends at 1, not 0, and the series remain present but empty.
    QCOMPARE(monthAxis(chart)->max(), 1.0);
    QVERIFY2(valueAxis(chart)->max() < 1500, "the value axis still spans the earlier filling");
}

void TestChartControl::equalAndEmptyLabelsAllShow()
{
    ChartControl chart;
    // Two labels equal after trimming and two empty ones. Each row still receives its own label,
    // which the control tells apart with zero-width spaces that the test strips before comparing.
    fill(chart, {{QStringLiteral("januar"), 1}, {QStringLiteral(" januar "), 2}, {QString(), 3}, {QString(), 4}}, 5);
    chart.resize(800, 400);
    chart.refresh();

    const QMap<int, QString> labels = drawnLabels(chart);
    QCOMPARE(labels.keys(), (QList<int>{1, 2, 3, 4}));
    const QChar invisible(0x200B);
    QCOMPARE(QString(labels[2]).remove(invisible), QStringLiteral("januar"));
    QCOMPARE(QString(labels[4]).remove(invisible), QString());
    // The grid keeps the label exactly as given; only the drawn label is trimmed.
    QCOMPARE(chart.rowLabel(2), QStringLiteral(" januar "));
}

void TestChartControl::maximumRowsAreDrawnInOneRedraw()
{
    ChartControl chart;
    chart.resize(900, 500);
    // The redraw count is taken after a first refresh, so only the redraw caused by the large fill
    // is counted.
    chart.refresh();
    const int before = chart.redrawCount();
    // More months than the chart numbers: it shows the newest of them.
    const int extra = 10;
    QList<Month> months;
    for (int r = 1; r <= ChartGrid::MaxRows + extra; ++r) {
        // Values run r % 1000 + 0.5, so the lowest is 0.5 and the highest is 999.5. The oldest
        // kept month is r = extra + 1 = 11, so the first point is 11.5.
        months.append({QStringLiteral("monat %1").arg(r), r % 1000 + 0.5});
    }
    fill(chart, months, 900);
    // Two event-loop passes give any queued redraws time to run; exactly one must have happened
    // for the whole fill.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QCOMPARE(chart.redrawCount(), before + 1);
    QCOMPARE(chart.rowCount(), ChartGrid::MaxRows);
    QCOMPARE(chart.rowLabel(1), QStringLiteral("monat %1").arg(extra + 1));
    QCOMPARE(chart.rowLabel(ChartGrid::MaxRows), months.last().label);
    // The line outlines groups of rows, with each group's extremes: from the oldest month's value
    // to the newest's, through the lowest and the highest, in far fewer points than rows.
    const QList<QPointF> points = stepLine(chart.chart2D()->series().at(0))->points();
    QVERIFY2(points.size() <= ChartGrid::MaxRows / 2, qPrintable(QString::number(points.size())));
    QCOMPARE(points.first(), QPointF(0, 11.5));
    QCOMPARE(points.last(), QPointF(ChartGrid::MaxRows, 777.5));
    QVERIFY(std::is_sorted(points.cbegin(), points.cend(), [](QPointF a, QPointF b) { return a.x() < b.x(); }));
    const auto [low, high] =
        std::minmax_element(points.cbegin(), points.cend(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
    QCOMPARE(low->y(), 0.5);
    QCOMPARE(high->y(), 999.5);
    const QMap<int, QString> labels = drawnLabels(chart);
    QVERIFY(!labels.isEmpty());
    QVERIFY2(labels.size() < 200, qPrintable(QString::number(labels.size())));
    QVERIFY2(labels.contains(ChartGrid::MaxRows), "the current month has no label");
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        // Each label the axis shows must belong to the row it stands under, even when only some
        // rows are labelled.
        QCOMPARE(it.value(), chart.rowLabel(it.key()));
    }
}

void TestChartControl::monthLabelsFitTheWidth_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QSize>("size");
    // "shortened" rows expect ChartGrid::shortLabel on every label, and "everyMonth" says whether
    // all months are labelled instead of a regular step.
    QTest::addColumn<bool>("shortened");
    QTest::addColumn<bool>("everyMonth");
    // 301 x 361 is the chart area of the main window.
    QTest::newRow("few months, wide") << 3 << QSize(1200, 400) << false << true;
    QTest::newRow("half a year") << 6 << QSize(301, 361) << true << true;
    QTest::newRow("two years") << 24 << QSize(301, 361) << true << true;
    QTest::newRow("five years") << 60 << QSize(301, 361) << true << false;
    QTest::newRow("many years") << 600 << QSize(640, 400) << true << false;
}

void TestChartControl::monthLabelsFitTheWidth()
{
    QFETCH(int, rows);
    QFETCH(QSize, size);
    QFETCH(bool, shortened);
    QFETCH(bool, everyMonth);
    const QStringList names{"januar", "februar", "märz",      "april",   "mai",      "juni",
                            "juli",   "august",  "september", "oktober", "november", "dezember"};
    QList<Month> months;
    for (int r = 0; r < rows; ++r) {
        // Names cycle through the year with leading blanks, so for example r = 13 gives "februar
        // 2001" and the values climb from 100 by one per month.
        months.append({QStringLiteral("      %1 %2").arg(names[r % 12]).arg(2000 + r / 12), 100.0 + r});
    }
    ChartControl chart;
    chart.resize(size);
    fill(chart, months, 1000);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCategoryAxis* axis = monthAxis(chart);
    // The label items are built during drawing, so the test waits until there are as many of them
    // as axis categories.
    QTRY_COMPARE(chart.monthLabels2D().size(), axis->categoriesLabels().size());

    // The axis names the labelled months: every one, or at a regular step ending at the newest.
    const QList<int> labelled = drawnLabels(chart).keys();
    QCOMPARE(labelled.size() == rows, everyMonth);
    QCOMPARE(labelled.last(), rows);
    for (int i = 1; i < labelled.size(); ++i) {
        // Every gap between labelled rows must equal the first gap, and the last label must sit
        // under the newest month.
        QCOMPARE(labelled[i] - labelled[i - 1], labelled[1] - labelled[0]);
    }

    // Each label is drawn whole inside the chart, centred under its step, its letters clear of its
    // neighbours'.
    const QRectF chartRect(QPointF(0, 0), chart.chart2D()->size());
    QRectF previousInk;
    for (int i = 0; i < labelled.size(); ++i) {
        const QGraphicsSimpleTextItem* item = chart.monthLabels2D()[i];
        const QString label = chart.rowLabel(labelled[i]);
        QCOMPARE(item->text(), shortened ? ChartGrid::shortLabel(label) : label.trimmed());
        QVERIFY(item->isVisible());
        const QRectF box = item->sceneBoundingRect();
        QVERIFY2(chartRect.contains(box), qPrintable(item->text()));
        // A label belongs centred under the middle of its step, at x = row - 0.5 in chart values,
        // within one pixel.
        const qreal centre = chart.chart2D()->mapToPosition(QPointF(labelled[i] - 0.5, 0)).x();
        QVERIFY2(std::abs(box.center().x() - centre) <= 1, qPrintable(item->text()));
        const QFontMetrics metrics(item->font());
        const QRectF ink =
            item->mapRectToScene(QRectF(metrics.tightBoundingRect(item->text())).translated(0, metrics.ascent()));
        QVERIFY2(!ink.intersects(previousInk), qPrintable(item->text()));
        previousInk = ink;
    }
}

// The offscreen platform has no OpenGL at all: the 3-D chart is painted all the same.
void TestChartControl::threeDIsPaintedWithoutAGraphicsCard()
{
    ChartControl chart;
    chart.resize(700, 450);
    fill(chart, kHalfYear, 1500);
    chart.setChartKind(ChartKind::ThreeD);
    QVERIFY(QTest::qWaitForWindowExposed(&chart));

    QCOMPARE(chart.chartKind(), ChartKind::ThreeD);
    QCOMPARE(chart.drawing(), ChartKind::ThreeD);
    QVERIFY(chart.view3D() && chart.view3D()->isVisible());
    // The 3-D view receives the grid's traffic column as its first data column, and the test waits
    // for it.
    QTRY_COMPARE(chart.view3D()->data().columns.value(0), gridValues(chart, 1));
    const QImage image = chart.grab().toImage();
    // The fronts of both series in their own colours.
    QVERIFY(pixelsNear(image, QColor(0xd0, 0x30, 0x30)) > 100);
    QVERIFY(pixelsNear(image, QColor(0x2f, 0x6f, 0xc9)) > 100);

    chart.setChartKind(ChartKind::TwoD);
    QCOMPARE(chart.chartKind(), ChartKind::TwoD);
    QCOMPARE(chart.drawing(), ChartKind::TwoD);
    // Switching back to 2-D draws the steps from the same grid again.
    QTRY_COMPARE(drawnValues(chart, 1), gridValues(chart, 1));
}

void TestChartControl::grabShowsBothSeries()
{
    ChartControl chart;
    chart.resize(700, 450);
    fill(chart, kHalfYear, 1500);
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.refresh();

    const QImage image = chart.grab().toImage();
    // grab() returns physical pixels, so the image is the widget size times the device pixel
    // ratio.
    QCOMPARE(image.size(), chart.size() * chart.devicePixelRatio());
    // The limit's line and the traffic's outline in their own colours.
    QVERIFY(pixelsNear(image, QColor(0xd0, 0x30, 0x30)) > 100);
    // The traffic's outline is a darker shade of its fill colour, darker(130), so that shade is
    // what the test searches for.
    QVERIFY(pixelsNear(image, QColor(0x2f, 0x6f, 0xc9).darker(130)) > 100);
}

// These tests create widgets, so they need a full QApplication instead of the guiless main used by
// the autostart test.
QTEST_MAIN(TestChartControl)
#include "tst_chartcontrol.moc"
