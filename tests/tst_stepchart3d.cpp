// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/stepchart3d.h"

#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(Camera3D)

namespace {

const QRectF kArea(20, 10, 300, 200);

StepChart3DShape shapeOf(const QList<QList<double>>& values, double low = 0, double high = 2000, int segments = 4)
{
    StepChart3DShape shape;
    shape.seriesCount = int(values.size());
    shape.barCount = values.isEmpty() ? 0 : int(values.first().size());
    shape.values = values;
    shape.low = low;
    shape.high = high;
    shape.segments = segments;
    return shape;
}

const BarFace* findFace(const StepChart3DLayout& layout, int series, int bar, BarSide side)
{
    for (const BarFace& face : layout.faces) {
        if (face.series == series && face.bar == bar && face.side == side) {
            return &face;
        }
    }
    return nullptr;
}

QRectF bounds(const QList<QPointF>& points)
{
    double left = points.first().x();
    double right = left;
    double top = points.first().y();
    double bottom = top;
    for (const QPointF& p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(left, top, right - left, bottom - top);
}

QPointF centre(const QList<QPointF>& points)
{
    return bounds(points).center();
}

} // namespace

class TestStepChart3D : public QObject
{
    Q_OBJECT

private slots:
    void boxFillsTheArea_data();
    void boxFillsTheArea();
    void barsStandInProportionToTheirValues();
    void facesArePaintedFarthestFirst_data();
    void facesArePaintedFarthestFirst();
    void trafficAboveTheLimitCoversItInFront();
    void ticksMeetTheBarsOfTheLastSeries();
    void negativeValuesHangBelowZero();
};

void TestStepChart3D::boxFillsTheArea_data()
{
    QTest::addColumn<Camera3D>("camera");
    QTest::newRow("from the left") << Camera3D{-25, 18};
    QTest::newRow("from the right") << Camera3D{30, 10};
    QTest::newRow("from the front, high") << Camera3D{0, 60};
}

// Whatever the angle, the whole box is drawn inside the area and reaches each of its edges, so
// that the labels around it have the room they were given.
void TestStepChart3D::boxFillsTheArea()
{
    QFETCH(Camera3D, camera);
    const StepChart3DLayout layout = layOutStepChart3D(shapeOf({{500, 2000, 100}, {1000, 1000, 1000}}), kArea, camera);
    QList<QPointF> points = layout.floor + layout.backWall + layout.sideWall;
    for (const BarFace& face : layout.faces) {
        points += face.corners;
    }
    const QRectF box = bounds(points);
    QVERIFY2(kArea.adjusted(-0.01, -0.01, 0.01, 0.01).contains(box), qPrintable(QString::number(box.right())));
    QCOMPARE(box.left(), kArea.left());
    QCOMPARE(box.right(), kArea.right());
    QCOMPARE(box.top(), kArea.top());
    QCOMPARE(box.bottom(), kArea.bottom());
}

void TestStepChart3D::barsStandInProportionToTheirValues()
{
    const StepChart3DLayout layout = layOutStepChart3D(shapeOf({{500, 2000, 0, 1000}}), kArea);
    const auto frontHeight = [&](int bar) {
        const BarFace* face = findFace(layout, 0, bar, BarSide::Front);
        // The height of its left edge: the face leans with the view.
        return face ? face->corners[0].y() - face->corners[3].y() : 0.0;
    };
    QVERIFY(frontHeight(1) > 100);
    QCOMPARE(frontHeight(0) * 4, frontHeight(1));
    QCOMPARE(frontHeight(3) * 2, frontHeight(1));
    // A month without traffic shows no front and no side, only its place on the floor.
    QVERIFY(!findFace(layout, 0, 2, BarSide::Front));
    QVERIFY(!findFace(layout, 0, 2, BarSide::Side));
    QVERIFY(findFace(layout, 0, 2, BarSide::Top));
    // One foot per bar, from left to right, for the months' labels.
    QCOMPARE(layout.barFeet.size(), 4);
    QVERIFY(std::is_sorted(layout.barFeet.cbegin(), layout.barFeet.cend(),
                           [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
    // The bars of a series touch: a staircase, not a row of posts.
    const BarFace* first = findFace(layout, 0, 0, BarSide::Front);
    const BarFace* second = findFace(layout, 0, 1, BarSide::Front);
    QCOMPARE(bounds(first->corners).right(), bounds(second->corners).left());
}

void TestStepChart3D::facesArePaintedFarthestFirst_data()
{
    QTest::addColumn<Camera3D>("camera");
    QTest::addColumn<bool>("leftSides");
    QTest::newRow("from the left") << Camera3D{-25, 18} << true;
    QTest::newRow("from the right") << Camera3D{25, 18} << false;
}

// Painted in order, nearer faces cover farther ones: the back series first, and within a series
// the bars away from the eye first. The side seen is the one turned to the eye.
void TestStepChart3D::facesArePaintedFarthestFirst()
{
    QFETCH(Camera3D, camera);
    QFETCH(bool, leftSides);
    const StepChart3DLayout layout =
        layOutStepChart3D(shapeOf({{100, 900, 400}, {1000, 1000, 1000}, {50, 60, 70}}), kArea, camera);
    QCOMPARE(layout.faces.size(), 3 * 3 * 3);
    for (int i = 1; i < layout.faces.size(); ++i) {
        const BarFace& before = layout.faces[i - 1];
        const BarFace& now = layout.faces[i];
        QVERIFY(now.series <= before.series);
        if (now.series == before.series && now.bar != before.bar) {
            QCOMPARE(now.bar < before.bar, leftSides);
        }
    }
    for (const BarFace& face : layout.faces) {
        if (face.side != BarSide::Side) {
            continue;
        }
        const QRectF front = bounds(findFace(layout, face.series, face.bar, BarSide::Front)->corners);
        const QRectF side = bounds(face.corners);
        QCOMPARE(leftSides ? side.right() : side.left(), leftSides ? front.left() : front.right());
    }
}

// The traffic stands before the limit: a month above the limit shows its traffic both above the
// limit's level and in front of the limit below it, and the limit shows above lower months.
void TestStepChart3D::trafficAboveTheLimitCoversItInFront()
{
    const StepChart3DLayout layout = layOutStepChart3D(shapeOf({{500, 1500, 500}, {1000, 1000, 1000}}), kArea);
    const QRectF high = bounds(findFace(layout, 0, 1, BarSide::Front)->corners);
    const QRectF limitTop = bounds(findFace(layout, 1, 1, BarSide::Top)->corners);
    QVERIFY(high.top() < limitTop.top());
    QCOMPARE(layout.barAt(QPointF(high.center().x(), high.top() + 1)), (BarIndex{0, 1}));
    QCOMPARE(layout.barAt(QPointF(high.center().x(), limitTop.bottom() + 3)), (BarIndex{0, 1}));
    const QRectF low = bounds(findFace(layout, 0, 0, BarSide::Front)->corners);
    const QRectF limitFront = bounds(findFace(layout, 1, 0, BarSide::Front)->corners);
    QCOMPARE(layout.barAt(QPointF(limitFront.center().x(), low.top() - 3)), (BarIndex{1, 0}));
    QCOMPARE(layout.barAt(QPointF(low.center().x(), low.center().y())), (BarIndex{0, 0}));
    QCOMPARE(layout.barAt(kArea.topLeft() + QPointF(1, 1)), BarIndex{});
}

// The value axis runs in equal steps from low to high up the back wall; a bar of the last series,
// which stands against that wall, reaches the line of its value.
void TestStepChart3D::ticksMeetTheBarsOfTheLastSeries()
{
    const StepChart3DLayout layout = layOutStepChart3D(shapeOf({{200, 300}, {500, 1500}}), kArea);
    QCOMPARE(layout.ticks.size(), 5);
    for (int i = 0; i < layout.ticks.size(); ++i) {
        QCOMPARE(layout.ticks[i].value, 500.0 * i);
        if (i > 0) {
            QVERIFY(layout.ticks[i].corner.y() < layout.ticks[i - 1].corner.y());
        }
    }
    // The back edge of its top lies on the line of 1500.
    const BarFace* top = findFace(layout, 1, 1, BarSide::Top);
    const AxisTick& line = layout.ticks[3];
    for (const QPointF& corner : {top->corners[2], top->corners[3]}) {
        const QPointF along = line.corner - line.labelEnd;
        const QPointF to = corner - line.labelEnd;
        QVERIFY(std::abs(along.x() * to.y() - along.y() * to.x()) < 1e-6 * QPointF::dotProduct(along, along));
    }
    // The labels stand at the end of the lines that the eye sees, left of the bars from the left.
    QVERIFY(layout.ticks[0].labelEnd.x() < centre(findFace(layout, 0, 0, BarSide::Front)->corners).x());
}

void TestStepChart3D::negativeValuesHangBelowZero()
{
    const StepChart3DLayout layout = layOutStepChart3D(shapeOf({{-500, 500}}, -1000, 1000, 4), kArea);
    const QRectF down = bounds(findFace(layout, 0, 0, BarSide::Front)->corners);
    const QRectF up = bounds(findFace(layout, 0, 1, BarSide::Front)->corners);
    QCOMPARE(down.top(), up.bottom());
    QCOMPARE(down.height(), up.height());
}

QTEST_MAIN(TestStepChart3D)
#include "tst_stepchart3d.moc"
