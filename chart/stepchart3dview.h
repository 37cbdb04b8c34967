// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "chart/stepchart3d.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

/// What the 3-D step chart shows: one series row per column of the grid, one bar per month.
struct Chart3DData
{
    QStringList seriesLabels;
    QList<QColor> colors;
    /// One per bar; an empty label leaves that bar unlabelled under the chart.
    QStringList monthLabels;
    /// One per bar: the month or the months it stands for, named when the pointer rests on it.
    QStringList barNames;
    /// The grid, column by column.
    QList<QList<double>> columns;
    double low = 0;
    double high = 1;
    int segments = 1;
    /// printf-style format of the value axis labels.
    QString labelFormat;
};

/// The 3-D step chart, painted in a projection of its own: the series stand one behind the other,
/// bars in depth, with the value axis on the back wall and the months under the front series. Texts
/// from the page are drawn as plain text, in the widget's text colour.
class StepChart3DView : public QWidget
{
    Q_OBJECT

public:
    explicit StepChart3DView(QWidget* parent = nullptr);

    void setData(const Chart3DData& data);
    const Chart3DData& data() const;
    /// The chart as it is painted at the widget's present size, in the widget's coordinates.
    StepChart3DLayout plotLayout() const;
    /// What the pointer resting at point names: the series, the bar's months and its value, as
    /// "Traffic, juli 2026: 412,87 MB"; empty off the bars.
    QString barText(const QPoint& point) const;
    /// A value of the axis as it is labelled.
    QString axisLabel(double value) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    QRectF plotArea() const;

    Chart3DData m_data;
};
