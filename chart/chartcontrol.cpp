// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chartcontrol.h"

#include "chart/stepchart3dview.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QGuiApplication>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QStackedLayout>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Traffic-Auswertung");
const QString kUnit = QStringLiteral("MB");
// Room the value axis and the margins take from the width of the 2-D plot before it is laid out.
constexpr int kPlotMargin = 80;
// Pixels kept free between two month labels.
constexpr int kLabelGap = 1;
// Upright labels stand as close as their letters allow: from the top of a capital or a digit to
// the bottom of a descender.
const QString kTallestLetters = QStringLiteral("D0gp");
// Upright month labels shrink down to this pixel size before they leave out months.
constexpr int kSmallestLabelPixels = 7;
// The space between the plot and the month labels, and around the chart.
constexpr int kLabelDistance = 4;
constexpr int kChartMargin = 4;
// Beyond this many month labels the 3-D chart's labels run into each other.
constexpr int kMax3DLabels = 8;
// Bars narrower than a pixel show nothing more, and each one costs painting time. Beyond this many
// months a bar stands for a group of neighbouring months, at the group's highest value.
constexpr int kMax3DBars = 1024;
// Qt Charts paints a filled area of many thousand steps slowly (seconds); beyond this many rows the
// traffic is drawn as its outline only, which paints as fast as any line.
constexpr int kMaxFilledRows = 1000;
// The most steps a 2-D line draws one by one; more rows are drawn as the outlines of as many
// groups, finer than the pixels of any plot.
constexpr int kMaxDrawnSteps = 2048;
// The number of value columns a row of traffic fills: the traffic and the limit.
constexpr int kTrafficColumns = 2;

} // namespace

ChartControl::ChartControl(QWidget* parent)
    : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    setUp2D();
    updateLegend();
    hide();
    scheduleRefresh();
}

ChartControl::~ChartControl() = default;

void ChartControl::setUp2D()
{
    m_page2D = new QWidget(this);
    auto* layout = new QVBoxLayout(m_page2D);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_currentMonth = new QLabel(m_page2D);
    m_currentMonth->setObjectName(QStringLiteral("currentMonthLabel"));
    // The month's label comes from the page: shown as it is written, never as markup.
    m_currentMonth->setTextFormat(Qt::PlainText);
    m_currentMonth->setWordWrap(true);
    m_currentMonth->setAlignment(Qt::AlignCenter);
    QFont bold = m_currentMonth->font();
    bold.setBold(true);
    m_currentMonth->setFont(bold);
    m_currentMonth->hide();
    layout->addWidget(m_currentMonth);
    m_stack->addWidget(m_page2D);
}

void ChartControl::ensure2D()
{
    if (m_chart) {
        return;
    }
    m_chart = new QChart;
    m_chart->setTitle(kTitle);
    QFont titleFont = m_chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    m_chart->setTitleFont(titleFont);
    m_chart->setLocalizeNumbers(true);
    // The month labels take the room below the plot.
    m_chart->legend()->setAlignment(Qt::AlignTop);

    m_axisX = new QCategoryAxis;
    // Each month label sits under the middle of its step; grid lines there would cut the steps.
    m_axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_axisX->setGridLineVisible(false);
    // The axis holds which months are labelled, but draws its labels only where each one has the
    // room of a whole step beside it and cuts the rest to "..."; the labels are drawn here instead,
    // shortened, upright or in a smaller font as the width needs.
    m_axisX->setLabelsVisible(false);
    m_axisY = new QValueAxis;
    m_axisY->setTitleText(kUnit);
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);

    connect(m_chart, &QChart::plotAreaChanged, this, &ChartControl::placeMonthLabels2D);

    m_view = new QChartView(m_chart, m_page2D);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    static_cast<QVBoxLayout*>(m_page2D->layout())->addWidget(m_view, 1);
    // A layout shows a widget added to a visible page only once the event loop runs.
    m_view->show();
    updateLegend();
}

