// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/stepchart3dview.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

const QString kUnit = QStringLiteral("MB");
// Labels in the chart are never smaller than this many pixels, so that capitals and digits stand
// about nine pixels high.
constexpr int kSmallestLabelPixels = 13;
// Room between the chart's box and its labels, and around everything.
constexpr int kLabelGap = 4;
constexpr int kMargin = 4;
// Beyond this many bars the edges of the faces are left out: they would cover the faces.
constexpr int kMostOutlinedBars = 120;
const QColor kWallColour(0xf2, 0xf2, 0xf2);
const QColor kWallEdge(0xb4, 0xb4, 0xb4);
const QColor kGridColour(0xcc, 0xcc, 0xcc);

QColor shade(const QColor& colour, BarSide side)
{
    switch (side) {
    case BarSide::Front:
        return colour;
    case BarSide::Side:
        return colour.darker(135);
    case BarSide::Top:
        return colour.lighter(125);
    }
    return colour;
}

StepChart3DShape shapeOf(const Chart3DData& data)
{
    StepChart3DShape shape;
    shape.seriesCount = int(data.columns.size());
    for (const QList<double>& column : data.columns) {
        shape.barCount = std::max(shape.barCount, int(column.size()));
    }
    shape.values = data.columns;
    shape.low = data.low;
    shape.high = data.high;
    shape.segments = data.segments;
    return shape;
}

} // namespace

StepChart3DView::StepChart3DView(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void StepChart3DView::setData(const Chart3DData& data)
{
    m_data = data;
    update();
}

const Chart3DData& StepChart3DView::data() const
{
    return m_data;
}

QFont StepChart3DView::labelFont() const
{
    QFont font = this->font();
    font.setPixelSize(std::max(kSmallestLabelPixels, QFontInfo(font).pixelSize()));
    return font;
}

QString StepChart3DView::axisLabel(double value) const
{
    static const QRegularExpression fixed(QStringLiteral("^%\\.(\\d+)f$"));
    const QRegularExpressionMatch match = fixed.match(m_data.labelFormat);
    const QLocale locale;
    if (std::abs(value) >= 1e15) {
        return locale.toString(value, 'g', 3);
    }
    return locale.toString(value, 'f', match.hasMatch() ? match.captured(1).toInt() : 0);
}

QRectF StepChart3DView::plotArea() const
{
    const QFontMetrics metrics(labelFont());
    int valueWidth = metrics.horizontalAdvance(kUnit);
    const int segments = std::max(m_data.segments, 1);
    for (int i = 0; i <= segments; ++i) {
        valueWidth = std::max(
            valueWidth, metrics.horizontalAdvance(axisLabel(m_data.low + (m_data.high - m_data.low) * i / segments)));
    }
    int seriesWidth = 0;
    for (const QString& label : m_data.seriesLabels) {
        seriesWidth = std::max(seriesWidth, metrics.horizontalAdvance(label));
    }
    const QRectF whole = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // Above: the unit over the value labels; below: the months; at the sides the value labels and
    // the series names.
    return whole.adjusted(valueWidth + kLabelGap, metrics.height() + metrics.height() / 2, -(seriesWidth + kLabelGap),
                          -(metrics.height() + kLabelGap));
}

StepChart3DLayout StepChart3DView::plotLayout() const
{
    return layOutStepChart3D(shapeOf(m_data), plotArea());
}

QString StepChart3DView::barText(const QPoint& point) const
{
    const BarIndex index = plotLayout().barAt(point);
    if (index.series < 0) {
        return {};
    }
    const double value = m_data.columns.value(index.series).value(index.bar);
    return m_data.seriesLabels.value(index.series) + QStringLiteral(", ") + m_data.barNames.value(index.bar) +
           QStringLiteral(": ") + QLocale().toString(value, 'f', QLocale::FloatingPointShortest) + QLatin1Char(' ') +
           kUnit;
}

bool StepChart3DView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = barText(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
        } else {
            // The months' names come from the page: shown as written, never as markup.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), this);
        }
        return true;
    }
    return QWidget::event(event);
}

