#pragma once

#include "components/ichart.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <memory>

class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QStackedLayout;
class QValueAxis;
class Chart3DView;

/// The chart of the monthly traffic: a grid of rows x columns drawn as a 2-D step chart (type 7)
/// with Qt Charts or as a 3-D step chart (type 6) from a module loaded on the first request. Changes
/// to the grid are gathered and redrawn once the event loop runs. Hidden until setChartVisible(true);
/// neither drawing is built before it is needed.
class ChartControl : public QWidget, public IChart
{
    Q_OBJECT

public:
    /// What is actually on screen; differs from the requested type where 3-D cannot be drawn.
    enum class Drawing { TwoD, ThreeD };

    static constexpr int ChartType3D = 6;
    static constexpr int ChartType2D = 7;
    /// The most rows the chart numbers; larger row counts are cut to it.
    static constexpr int MaxRows = 32767;
    static constexpr int MaxColumns = 255;

    explicit ChartControl(QWidget* parent = nullptr);
    ~ChartControl() override;

    /// 6 draws in 3-D where OpenGL and the 3-D module can be had, otherwise in 2-D with a notice; any
    /// other type 2-D. While the chart is hidden, the drawing waits until it is shown.
    void setChartType(int type) override;
    int chartType() const override;
    void setChartVisible(bool visible) override;
    bool isChartVisible() const override;
    void setShowLegend(bool show) override;
    /// Columns beyond count disappear, new ones start at 0.
    void setColumnCount(int count) override;
    /// New rows start with an empty label and 0 in every column.
    void setRowCount(int count) override;
    void setColumn(int column) override;
    void setRow(int row) override;
    /// Ignored while the current row lies outside 1 to rowCount().
    void setRowLabel(const QString& label) override;
    /// Reads "." or "," as decimal separator; a text without a number gives 0. Ignored while the
    /// current cell lies outside the grid.
    void setData(const QString& value) override;

    /// Redraws now if a change is still waiting for its redraw.
    void refresh();

    int rowCount() const;
    int columnCount() const;
    /// The label as it was given (1-based row); empty outside the grid.
    QString rowLabel(int row) const;
    /// The value of a cell (1-based); 0 outside the grid.
    double value(int row, int column) const;
    /// "Traffic" for column 1, "Limit" for column 2, "Spalte n" for further ones.
    static QString columnLabel(int column);
    bool legendVisible() const;
    QString title() const;

    Drawing drawing() const;
    /// The notice shown in the chart area, empty when none is shown.
    QString notice() const;
    /// The 2-D chart with its series and axes as last drawn; built on first use.
    QChart* chart2D() const;
    /// The 3-D graph (a Q3DBars) once it exists, otherwise nullptr.
    QObject* graph3D() const;
    /// How often a drawing was rebuilt.
    int redrawCount() const;

    /// Whether a 3-D graph can get an OpenGL context on this platform.
    static bool openGLAvailable();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct LabelLayout
    {
        int angle = 0;
        int step = 1;
        bool operator==(const LabelLayout&) const = default;
    };

    void setUp2D();
    void ensure2D();
    bool ensure3D();
    void setUp3D();
    void showDrawing();
    void markDirty();
    void scheduleRefresh();
    void rebuild2D();
    void createSeries2D(bool filled);
    void fillSeries2D(bool withData);
    void rebuildCategories2D();
    void rebuildValueAxis2D();
    void rebuild3D();
    void updateLegend();
    LabelLayout labelLayout() const;
    int firstLabelledRow(int step) const;
    QString uniqueLabel(int row, QSet<QString>& used) const;
    QColor columnColor(int column) const;
    bool cellValid() const;

    QList<QString> m_labels;
    QList<QList<double>> m_columns;
    int m_row = 0;
    int m_column = 0;
    int m_type = ChartType2D;
    bool m_showLegend = false;

    bool m_dirty2D = true;
    bool m_dirty3D = true;
    bool m_refreshQueued = false;
    int m_redrawCount = 0;
    LabelLayout m_labelLayout;
    bool m_filled2D = false;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_page2D = nullptr;
    QLabel* m_notice = nullptr;
    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QCategoryAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;

    QWidget* m_page3D = nullptr;
    QLabel* m_legend3D = nullptr;
    std::unique_ptr<Chart3DView> m_graph;
    bool m_3DUnavailable = false;
};