void ChartControl::ensure3D()
{
    if (m_page3D) {
        return;
    }
    m_page3D = new QWidget(this);
    auto* layout = new QVBoxLayout(m_page3D);
    layout->setContentsMargins(0, 4, 0, 4);

    auto* title = new QLabel(kTitle, m_page3D);
    title->setObjectName(QStringLiteral("title3DLabel"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    m_view3D = new StepChart3DView(m_page3D);
    m_view3D->setObjectName(QStringLiteral("graph3D"));

    m_legend3D = new QLabel(m_page3D);
    m_legend3D->setObjectName(QStringLiteral("legend3DLabel"));
    m_legend3D->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(m_view3D, 1);
    layout->addWidget(m_legend3D);
    m_stack->addWidget(m_page3D);
    updateLegend();
}

void ChartControl::setChartKind(ChartKind kind)
{
    m_kind = kind;
    showDrawing();
}

ChartKind ChartControl::chartKind() const
{
    return m_kind;
}

void ChartControl::showDrawing()
{
    const bool want3D = m_kind == ChartKind::ThreeD;
    // The 3-D drawing is built once the chart is shown, not for a setting read at the start.
    if (want3D && isHidden() && !m_page3D) {
        return;
    }
    if (want3D) {
        ensure3D();
    }
    m_stack->setCurrentWidget(want3D ? m_page3D : m_page2D);
    scheduleRefresh();
}

void ChartControl::setChartVisible(bool visible)
{
    setVisible(visible);
    if (!visible) {
        return;
    }
    showDrawing();
    if (drawing() == ChartKind::TwoD) {
        ensure2D();
    }
}

bool ChartControl::isChartVisible() const
{
    return !isHidden();
}

void ChartControl::setShowLegend(bool show)
{
    m_showLegend = show;
    updateLegend();
}

void ChartControl::updateLegend()
{
    if (m_chart) {
        m_chart->legend()->setVisible(m_showLegend);
    }
    if (!m_legend3D) {
        return;
    }
    QStringList entries;
    for (int c = 0; c < m_grid.columnCount(); ++c) {
        entries.append(QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2")
                           .arg(columnColor(c).name(), columnLabel(c + 1).toHtmlEscaped()));
    }
    m_legend3D->setText(entries.join(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;")));
    m_legend3D->setVisible(m_showLegend);
}

void ChartControl::showRows(const QList<ChartRow>& rows)
{
    QList<ChartGrid::Row> gridRows;
    gridRows.reserve(rows.size());
    for (const ChartRow& row : rows) {
        gridRows.append({row.label, {row.trafficMB, row.limitMB}});
    }
    const int columnsBefore = m_grid.columnCount();
    m_grid.setRows(kTrafficColumns, gridRows);
    if (m_grid.columnCount() != columnsBefore) {
        updateLegend();
    }
    markDirty();
}

void ChartControl::markDirty()
{
    m_dirty2D = true;
    m_dirty3D = true;
    scheduleRefresh();
}

void ChartControl::scheduleRefresh()
{
    // Filling the grid cell by cell would otherwise rebuild the whole drawing for every cell.
    if (m_refreshQueued) {
        return;
    }
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        // A chart that was never shown has nothing to redraw yet; it is built when it is shown.
        if (!isHidden() || m_chart || m_view3D) {
            refresh();
        }
    });
}

void ChartControl::refresh()
{
    if (drawing() == ChartKind::ThreeD) {
        if (m_dirty3D) {
            rebuild3D();
        }
    } else {
        ensure2D();
        if (m_dirty2D) {
            rebuild2D();
        }
    }
}

void ChartControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_chart && labelLayout() != m_labelLayout) {
        m_dirty2D = true;
        scheduleRefresh();
    }
}

void ChartControl::rebuild2D()
{
    m_labelLayout = labelLayout();
    const bool filled = rowCount() <= kMaxFilledRows;
    if (m_chart->series().size() != columnCount() || filled != m_filled2D) {
        createSeries2D(filled);
    }
    // Each change of an axis maps every point of every series anew, so the axes change while the
    // series are empty.
    fillSeries2D(false);
    rebuildCategories2D();
    rebuildValueAxis2D();
    fillSeries2D(true);
    updateCurrentMonth2D();
    m_dirty2D = false;
    ++m_redrawCount;
}

void ChartControl::createSeries2D(bool filled)
{
    m_chart->removeAllSeries();
    m_filled2D = filled;
    for (int c = 0; c < columnCount(); ++c) {
        auto* line = new QLineSeries;
        QAbstractSeries* series = line;
        if (c == 0 && filled) {
            auto* area = new QAreaSeries(line, new QLineSeries);
            line->setParent(area);
            area->lowerSeries()->setParent(area);
            QColor fill = columnColor(c);
            fill.setAlpha(170);
            area->setBrush(fill);
            area->setPen(QPen(columnColor(c).darker(130), 2));
            series = area;
        } else {
            line->setPen(QPen(c == 0 ? columnColor(c).darker(130) : columnColor(c), c == 0 ? 2 : 2.5));
        }
        series->setName(columnLabel(c + 1));
        // Every month's figure on hover, also for the months whose label the axis leaves out.
        if (auto* area = qobject_cast<QAreaSeries*>(series)) {
            connect(area, &QAreaSeries::hovered, this, &ChartControl::showRowToolTip);
        } else {
            connect(line, &QXYSeries::hovered, this, &ChartControl::showRowToolTip);
        }
        m_chart->addSeries(series);
        series->attachAxis(m_axisX);
        series->attachAxis(m_axisY);
    }
}