void StepChart3DView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (m_data.columns.isEmpty()) {
        return;
    }
    const StepChart3DLayout layout = plotLayout();
    const int bars = int(layout.barFeet.size());
    painter.setRenderHint(QPainter::Antialiasing, bars <= kMostOutlinedBars);

    painter.setPen(QPen(kWallEdge, 0));
    painter.setBrush(kWallColour);
    painter.drawPolygon(QPolygonF(layout.floor));
    painter.drawPolygon(QPolygonF(layout.sideWall));
    painter.drawPolygon(QPolygonF(layout.backWall));
    painter.setPen(QPen(kGridColour, 0));
    for (const AxisTick& tick : layout.ticks) {
        painter.drawPolyline(QPolygonF{tick.labelEnd, tick.corner, tick.sideEnd});
    }

    for (const BarFace& face : layout.faces) {
        const QColor colour = shade(m_data.colors.value(face.series, Qt::gray), face.side);
        painter.setBrush(colour);
        painter.setPen(bars <= kMostOutlinedBars ? QPen(colour.darker(140), 0) : QPen(Qt::NoPen));
        painter.drawPolygon(QPolygonF(face.corners));
    }

    painter.setFont(labelFont());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(painter.font());
    const bool labelsLeft =
        layout.ticks.isEmpty() || layout.ticks.first().labelEnd.x() <= layout.ticks.first().corner.x();
    const auto textBox = [&](const QString& text, const QPointF& anchor, Qt::Alignment align) {
        const double width = metrics.horizontalAdvance(text);
        double left = anchor.x() - width / 2;
        if (align & Qt::AlignRight) {
            left = anchor.x() - width;
        } else if (align & Qt::AlignLeft) {
            left = anchor.x();
        }
        double top = anchor.y() - metrics.height() / 2;
        if (align & Qt::AlignTop) {
            top = anchor.y();
        } else if (align & Qt::AlignBottom) {
            top = anchor.y() - metrics.height();
        }
        return QRectF(left, top, width, metrics.height());
    };
    const auto drawText = [&](const QRectF& box, const QString& text) {
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    };
    // The value axis at the back wall's end on the side the chart is seen from, the unit above it.
    const Qt::Alignment outward = labelsLeft ? Qt::AlignRight : Qt::AlignLeft;
    const double outwardGap = labelsLeft ? -kLabelGap : kLabelGap;
    for (const AxisTick& tick : layout.ticks) {
        drawText(textBox(axisLabel(tick.value), tick.labelEnd + QPointF(outwardGap, 0), outward | Qt::AlignVCenter),
                 axisLabel(tick.value));
    }
    if (!layout.ticks.isEmpty()) {
        const QPointF top = layout.ticks.last().labelEnd + QPointF(outwardGap, -metrics.height() / 2 - kLabelGap / 2);
        drawText(textBox(kUnit, top, outward | Qt::AlignBottom), kUnit);
    }
    // The series' names beside the chart, each at the height of its row's floor, none on another.
    double nextTop = 0;
    for (int s = 0; s < layout.seriesEnds.size(); ++s) {
        const QString name = m_data.seriesLabels.value(s);
        const double edge = labelsLeft ? plotArea().right() + kLabelGap : plotArea().left() - kLabelGap;
        QRectF box = textBox(name, QPointF(edge, layout.seriesEnds[s].y()),
                             (labelsLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        // The rows go back and up: each name stands above the one before.
        if (s > 0 && box.bottom() > nextTop) {
            box.moveBottom(nextTop);
        }
        drawText(box, name);
        nextTop = box.top();
    }
    // The months under the front series, from the newest back; a label that would touch the one
    // after it is left out, so that the newest month always keeps its own.
    QRectF after;
    for (int b = bars - 1; b >= 0; --b) {
        const QString label = m_data.monthLabels.value(b);
        if (label.isEmpty()) {
            continue;
        }
        QRectF box = textBox(label, layout.barFeet[b] + QPointF(0, kLabelGap), Qt::AlignHCenter | Qt::AlignTop);
        box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, width() - box.width())));
        if (!after.isNull() && box.right() + kLabelGap > after.left()) {
            continue;
        }
        drawText(box, label);
        after = box;
    }
}
