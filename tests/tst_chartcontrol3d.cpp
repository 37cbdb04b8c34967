// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chartcontrol.h"
#include "chart/stepchart3dview.h"

#include <QAreaSeries>
#include <QChart>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Fills the chart the way the evaluation does, with the same limit beside every month.
void fill(TrafficChart& chart, const QStringList& labels, const QList<double>& traffic, double limit)
{
    QList<ChartRow> rows;
    for (int r = 0; r < labels.size(); ++r) {
        rows.append({labels[r], traffic[r], limit});
    }
    chart.setChartVisible(true);
    chart.setShowLegend(true);
    chart.showRows(rows);
}

QList<double> gridValues(const ChartControl& chart, int column)
{
    QList<double> values;
    for (int r = 1; r <= chart.rowCount(); ++r) {
        values.append(chart.value(r, column));
    }
    return values;
}

const Chart3DData& data3D(const ChartControl& chart)
{
    return chart.view3D()->data();
}

QList<double> shown3D(const ChartControl& chart, int column)
{
    return chart.view3D() ? data3D(chart).columns.value(column - 1) : QList<double>();
}

QList<double> shown2D(const ChartControl& chart, int column)
{
    QAbstractSeries* series = chart.chart2D()->series().value(column - 1);
    auto* line = qobject_cast<QXYSeries*>(series);
    if (auto* area = qobject_cast<QAreaSeries*>(series)) {
        line = area->upperSeries();
    }
    QList<double> values;
    if (!line) {
        return values;
    }
    const QList<QPointF> points = line->points();
    for (int i = 0; i < points.size(); i += 2) {
        values.append(points[i].y());
    }
    return values;
}

int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            colours.insert(image.pixel(x, y));
        }
    }
    return int(colours.size());
}

// The heights of the glyphs drawn in the given colour: the bounding boxes of its connected pixels,
// leaving out dots and commas.
QList<int> glyphHeights(const QImage& image, const QColor& colour)
{
    const auto inColour = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                   std::abs(c.blue() - colour.blue()) <
               160;
    };
    QList<int> heights;
    QList<bool> seen(image.width() * image.height(), false);
    for (int y0 = 0; y0 < image.height(); ++y0) {
        for (int x0 = 0; x0 < image.width(); ++x0) {
            if (seen[y0 * image.width() + x0] || !inColour(x0, y0)) {
                continue;
            }
            int top = y0;
            int bottom = y0;
            QList<QPoint> pending{QPoint(x0, y0)};
            seen[y0 * image.width() + x0] = true;
            while (!pending.isEmpty()) {
                const QPoint p = pending.takeLast();
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint n(p.x() + dx, p.y() + dy);
                        if (n.x() >= 0 && n.y() >= 0 && n.x() < image.width() && n.y() < image.height() &&
                            !seen[n.y() * image.width() + n.x()] && inColour(n.x(), n.y())) {
                            seen[n.y() * image.width() + n.x()] = true;
                            pending.append(n);
                        }
                    }
                }
            }
            if (bottom - top + 1 >= 3) {
                heights.append(bottom - top + 1);
            }
        }
    }
    std::sort(heights.begin(), heights.end());
    return heights;
}

// The columns of the image in which the first colour shows both above the level of the second
// colour's highest pixel and, by more than a pixel, below it. Where the first colour hides the
// second, the level is that of the nearest column to the left that shows it.
int columnsOnBothSides(const QImage& image, bool (*first)(QColor), bool (*second)(QColor))
{
    int columns = 0;
    int top = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (second(image.pixelColor(x, y))) {
                top = y;
                break;
            }
        }
        bool above = false;
        bool below = false;
        for (int y = 0; top >= 0 && y < image.height(); ++y) {
            if (first(image.pixelColor(x, y))) {
                above = above || y < top;
                below = below || y > top + 2;
            }
        }
        columns += above && below ? 1 : 0;
    }
    return columns;
}