void ChartControl::fillSeries2D(bool withData)
{
    const QList<QAbstractSeries*> series = m_chart->series();
    for (int c = 0; c < series.size(); ++c) {
        const QList<QPointF> points = withData ? m_grid.stepPoints(c + 1, kMaxDrawnSteps) : QList<QPointF>();
        if (auto* area = qobject_cast<QAreaSeries*>(series[c])) {
            area->lowerSeries()->replace(withData ? QList<QPointF>{QPointF(0, 0), QPointF(rowCount(), 0)}
                                                  : QList<QPointF>());
            area->upperSeries()->replace(points);
        } else {
            static_cast<QXYSeries*>(series[c])->replace(points);
        }
    }
}

void ChartControl::rebuildCategories2D()
{
    const QStringList old = m_axisX->categoriesLabels();
    for (const QString& label : old) {
        m_axisX->remove(label);
    }
    m_axisX->setStartValue(0);
    m_axisX->setRange(0, std::max(1, rowCount()));
    const QList<int> rows = m_grid.labelledRows(m_labelLayout.step);
    // The category axis keeps only one of equal labels.
    const QStringList labels = m_grid.distinctLabels(rows, m_labelLayout.shortened);
    for (int i = 0; i < rows.size(); ++i) {
        // Under the middle of the row's step.
        m_axisX->append(labels[i], rows[i] - 0.5);
    }
    m_axisX->setLabelsAngle(m_labelLayout.angle);

    qDeleteAll(m_monthLabels);
    m_monthLabels.clear();
    QFont font = m_axisX->labelsFont();
    font.setPixelSize(m_labelLayout.pixelSize);
    qreal extent = 0;
    for (QString label : labels) {
        auto* item = new QGraphicsSimpleTextItem(label.remove(QChar(0x200B)), m_chart);
        item->setFont(font);
        item->setBrush(m_axisX->labelsBrush());
        item->setRotation(m_labelLayout.angle);
        const QRectF box = item->boundingRect();
        extent = std::max(extent, m_labelLayout.angle == 0 ? box.height() : box.width());
        m_monthLabels.append(item);
    }
    m_chart->setMargins(
        QMargins(kChartMargin, kChartMargin, 2 * kChartMargin, kChartMargin + kLabelDistance + int(std::ceil(extent))));
    placeMonthLabels2D();
}

void ChartControl::placeMonthLabels2D()
{
    const QList<int> rows = m_grid.labelledRows(m_labelLayout.step);
    if (rows.size() != m_monthLabels.size()) {
        return;
    }
    const qreal top = m_chart->plotArea().bottom() + kLabelDistance;
    for (int i = 0; i < rows.size(); ++i) {
        QGraphicsSimpleTextItem* item = m_monthLabels[i];
        const QRectF box = item->boundingRect();
        const qreal centre = m_chart->mapToPosition(QPointF(rows[i] - 0.5, 0), m_chart->series().value(0)).x();
        if (m_labelLayout.angle == 0) {
            item->setPos(centre - box.width() / 2, top);
        } else {
            // Turned by -90 degrees about its top left corner, the text runs upwards from there.
            item->setPos(centre - box.height() / 2, top + box.width());
        }
    }
    // The first layout of the chart tells the plot's real width.
    if (labelLayout() != m_labelLayout) {
        m_dirty2D = true;
        scheduleRefresh();
    }
}

QList<QGraphicsSimpleTextItem*> ChartControl::monthLabels2D() const
{
    return m_monthLabels;
}

void ChartControl::updateCurrentMonth2D()
{
    const QString summary = m_grid.newestRowSummary();
    m_currentMonth->setText(summary.isEmpty() ? QString()
                                              : m_grid.drawnLabel(rowCount()) + QStringLiteral(": ") + summary);
    m_currentMonth->setVisible(!summary.isEmpty());
}

