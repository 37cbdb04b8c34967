#include "components/chartcontrol.h"

#include <QAreaSeries>
#include <QChart>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QSet>
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QBarDataProxy>
#include <QtTest>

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

// The 3-D graph holds single-precision values.
QList<double> asSingle(QList<double> values)
{
    for (double& v : values) {
        v = double(float(v));
    }
    return values;
}

// The 3-D graph comes from the module; this test knows the library behind it.
Q3DBars* graph(const ChartControl& chart)
{
    return qobject_cast<Q3DBars*>(chart.graph3D());
}

QList<double> shown3D(const ChartControl& chart, int column)
{
    const QBarDataProxy* proxy = graph(chart)->seriesList().first()->dataProxy();
    QList<double> values;
    if (column > proxy->rowCount()) {
        return values;
    }
    for (const QBarDataItem& item : *proxy->rowAt(column - 1)) {
        values.append(item.value());
    }
    return values;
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

bool chart3DModuleLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(PW_CHART3D_FILE_NAME);
}

} // namespace

class TestChartControl3D : public QObject
{
    Q_OBJECT

private slots:
    void threeDIsLoadedOnlyWhenShown();
    void switchesBetween2DAnd3D();
    void manyMonthsAreLabelledUpToTheNewest();
};

void TestChartControl3D::threeDIsLoadedOnlyWhenShown()
{
    ChartControl chart;
    chart.setChartKind(ChartKind::ThreeD);
    QCoreApplication::processEvents();
    QCOMPARE(chart.chartKind(), ChartKind::ThreeD);
    QVERIFY(chart.graph3D() == nullptr);
    QVERIFY(!chart3DModuleLoaded());

    chart.setChartVisible(true);
    QCOMPARE(chart.drawing(), ChartKind::ThreeD);
    QVERIFY(graph(chart));
    QVERIFY(chart3DModuleLoaded());
}

void TestChartControl3D::switchesBetween2DAnd3D()
{
    QVERIFY(ChartControl::openGLAvailable());
    ChartControl chart;
    chart.resize(800, 500);
    const QStringList months{" juli 2026", " august 2026", " september 2026", " oktober 2026"};
    fill(chart, months, {702, 655.4, 1120, 987.05}, 1000);
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.setChartKind(ChartKind::TwoD);
    QTRY_COMPARE(shown2D(chart, 1), gridValues(chart, 1));

    chart.setChartKind(ChartKind::ThreeD);
    QCOMPARE(chart.drawing(), ChartKind::ThreeD);
    QVERIFY(chart.notice().isEmpty());
    QVERIFY(graph(chart) && graph(chart)->hasContext());
    QTRY_COMPARE(shown3D(chart, 1), asSingle(gridValues(chart, 1)));
    QCOMPARE(shown3D(chart, 2), asSingle(gridValues(chart, 2)));
    const QBarDataProxy* proxy = graph(chart)->seriesList().first()->dataProxy();
    QCOMPARE(proxy->rowLabels(), (QStringList{"Traffic", "Limit"}));
    QCOMPARE(proxy->columnLabels(), (QStringList{"juli 2026", "august 2026", "september 2026", "oktober 2026"}));
    const QList<QColor> colours = graph(chart)->seriesList().first()->rowColors();
    QCOMPARE(colours.size(), 2);
    QVERIFY(colours[0] != colours[1]);
    auto* legend = chart.findChild<QLabel*>(QStringLiteral("legend3DLabel"));
    QVERIFY(legend && legend->isVisible());
    QVERIFY(legend->text().contains(QStringLiteral("Traffic")) && legend->text().contains(QStringLiteral("Limit")));

    const QImage image = graph(chart)->renderToImage(0, QSize(640, 480));
    QVERIFY(!image.isNull());
    QVERIFY2(distinctColours(image) > 20, "the 3-D picture is flat");

    // A new filling while the 3-D graph is shown, then back to 2-D: both drawings follow it.
    fill(chart, {"januar 2027", "februar 2027"}, {10, 20.5}, 30);
    QTRY_COMPARE(shown3D(chart, 1), (QList<double>{10, 20.5}));
    QCOMPARE(proxy->columnLabels(), (QStringList{"januar 2027", "februar 2027"}));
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
        // Too many for a label each: every second one, ending with the newest.
        expected.append(r % 2 == 0 ? QStringLiteral("monat %1").arg(r) : QString());
    }
    fill(chart, months, QList<double>(30, 5), 10);
    QCOMPARE(chart.drawing(), ChartKind::ThreeD);
    QTRY_COMPARE(shown3D(chart, 1).size(), 30);
    QCOMPARE(graph(chart)->seriesList().first()->dataProxy()->columnLabels(), expected);
}

QTEST_MAIN(TestChartControl3D)
#include "tst_chartcontrol3d.moc"
