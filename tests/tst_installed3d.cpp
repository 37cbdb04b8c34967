// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chartcontrol.h"
#include "chart/stepchart3dview.h"

#include <QFile>
#include <QTest>

// Copied into an installed program's folder and run from there, with nothing else of the build
// around it: the 3-D chart is drawn by the program itself, with no module and no library for
// graphics cards.
class TestInstalled3D : public QObject
{
    Q_OBJECT
private slots:
    void threeDIsDrawnWithoutAnyModule();
};

void TestInstalled3D::threeDIsDrawnWithoutAnyModule()
{
    ChartControl chart;
    chart.resize(400, 360);
    chart.setChartKind(ChartKind::ThreeD);
    chart.setChartVisible(true);
    chart.showRows({{QStringLiteral("juli 2026"), 700, 1000}, {QStringLiteral("august 2026"), 1200, 1000}});
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCOMPARE(chart.drawing(), ChartKind::ThreeD);
    QTRY_COMPARE(chart.view3D()->data().columns.value(0), (QList<double>{700, 1200}));

    // The traffic's fronts are painted in its colour.
    const QImage image = chart.view3D()->grab().toImage();
    int traffic = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            traffic += image.pixelColor(x, y) == QColor(0x2f, 0x6f, 0xc9) ? 1 : 0;
        }
    }
    QVERIFY2(traffic > 200, qPrintable(QString::number(traffic)));

    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char* library : {"libQt6DataVisualization", "libQt6Quick", "libQt6Qml", "pw_chart3d"}) {
        QVERIFY2(!mapped.contains(library), library);
    }
}

QTEST_MAIN(TestInstalled3D)
#include "tst_installed3d.moc"