void ChartControl::showRowToolTip(const QPointF& point, bool entered)
{
    const int row = std::clamp(int(std::floor(point.x())) + 1, 1, std::max(1, rowCount()));
    if (!entered || rowCount() == 0) {
        m_view->setToolTip(QString());
        return;
    }
    const QLocale german(QLocale::German);
    const QString text = m_grid.rowLabel(row).trimmed() + QStringLiteral(": ") +
                         german.toString(value(row, 1), 'f', 2) + QStringLiteral(" MB");
    // A tooltip takes text that looks like markup as markup; the page's label is shown as written.
    m_view->setToolTip(Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
}

QString ChartControl::currentMonthText() const
{
    return m_currentMonth->isHidden() ? QString() : m_currentMonth->text();
}

void ChartControl::rebuildValueAxis2D()
{
    const ChartScale scale = m_grid.valueScale();
    m_axisY->setRange(scale.low, scale.high);
    m_axisY->setTickCount(scale.segments + 1);
    m_axisY->setLabelFormat(scale.labelFormat());
}

RowLabelLayout ChartControl::labelLayout() const
{
    const QFont font = m_axisX->labelsFont();
    LabelMetrics metrics;
    metrics.pixelSize = QFontInfo(font).pixelSize();
    metrics.smallestPixelSize = std::min(metrics.pixelSize, kSmallestLabelPixels);
    metrics.padding = kLabelGap;
    metrics.lineHeight = [&font](int pixelSize) {
        QFont sized = font;
        sized.setPixelSize(pixelSize);
        return QFontMetrics(sized).tightBoundingRect(kTallestLetters).height();
    };
    const QFontMetrics flat(font);
    metrics.textWidth = [&flat](const QString& label) { return flat.horizontalAdvance(label); };
    // Once laid out, the plot's own width; before, an estimate from the chart's.
    const qreal plotWidth = m_chart->plotArea().width();
    return m_grid.labelLayout(plotWidth > 0 ? plotWidth : width() - kPlotMargin, metrics);
}

void ChartControl::rebuild3D()
{
    // Bar b stands for the rows from groupStart(b) up to groupStart(b + 1), counted from 0.
    const int rows = rowCount();
    const int bars = std::min(rows, kMax3DBars);
    const auto groupStart = [rows, bars](int bar) { return int(qint64(rows) * bar / bars); };
    Chart3DData data;
    for (int c = 1; c <= columnCount(); ++c) {
        const QList<double> values = m_grid.columnValues(c);
        QList<double> shown(bars);
        for (int b = 0; b < bars; ++b) {
            shown[b] = *std::max_element(values.cbegin() + groupStart(b), values.cbegin() + groupStart(b + 1));
        }
        data.columns.append(shown);
        data.seriesLabels.append(columnLabel(c));
        data.colors.append(columnColor(c - 1));
    }
    data.monthLabels = QStringList(bars, QString());
    int bar = 0;
    for (int r : m_grid.labelledRows(m_grid.labelStepFor(kMax3DLabels))) {
        while (groupStart(bar + 1) < r) {
            ++bar;
        }
        data.monthLabels[bar] = m_grid.drawnLabel(r, true);
    }
    data.barNames.reserve(bars);
    for (int b = 0; b < bars; ++b) {
        const QString first = m_grid.drawnLabel(groupStart(b) + 1);
        const QString last = m_grid.drawnLabel(groupStart(b + 1));
        data.barNames.append(groupStart(b + 1) - groupStart(b) == 1 ? first : first + QStringLiteral(" – ") + last);
    }
    const ChartScale scale = m_grid.valueScale();
    data.low = scale.low;
    data.high = scale.high;
    data.segments = scale.segments;
    data.labelFormat = scale.labelFormat();
    m_view3D->setData(data);
    m_dirty3D = false;
    ++m_redrawCount;
}

QColor ChartControl::columnColor(int column) const
{
    static const QList<QColor> colors{QColor(0x2f, 0x6f, 0xc9), QColor(0xd0, 0x30, 0x30), QColor(0x3c, 0x9d, 0x4b),
                                      QColor(0xe0, 0x8a, 0x1e), QColor(0x7b, 0x4f, 0xb0)};
    return colors[column % colors.size()];
}

int ChartControl::rowCount() const
{
    return m_grid.rowCount();
}

int ChartControl::columnCount() const
{
    return m_grid.columnCount();
}

QString ChartControl::rowLabel(int row) const
{
    return m_grid.rowLabel(row);
}

double ChartControl::value(int row, int column) const
{
    return m_grid.value(row, column);
}

QString ChartControl::columnLabel(int column)
{
    return ChartGrid::columnLabel(column);
}

bool ChartControl::legendVisible() const
{
    return m_showLegend;
}

QString ChartControl::title() const
{
    return kTitle;
}

ChartKind ChartControl::drawing() const
{
    return m_page3D && m_stack->currentWidget() == m_page3D ? ChartKind::ThreeD : ChartKind::TwoD;
}

QChart* ChartControl::chart2D() const
{
    // Built on demand like on the first showing; the drawing itself is what the caller looks at.
    const_cast<ChartControl*>(this)->ensure2D();
    return m_chart;
}

StepChart3DView* ChartControl::view3D() const
{
    return m_view3D;
}

int ChartControl::redrawCount() const
{
    return m_redrawCount;
}
