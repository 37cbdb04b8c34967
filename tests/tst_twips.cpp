// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "util/twips.h"

#include <QTest>

class TstTwips : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void perPixel();
};

void TstTwips::conversion_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("pixels");
    // At 96 DPI an inch is 1440 twips, so one pixel is 1440 / 96 = 15 twips; at 120 DPI, 9000
    // twips give 9000 / 1440 × 120 = 750 pixels.
    QTest::newRow("one pixel at 96 DPI") << 15.0 << 96.0 << 1.0;
    QTest::newRow("one inch at 96 DPI") << 1440.0 << 96.0 << 96.0;
    QTest::newRow("one inch at 144 DPI") << 1440.0 << 144.0 << 144.0;
    QTest::newRow("window width at 120 DPI") << 9000.0 << 120.0 << 750.0;
    QTest::newRow("zero") << 0.0 << 96.0 << 0.0;
    QTest::newRow("negative position") << -1500.0 << 96.0 << -100.0;
    QTest::newRow("fraction of a pixel") << 100.0 << 96.0 << 100.0 / 15.0;
}

void TstTwips::conversion()
{
    QFETCH(double, twips);
    QFETCH(double, dpi);
    QFETCH(double, pixels);
    QCOMPARE(Twips::toPixels(twips, dpi), pixels);
    // Each row is checked both ways, so fromPixels must give the twips back from toPixels' result,
    // the fractional 100/15 row included.
    QCOMPARE(Twips::fromPixels(pixels, dpi), twips);
}

void TstTwips::perPixel()
{
    QCOMPARE(Twips::perPixel(96.0), 15.0);
    // 1440 / 144 = 10 twips per pixel.
    QCOMPARE(Twips::perPixel(144.0), 10.0);
}

QTEST_GUILESS_MAIN(TstTwips)
#include "tst_twips.moc"
