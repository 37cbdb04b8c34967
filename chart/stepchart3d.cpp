// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/stepchart3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The chart's box in its own units: the months run along x from 0 to 1, the values up y from 0 to
// Height, the series back along z, each RowDepth deep.
constexpr double Height = 0.75;
constexpr double RowDepth = 0.14;

struct Point3D
{
    double x = 0;
    double y = 0;
    double z = 0;
};

// Turns the box by the camera's angles and drops the depth: an orthographic view, in which the
// order of painting alone decides what covers what.
class Projection
{
public:
    explicit Projection(const Camera3D& camera)
        : m_sinYaw(std::sin(camera.yawDegrees * std::numbers::pi / 180))
        , m_cosYaw(std::cos(camera.yawDegrees * std::numbers::pi / 180))
        , m_sinPitch(std::sin(camera.pitchDegrees * std::numbers::pi / 180))
        , m_cosPitch(std::cos(camera.pitchDegrees * std::numbers::pi / 180))
    {}

    /// Right and up on the screen, before fitting into the area.
    QPointF view(const Point3D& p) const
    {
        const double across = p.x * m_cosYaw + p.z * m_sinYaw;
        const double back = -p.x * m_sinYaw + p.z * m_cosYaw;
        return {across, p.y * m_cosPitch + back * m_sinPitch};
    }

    /// Seen from the left, the bars show their left sides, and the bars further right lie further back.
    bool fromTheLeft() const { return m_sinYaw < 0; }

    void fit(const QList<Point3D>& box, const QRectF& area)
    {
        const QPointF first = view(box.first());
        double left = first.x();
        double right = first.x();
        double bottom = first.y();
        double top = first.y();
        for (const Point3D& corner : box) {
            const QPointF v = view(corner);
            left = std::min(left, v.x());
            right = std::max(right, v.x());
            bottom = std::min(bottom, v.y());
            top = std::max(top, v.y());
        }
        m_viewBounds = QRectF(left, bottom, right - left, top - bottom);
        m_area = area;
    }

    /// A point of the box in the area's coordinates.
    QPointF operator()(const Point3D& p) const
    {
        const QPointF v = view(p);
        const double width = std::max(m_viewBounds.width(), 1e-9);
        const double height = std::max(m_viewBounds.height(), 1e-9);
        return {m_area.left() + (v.x() - m_viewBounds.left()) / width * m_area.width(),
                m_area.bottom() - (v.y() - m_viewBounds.top()) / height * m_area.height()};
    }

private:
    double m_sinYaw;
    double m_cosYaw;
    double m_sinPitch;
    double m_cosPitch;
    QRectF m_viewBounds;
    QRectF m_area;
};

// Whether point lies in the convex quadrangle (in either turning sense).
bool insideQuad(const QList<QPointF>& quad, const QPointF& point)
{
    bool anyPositive = false;
    bool anyNegative = false;
    for (int i = 0; i < quad.size(); ++i) {
        const QPointF a = quad[i];
        const QPointF b = quad[(i + 1) % quad.size()];
        const double cross = (b.x() - a.x()) * (point.y() - a.y()) - (b.y() - a.y()) * (point.x() - a.x());
        anyPositive = anyPositive || cross > 0;
        anyNegative = anyNegative || cross < 0;
    }
    return !(anyPositive && anyNegative);
}

} // namespace

BarIndex StepChart3DLayout::barAt(const QPointF& point) const
{
    // The last face painted is the one seen.
    for (auto face = faces.crbegin(); face != faces.crend(); ++face) {
        if (insideQuad(face->corners, point)) {
            return {face->series, face->bar};
        }
    }
    return {};
}

StepChart3DLayout layOutStepChart3D(const StepChart3DShape& shape, const QRectF& area, const Camera3D& camera,
                                    double seriesGap)
{
    StepChart3DLayout layout;
    const int series = std::max(shape.seriesCount, 1);
    const int bars = std::max(shape.barCount, 1);
    const double depth = series * RowDepth + (series - 1) * seriesGap * RowDepth;
    const double span = shape.high > shape.low ? shape.high - shape.low : 1;
    const auto level = [&](double value) { return std::clamp((value - shape.low) / span, 0.0, 1.0) * Height; };
    const auto front = [&](int s) { return s * RowDepth * (1 + seriesGap); };

    Projection project(camera);
    project.fit({{0, 0, 0},
                 {1, 0, 0},
                 {0, Height, 0},
                 {1, Height, 0},
                 {0, 0, depth},
                 {1, 0, depth},
                 {0, Height, depth},
                 {1, Height, depth}},
                area);
    // The walls stand on the far sides, where they hide no bar.
    const double wallX = project.fromTheLeft() ? 1 : 0;
    const double nearX = 1 - wallX;
    layout.floor = {project({0, 0, 0}), project({1, 0, 0}), project({1, 0, depth}), project({0, 0, depth})};
    layout.backWall = {project({0, 0, depth}), project({1, 0, depth}), project({1, Height, depth}),
                       project({0, Height, depth})};
    layout.sideWall = {project({wallX, 0, 0}), project({wallX, 0, depth}), project({wallX, Height, depth}),
                       project({wallX, Height, 0})};
    for (int i = 0; i <= std::max(shape.segments, 1); ++i) {
        const double value = shape.low + span * i / std::max(shape.segments, 1);
        const double y = level(value);
        layout.ticks.append({value, project({nearX, y, depth}), project({wallX, y, depth}), project({wallX, y, 0})});
    }

    const double base = level(std::clamp(0.0, shape.low, shape.high));
    for (int b = 0; b < shape.barCount; ++b) {
        layout.barFeet.append(project({(b + 0.5) / bars, 0, 0}));
    }
    for (int s = 0; s < shape.seriesCount; ++s) {
        layout.seriesEnds.append(project({wallX, 0, front(s) + RowDepth / 2}));
    }
    // Back rows first; within a row the bars further from the eye first. Rays from the eye run to
    // the back and away from the side it looks from, so nothing further along covers what is nearer.
    for (int s = shape.seriesCount - 1; s >= 0; --s) {
        const QList<double> values = shape.values.value(s);
        for (int i = 0; i < shape.barCount; ++i) {
            const int b = project.fromTheLeft() ? shape.barCount - 1 - i : i;
            const double value = level(values.value(b));
            const double bottom = std::min(base, value);
            const double top = std::max(base, value);
            const double x0 = double(b) / bars;
            const double x1 = double(b + 1) / bars;
            const double z0 = front(s);
            const double z1 = z0 + RowDepth;
            const double sideX = project.fromTheLeft() ? x0 : x1;
            if (top > bottom) {
                layout.faces.append({s,
                                     b,
                                     BarSide::Side,
                                     {project({sideX, bottom, z0}), project({sideX, bottom, z1}),
                                      project({sideX, top, z1}), project({sideX, top, z0})}});
            }
            layout.faces.append(
                {s,
                 b,
                 BarSide::Top,
                 {project({x0, top, z0}), project({x1, top, z0}), project({x1, top, z1}), project({x0, top, z1})}});
            if (top > bottom) {
                layout.faces.append({s,
                                     b,
                                     BarSide::Front,
                                     {project({x0, bottom, z0}), project({x1, bottom, z0}), project({x1, top, z0}),
                                      project({x0, top, z0})}});
            }
        }
    }
    return layout;
}