bool isTraffic(QColor c)
{
    return c.blue() > c.red() + 60 && c.blue() > c.green() + 20;
}

bool isLimit(QColor c)
{
    return c.red() > c.green() + 60 && c.red() > c.blue() + 60;
}

// Whether a library for 3-D graphics has been loaded into this process. (Qt Charts itself links
// the OpenGL libraries, which the program never uses.)
bool graphicsLibraryLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray loaded = maps.readAll();
    return loaded.contains("libQt6DataVisualization") || loaded.contains("libQt6Quick") || loaded.contains("libQt6Qml");
}

} // namespace

class TestChartControl3D : public QObject
{
    Q_OBJECT

private slots:
    void threeDIsBuiltOnlyWhenShown();
    void switchesBetween2DAnd3D();
    void manyMonthsAreLabelledUpToTheNewest();
    void tensOfThousandsOfMonthsAreGroupedIntoBars();
    void readableAtTheWindowSize_data();
    void readableAtTheWindowSize();
    void pageLabelsAreDrawnAsWritten();
    void valuesNearTheLargestSingleKeepTheAxisFinite();
};

// The 3-D chart is painted by the window itself: it is built when first shown and loads no
// library for graphics cards.
void TestChartControl3D::threeDIsBuiltOnlyWhenShown()
{
    ChartControl chart;
    chart.setChartKind(ChartKind::ThreeD);
    QCoreApplication::processEvents();
    QCOMPARE(chart.chartKind(), ChartKind::ThreeD);
    QVERIFY(chart.view3D() == nullptr);

    chart.setChartVisible(true);
    QCOMPARE(chart.drawing(), ChartKind::ThreeD);
    QVERIFY(chart.view3D());
    fill(chart, {"juli 2026"}, {700}, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QTRY_COMPARE(shown3D(chart, 1).size(), 1);
    QVERIFY(!chart.grab().isNull());
    QVERIFY(!graphicsLibraryLoaded());
}

void TestChartControl3D::switchesBetween2DAnd3D()
{
    ChartControl chart;
    chart.resize(800, 500);
    const QStringList months{" juli 2026", " august 2026", " september 2026", " oktober 2026"};
    fill(chart, months, {702, 655.4, 1120, 987.05}, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.setChartKind(ChartKind::TwoD);
    QTRY_COMPARE(shown2D(chart, 1), gridValues(chart, 1));

    chart.setChartKind(ChartKind::ThreeD);
    QCOMPARE(chart.drawing(), ChartKind::ThreeD);
    QVERIFY(chart.view3D() && chart.view3D()->isVisible());
    QTRY_COMPARE(shown3D(chart, 1), gridValues(chart, 1));
    QCOMPARE(shown3D(chart, 2), gridValues(chart, 2));
    QCOMPARE(data3D(chart).seriesLabels, (QStringList{"Traffic", "Limit"}));
    QCOMPARE(data3D(chart).monthLabels, (QStringList{"Jul 26", "Aug 26", "Sep 26", "Okt 26"}));
    const QList<QColor> colours = data3D(chart).colors;
    QCOMPARE(colours.size(), 2);
    QVERIFY(colours[0] != colours[1]);
    auto* legend = chart.findChild<QLabel*>(QStringLiteral("legend3DLabel"));
    QVERIFY(legend && legend->isVisible());
    QVERIFY(legend->text().contains(QStringLiteral("Traffic")) && legend->text().contains(QStringLiteral("Limit")));

    const QImage image = chart.view3D()->grab().toImage();
    QVERIFY(!image.isNull());
    QVERIFY2(distinctColours(image) > 20, "the 3-D picture is flat");

    // A new filling while the 3-D chart is shown, then back to 2-D: both drawings follow it.
    fill(chart, {"januar 2027", "februar 2027"}, {10, 20.5}, 30);
    QTRY_COMPARE(shown3D(chart, 1), (QList<double>{10, 20.5}));
    QCOMPARE(data3D(chart).monthLabels, (QStringList{"Jan 27", "Feb 27"}));
    chart.setShowLegend(false);
    QVERIFY(!legend->isVisible());

    chart.setChartKind(ChartKind::TwoD);
    QCOMPARE(chart.drawing(), ChartKind::TwoD);
    QTRY_COMPARE(shown2D(chart, 1), (QList<double>{10, 20.5}));
    QCOMPARE(shown2D(chart, 2), (QList<double>{30, 30}));
    QVERIFY(!chart.grab().isNull());
}

void TestChartControl3D::manyMonthsAreLabelledUpToTheNewest()
{
    ChartControl chart;
    chart.resize(800, 500);
    chart.setChartKind(ChartKind::ThreeD);
    QStringList months;
    QStringList expected;
    for (int r = 1; r <= 30; ++r) {
        months.append(QStringLiteral(" monat %1").arg(r));
        // Too many for a label each: every fourth one, ending with the newest.
        expected.append(r % 4 == 2 ? QStringLiteral("monat %1").arg(r) : QString());
    }
    fill(chart, months, QList<double>(30, 5), 10);
    QCOMPARE(chart.drawing(), ChartKind::ThreeD);
    QTRY_COMPARE(shown3D(chart, 1).size(), 30);
    QCOMPARE(data3D(chart).monthLabels, expected);
}

// A bar for each of so many months would hold up the window with every frame: neighbouring months
// share a bar at their highest value, so no peak is lost, and the newest month keeps its label.
void TestChartControl3D::tensOfThousandsOfMonthsAreGroupedIntoBars()
{
    ChartControl chart;
    chart.resize(800, 500);
    chart.setChartKind(ChartKind::ThreeD);
    const int count = 32767;
    QStringList months;
    QList<double> traffic;
    for (int r = 1; r <= count; ++r) {
        months.append(QStringLiteral(" monat %1").arg(r));
        traffic.append(r == 12345 ? 5000 : r % 16);
    }
    fill(chart, months, traffic, 4000);
    QTRY_VERIFY(!shown3D(chart, 1).isEmpty());
    const QList<double> bars = shown3D(chart, 1);
    QVERIFY2(bars.size() <= count / 16, qPrintable(QString::number(bars.size())));
    QCOMPARE(*std::max_element(bars.cbegin(), bars.cend()), 5000.0);
    QCOMPARE(bars.count(15.0), bars.size() - 1);
    QCOMPARE(shown3D(chart, 2), QList<double>(bars.size(), 4000));
    const QStringList labels = data3D(chart).monthLabels;
    QCOMPARE(labels.size(), bars.size());
    QCOMPARE(labels.last(), QStringLiteral("monat %1").arg(count));
    // The pointer on a bar names the months it stands for.
    QCOMPARE(data3D(chart).barNames.size(), bars.size());
    QCOMPARE(data3D(chart).barNames.first(), QStringLiteral("monat 1 – monat %1").arg(count / bars.size()));
}

void TestChartControl3D::readableAtTheWindowSize_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("half a year") << 6;
    QTest::newRow("five years") << 60;
}

void TestChartControl3D::readableAtTheWindowSize()
{
    QFETCH(int, rows);
    const QStringList names{"januar", "februar", "märz",      "april",   "mai",      "juni",
                            "juli",   "august",  "september", "oktober", "november", "dezember"};
    QStringList months;
    QList<double> traffic;
    for (int r = 0; r < rows; ++r) {
        months.append(QStringLiteral("      %1 %2").arg(names[r % 12]).arg(2022 + r / 12));
        // One month above the limit, the others well below it.
        traffic.append(r == rows - 3 ? 1500 : 500);
    }
    // The chart area of the main window.
    ChartControl chart;
    chart.resize(301, 361);
    chart.setChartKind(ChartKind::ThreeD);
    fill(chart, months, traffic, 1000);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCOMPARE(chart.drawing(), ChartKind::ThreeD);
    QTRY_COMPARE(shown3D(chart, 1).size(), rows);
    // Drawn in a colour of their own, the labels' letters can be told from the bars and the grid.
    const QColor textColour(255, 0, 255);
    QPalette palette = chart.view3D()->palette();
    palette.setColor(QPalette::WindowText, textColour);
    chart.view3D()->setPalette(palette);
    const QImage image = chart.view3D()->grab().toImage();

    const QList<int> heights = glyphHeights(image, textColour);
    QVERIFY2(heights.size() > 20, qPrintable(QString::number(heights.size())));
    // Capitals and digits, most of the labels' letters, stand at least 9 pixels high.
    QVERIFY2(heights[heights.size() / 2] >= 9, qPrintable(QString::number(heights[heights.size() / 2])));
    // The month above the limit shows its traffic above the limit's level and, in front of the
    // limit, below it.
    QVERIFY(columnsOnBothSides(image, isTraffic, isLimit) >= 3);
}

// The chart draws its month labels and names the bar under the pointer as text, never as markup;
// a label of megabytes is drawn cut, as on the 2-D axis.
void TestChartControl3D::pageLabelsAreDrawnAsWritten()
{
    ChartControl chart;
    chart.resize(800, 500);
    chart.setChartKind(ChartKind::ThreeD);
    const QString markup = QStringLiteral("&lt;b&gt;juli&lt;/b&gt;");
    fill(chart, {markup, QStringLiteral("dezember 2026 ").repeated(300000)}, {100, 412.87}, 1000);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCOMPARE(chart.drawing(), ChartKind::ThreeD);
    QTRY_COMPARE(shown3D(chart, 1).size(), 2);
    const QString cut = QStringLiteral("dezember 2026 dezember 2") + QChar(0x2026);
    QCOMPARE(data3D(chart).monthLabels, (QStringList{markup, cut}));

    const StepChart3DLayout layout = chart.view3D()->plotLayout();
    const auto frontOf = [&](int series, int bar) {
        for (const BarFace& face : layout.faces) {
            if (face.series == series && face.bar == bar && face.side == BarSide::Front) {
                return QPolygonF(face.corners).boundingRect().center().toPoint();
            }
        }
        return QPoint(-1, -1);
    };
    QCOMPARE(chart.view3D()->barText(frontOf(0, 0)), QStringLiteral("Traffic, ") + markup + QStringLiteral(": 100 MB"));
    QCOMPARE(chart.view3D()->barText(frontOf(0, 1)), QStringLiteral("Traffic, ") + cut + QStringLiteral(": 412,87 MB"));
    QCOMPARE(chart.view3D()->barText(QPoint(1, 1)), QString());
}

// The value axis leaves room above the largest value, and stays finite for values near the
// largest that the grid keeps.
void TestChartControl3D::valuesNearTheLargestSingleKeepTheAxisFinite()
{
    ChartControl chart;
    chart.resize(800, 500);
    chart.setChartKind(ChartKind::ThreeD);
    fill(chart, {QStringLiteral("juli 2026"), QStringLiteral("august 2026")}, {3.4e38, 100}, 1000);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QTRY_COMPARE(shown3D(chart, 1).size(), 2);
    const Chart3DData& data = data3D(chart);
    QVERIFY2(std::isfinite(data.low) && std::isfinite(data.high), qPrintable(QString::number(data.high)));
    QVERIFY(data.high >= 3.4e38);
    QVERIFY(data.low <= 0);
    const QString top = chart.view3D()->axisLabel(data.high);
    QVERIFY2(!top.contains(QStringLiteral("inf"), Qt::CaseInsensitive) && top.size() < 12, qPrintable(top));
    QVERIFY(!chart.view3D()->grab().isNull());
}

QTEST_MAIN(TestChartControl3D)
#include "tst_chartcontrol3d.moc"
