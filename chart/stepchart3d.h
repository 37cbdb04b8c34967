// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

/// Where the 3-D step chart is seen from: turned about the upright axis by yaw degrees (negative:
/// from the left, so that the bars show their left sides) and looked at from above by pitch degrees.
struct Camera3D
{
    double yawDegrees = -25;
    double pitchDegrees = 18;
};

/// What the 3-D step chart holds, without its texts and colours: seriesCount rows of barCount bars
/// each, standing from 0 to their value on a value axis from low to high.
struct StepChart3DShape
{
    int seriesCount = 0;
    int barCount = 0;
    /// Series by series, bar by bar; a missing value stands at 0.
    QList<QList<double>> values;
    double low = 0;
    double high = 1;
    int segments = 1;
};

enum class BarSide { Front, Side, Top };

/// One visible face of a bar, as a quadrangle on the screen.
struct BarFace
{
    int series = 0;
    int bar = 0;
    BarSide side = BarSide::Front;
    QList<QPointF> corners;
};

/// A value of the axis and the line it draws across the back wall, from the end where its label
/// stands (the side the chart is seen from, clear of the bars) to the corner with the side wall, and
/// along the side wall to its front.
struct AxisTick
{
    double value = 0;
    QPointF labelEnd;
    QPointF corner;
    QPointF sideEnd;
};

/// A bar of the chart: its series and its place in the series, counted from 0; -1 for none.
struct BarIndex
{
    int series = -1;
    int bar = -1;
    bool operator==(const BarIndex&) const = default;
};

/// The 3-D step chart projected into a rectangle: the series stand one behind the other, the first
/// in front; the bars of a series touch, so that each series reads as one staircase. All points are
/// in the rectangle's coordinates.
struct StepChart3DLayout
{
    /// The floor and the wall behind the last series, each a quadrangle.
    QList<QPointF> floor;
    QList<QPointF> backWall;
    /// The wall at the left of the first bars.
    QList<QPointF> sideWall;
    /// The visible faces in the order to paint them: whatever lies behind comes first, so that the
    /// nearer faces cover it.
    QList<BarFace> faces;
    QList<AxisTick> ticks;
    /// The middle of the front lower edge of each bar of the first series: where its month is named.
    QList<QPointF> barFeet;
    /// The end of each series at the side wall, at the middle of its depth: where its name may stand.
    QList<QPointF> seriesEnds;

    /// The bar whose face is seen at point, or none.
    BarIndex barAt(const QPointF& point) const;
};

/// Lays the chart out in area, seen by camera. Bars between two series are a gap of seriesGap of a
/// bar's depth apart.
StepChart3DLayout layOutStepChart3D(const StepChart3DShape& shape, const QRectF& area, const Camera3D& camera = {},
                                    double seriesGap = 0.6);
