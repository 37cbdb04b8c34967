// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The 3-D step chart with Qt Data Visualization, built as a module of its own that the chart
// control loads on the first request for 3-D.
#include "chart/chart3d.h"

#include <QLocale>
#include <QVector3D>
#include <QWidget>
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QBarDataProxy>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QValue3DAxis>

namespace {

const QString kUnit = QStringLiteral("MB");

class Chart3DBars : public Chart3DView
{
public:
    Chart3DBars(Q3DBars* graph, QWidget* parent);

    QWidget* widget() override { return m_container; }
    QObject* graph() override { return m_graph; }
    void setData(const Chart3DData& data) override;

private:
    Q3DBars* m_graph;
    QWidget* m_container;
    QBar3DSeries* m_series;
};

Chart3DBars::Chart3DBars(Q3DBars* graph, QWidget* parent)
    : m_graph(graph)
    , m_container(QWidget::createWindowContainer(graph, parent))
    , m_series(new QBar3DSeries)
{
    m_container->setObjectName(QStringLiteral("graph3DContainer"));
    m_container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_graph->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    m_graph->activeTheme()->setType(Q3DTheme::ThemeQt);
    // The graph scales its labels with the whole drawing; in the small chart area of the window
    // only a font this large gives letters of about ten pixels.
    QFont labelFont = m_graph->activeTheme()->font();
    labelFont.setPointSizeF(labelFont.pointSizeF() * 15);
    m_graph->activeTheme()->setFont(labelFont);
    // Nearly from the front and a little above, so that the traffic stands before the limit and
    // shows on both sides of its level; aimed a little below the graph's middle.
    m_graph->scene()->activeCamera()->setCameraPosition(-10.0f, 15.0f, 100.0f);
    m_graph->scene()->activeCamera()->setTarget(QVector3D(0.0f, -0.5f, 0.0f));
    // Month labels lying flat on the floor cannot be read from the usual viewing angle.
    m_graph->columnAxis()->setLabelAutoRotation(90.0f);
    m_graph->rowAxis()->setLabelAutoRotation(90.0f);
    m_graph->valueAxis()->setLabelAutoRotation(90.0f);
    m_graph->setLocale(QLocale());
    // Adjacent months touch, so that each series reads as one staircase.
    m_graph->setBarThickness(1.0f);
    m_graph->setBarSpacing(QSizeF(0.0, 0.6));
    m_graph->valueAxis()->setTitle(kUnit);
    m_graph->valueAxis()->setTitleVisible(true);

    m_series->setMesh(QAbstract3DSeries::MeshBar);
    m_series->setItemLabelFormat(QStringLiteral("@rowLabel, @colLabel: @valueLabel MB"));
    m_graph->addSeries(m_series);
}

void Chart3DBars::setData(const Chart3DData& data)
{
    auto* array = new QBarDataArray;
    array->reserve(data.columns.size());
    for (const QList<double>& column : data.columns) {
        auto* row = new QBarDataRow(int(column.size()));
        for (int r = 0; r < column.size(); ++r) {
            (*row)[r].setValue(float(column[r]));
        }
        array->append(row);
    }
    m_series->dataProxy()->resetArray(array, data.seriesLabels, data.monthLabels);
    m_series->setRowColors(data.colors);
    m_graph->valueAxis()->setRange(float(data.low), float(data.high));
    m_graph->valueAxis()->setSegmentCount(data.segments);
    m_graph->valueAxis()->setLabelFormat(data.labelFormat);
}

} // namespace

extern "C" Q_DECL_EXPORT Chart3DView* pw_createChart3D(QWidget* parent)
{
    auto* graph = new Q3DBars;
    if (!graph->hasContext()) {
        delete graph;
        return nullptr;
    }
    return new Chart3DBars(graph, parent);
}
