// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/resizelayout.h"

#include <QRectF>
#include <QTest>
#include <functional>
#include <map>

namespace {

const QStringList Names{"chartFrame", "chartArea", "chart", "settingsFrame", "controlFrame"};
// The main window's client area and its managed elements at load time, in twips; MyChart already
// covers Layer.
const QSizeF DesignSize(8370, 6285);
const QList<QRectF> Design{
    {60, 60, 4755, 5895}, {120, 300, 4515, 5415}, {0, 0, 4515, 5415}, {4920, 60, 3375, 3735}, {4920, 3900, 3375, 2055}};

class FakeElement : public LayoutElement
{
public:
    FakeElement() = default;
    explicit FakeElement(const QRectF& geometry) { setGeometry(geometry); }

    float left() const override { return m_left; }
    float top() const override { return m_top; }
    float width() const override { return m_width; }
    float height() const override { return m_height; }
    void setLeft(float value) override { m_left = value; }
    void setTop(float value) override { m_top = value; }
    void setWidth(float value) override { m_width = value; }
    void setHeight(float value) override { m_height = value; }
    QString tag() const override { return m_tag; }
    void setTag(const QString& text) override { m_tag = text; }

    QRectF geometry() const { return QRectF(m_left, m_top, m_width, m_height); }
    void setGeometry(const QRectF& geometry)
    {
        m_left = float(geometry.left());
        m_top = float(geometry.top());
        m_width = float(geometry.width());
        m_height = float(geometry.height());
    }

private:
    float m_left = 0;
    float m_top = 0;
    float m_width = 0;
    float m_height = 0;
    QString m_tag;
};

// The main window: a size change made by code raises the resize handler at once, as a nested
// resize event does.
class FakeWindow : public LayoutForm
{
public:
    FakeWindow()
    {
        for (int i = 0; i < Names.size(); ++i) {
            m_elements[Names.at(i)].setGeometry(Design.at(i));
        }
    }

    float left() const override { return 0; }
    float top() const override { return 0; }
    float width() const override { return m_size.width(); }
    float height() const override { return m_size.height(); }
    void setLeft(float) override {}
    void setTop(float) override {}
    void setWidth(float value) override { resizeByCode(QSizeF(value, m_size.height())); }
    void setHeight(float value) override { resizeByCode(QSizeF(m_size.width(), value)); }
    QString tag() const override { return m_tag; }
    void setTag(const QString& text) override { m_tag = text; }

    LayoutElement* element(const QString& name) override
    {
        const auto found = m_elements.find(name);
        return found == m_elements.end() ? nullptr : &found->second;
    }
    FakeElement& at(const QString& name) { return m_elements.at(name); }
    QList<QRectF> geometries() const
    {
        QList<QRectF> result;
        for (const QString& name : Names) {
            result << m_elements.at(name).geometry();
        }
        return result;
    }

    /// The user drags the window to size; the caller runs the resize handler.
    void resizeByUser(QSizeF size) { m_size = size; }
    QSizeF size() const { return m_size; }

    std::function<void()> onResize;

private:
    void resizeByCode(QSizeF size)
    {
        if (size == m_size) {
            return;
        }
        m_size = size;
        if (onResize) {
            onResize();
        }
    }

    QSizeF m_size = DesignSize;
    QString m_tag;
    std::map<QString, FakeElement> m_elements;
};

// A loaded window whose resize handler lays out with app, counting the passes.
struct LoadedWindow
{
    LoadedWindow()
    {
        window.onResize = [this] { resizeHandler(); };
        app.recordDesign(window);
    }
    void resizeHandler()
    {
        ++passes;
        app.arrange(window);
    }
    void resizeByUser(QSizeF size)
    {
        window.resizeByUser(size);
        resizeHandler();
    }

    FakeWindow window;
    ResizeLayout app;
    int passes = 0;
};

QList<QRectF> shifted(float dw, float dh)
{
    return {Design[0].adjusted(0, 0, dw, dh), Design[1].adjusted(0, 0, dw, dh), Design[2].adjusted(0, 0, dw, dh),
            Design[3].adjusted(dw, 0, dw, dh), Design[4].translated(dw, dh)};
}

} // namespace

class TestResizeLayout : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void layOut_data();
    void layOut();
    void measuredAgainstRecord();
    void passBeforeRecordLeavesAllAlone();
    void elementWithoutRecordLeftAlone();
    void shares_data();
    void shares();
    void recordReadsBackUnderAnyLocale_data();
    void recordReadsBackUnderAnyLocale();
    void getField_data();
    void getField();
};

void TestResizeLayout::layOut_data()
{
    QTest::addColumn<QSizeF>("dragged");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QList<QRectF>>("geometries");
    QTest::addColumn<int>("passes");

    QTest::newRow("unchanged") << DesignSize << DesignSize << Design << 1;
    // The chart frame, its area and the chart wider; the settings and control frames 600 to the right; nothing
    // vertical.
    QTest::newRow("600 wider") << QSizeF(8970, 6285) << QSizeF(8970, 6285)
                               << QList<QRectF>{{60, 60, 5355, 5895},
                                                {120, 300, 5115, 5415},
                                                {0, 0, 5115, 5415},
                                                {5520, 60, 3375, 3735},
                                                {5520, 3900, 3375, 2055}}
                               << 1;
    // The chart frame, area, chart and settings frame taller; the control frame 300 down.
    QTest::newRow("300 taller") << QSizeF(8370, 6585) << QSizeF(8370, 6585)
                                << QList<QRectF>{{60, 60, 4755, 6195},
                                                 {120, 300, 4515, 5715},
                                                 {0, 0, 4515, 5715},
                                                 {4920, 60, 3375, 4035},
                                                 {4920, 4200, 3375, 2055}}
                                << 1;
    QTest::newRow("both larger") << QSizeF(8970, 6585) << QSizeF(8970, 6585) << shifted(600, 300) << 1;
    QTest::newRow("fractional growth") << QSizeF(8370.5, 6285.25) << QSizeF(8370.5, 6285.25) << shifted(0.5f, 0.25f)
                                       << 1;
    // A size given back by code raises one more pass with no difference on that axis.
    QTest::newRow("narrower snaps back") << QSizeF(8000, 6285) << DesignSize << Design << 2;
    QTest::newRow("lower snaps back") << QSizeF(8370, 6000) << DesignSize << Design << 2;
    QTest::newRow("smaller snaps back") << QSizeF(100, 100) << DesignSize << Design << 3;
    QTest::newRow("narrower but taller") << QSizeF(8000, 6585) << QSizeF(8370, 6585) << shifted(0, 300) << 2;
    QTest::newRow("wider but lower") << QSizeF(8970, 6000) << QSizeF(8970, 6285) << shifted(600, 0) << 2;
}

void TestResizeLayout::layOut()
{
    QFETCH(QSizeF, dragged);
    QFETCH(QSizeF, size);
    LoadedWindow loaded;

    loaded.resizeByUser(dragged);

    QCOMPARE(loaded.window.size(), size);
    QTEST(loaded.window.geometries(), "geometries");
    QTEST(loaded.passes, "passes");
    QCOMPARE(loaded.app.deltaWidth(), float(size.width() - DesignSize.width()));
    QCOMPARE(loaded.app.deltaHeight(), float(size.height() - DesignSize.height()));
}

void TestResizeLayout::measuredAgainstRecord()
{
    LoadedWindow loaded;

    loaded.resizeByUser(QSizeF(8970, 6585));
    loaded.resizeByUser(QSizeF(9270, 6885));
    QCOMPARE(loaded.window.geometries(), shifted(900, 600));

    loaded.resizeByUser(DesignSize);
    QCOMPARE(loaded.window.geometries(), Design);
}

void TestResizeLayout::passBeforeRecordLeavesAllAlone()
{
    FakeWindow window;
    ResizeLayout app;
    window.resizeByUser(QSizeF(100, 9000));

    app.arrange(window);

    QCOMPARE(window.size(), QSizeF(100, 9000));
    QCOMPARE(window.geometries(), Design);
    QCOMPARE(app.deltaWidth(), 0.f);
    QCOMPARE(app.deltaHeight(), 0.f);
}

void TestResizeLayout::elementWithoutRecordLeftAlone()
{
    LoadedWindow loaded;
    loaded.window.at("settingsFrame").setTag(QString());

    loaded.resizeByUser(QSizeF(8970, 6585));

    QList<QRectF> expected = shifted(600, 300);
    expected[3] = Design[3];
    QCOMPARE(loaded.window.geometries(), expected);
}

void TestResizeLayout::shares_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<float>("share");
    QTest::addColumn<float>("shareOther");
    QTest::addColumn<QRectF>("geometry");

    // Recorded at (100, 200, 1000, 2000) with differences of 600 in width and 300 in height.
    QTest::newRow("ShiftLeft whole") << "ShiftLeft" << 0.f << 0.f << QRectF(700, 200, 1000, 2000);
    QTest::newRow("ShiftLeft half") << "ShiftLeft" << 0.5f << 0.f << QRectF(400, 200, 1000, 2000);
    QTest::newRow("ShiftLeft twice") << "ShiftLeft" << 2.f << 0.f << QRectF(1300, 200, 1000, 2000);
    QTest::newRow("ShiftTop whole") << "ShiftTop" << 0.f << 0.f << QRectF(100, 500, 1000, 2000);
    QTest::newRow("ShiftTop third") << "ShiftTop" << (1.f / 3) << 0.f << QRectF(100, 300, 1000, 2000);
    QTest::newRow("StretchWidth whole") << "StretchWidth" << 0.f << 0.f << QRectF(100, 200, 1600, 2000);
    QTest::newRow("StretchWidth negative") << "StretchWidth" << -1.f << 0.f << QRectF(100, 200, 400, 2000);
    QTest::newRow("StretchHeight whole") << "StretchHeight" << 0.f << 0.f << QRectF(100, 200, 1000, 2300);
    QTest::newRow("StretchHeight quarter") << "StretchHeight" << 0.25f << 0.f << QRectF(100, 200, 1000, 2075);
    QTest::newRow("ShiftBoth half, whole") << "ShiftBoth" << 0.5f << 0.f << QRectF(400, 500, 1000, 2000);
    QTest::newRow("StretchBoth whole, half") << "StretchBoth" << 0.f << 0.5f << QRectF(100, 200, 1600, 2150);
}

void TestResizeLayout::shares()
{
    QFETCH(QString, operation);
    QFETCH(float, share);
    QFETCH(float, shareOther);
    FakeElement element(QRectF(100, 200, 1000, 2000));
    ResizeLayout::recordGeometry(element);
    element.setGeometry(QRectF(1, 2, 3, 4)); // the record counts, not the current geometry
    ResizeLayout app;
    app.setDeltas(600, 300);

    const std::map<QString, std::function<void()>> operations{
        {"ShiftLeft", [&] { app.shiftLeft(element, share); }},
        {"ShiftTop", [&] { app.shiftTop(element, share); }},
        {"StretchWidth", [&] { app.stretchWidth(element, share); }},
        {"StretchHeight", [&] { app.stretchHeight(element, share); }},
        {"ShiftBoth", [&] { app.shiftBoth(element, share, shareOther); }},
        {"StretchBoth", [&] { app.stretchBoth(element, share, shareOther); }},
    };
    QFETCH(QRectF, geometry);
    QRectF expected = geometry;
    // Properties that the operation does not touch keep their current value.
    if (!operation.contains("Left") && !operation.contains("ShiftBoth")) {
        expected.moveLeft(1);
    }
    if (!operation.contains("Top") && !operation.contains("ShiftBoth")) {
        expected.moveTop(2);
    }
    if (!operation.contains("Width") && !operation.contains("StretchBoth")) {
        expected.setWidth(3);
    }
    if (!operation.contains("Height") && !operation.contains("StretchBoth")) {
        expected.setHeight(4);
    }

    operations.at(operation)();

    QCOMPARE(element.geometry(), expected);
}

void TestResizeLayout::recordReadsBackUnderAnyLocale_data()
{
    QTest::addColumn<QLocale>("recordLocale");
    QTest::addColumn<QLocale>("readLocale");

    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("German") << german << german;
    QTest::newRow("German, read in C") << german << QLocale::c();
    QTest::newRow("C, read in German") << QLocale::c() << german;
    QTest::newRow("Arabic digits") << arabic << arabic;
}

void TestResizeLayout::recordReadsBackUnderAnyLocale()
{
    QFETCH(QLocale, recordLocale);
    QFETCH(QLocale, readLocale);
    FakeElement element(QRectF(60.5, -15, 4755.25, 1234567.0));

    QLocale::setDefault(recordLocale);
    ResizeLayout::recordGeometry(element);
    QLocale::setDefault(readLocale);

    QCOMPARE(element.tag(), QString("60.5:-15:4755.25:1234567"));
    QCOMPARE(ResizeLayout::recordedLeft(element), 60.5f);
    QCOMPARE(ResizeLayout::recordedTop(element), -15.f);
    QCOMPARE(ResizeLayout::recordedWidth(element), 4755.25f);
    QCOMPARE(ResizeLayout::recordedHeight(element), 1234567.f);
}

void TestResizeLayout::getField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<QString>("field");

    QTest::newRow("field 3 of 4") << "60:60:4755:5895" << 3 << ":" << false << "4755";
    QTest::newRow("field 4 of 4, the last") << "60:60:4755:5895" << 4 << ":" << false << "5895";
    QTest::newRow("field 3 of 2") << "60:60" << 3 << ":" << false << "";
    QTest::newRow("field 2 of 5 alone") << "a:b:c:d:e" << 2 << ":" << false << "b";
    QTest::newRow("field 1 without separator") << "4755" << 1 << ":" << false << "4755";
    QTest::newRow("empty text") << "" << 1 << ":" << false << "";
    QTest::newRow("empty piece") << "a::c" << 2 << ":" << false << "";
    QTest::newRow("field 0") << "a:b" << 0 << ":" << false << "";
    QTest::newRow("empty separator is a blank") << "x y:z w" << 2 << "" << false << "y:z";
    QTest::newRow("longer separator") << "a::b::c" << 3 << "::" << false << "c";
    QTest::newRow("exact comparison") << "aXbxc" << 2 << "x" << false << "c";
    QTest::newRow("comparison ignoring case") << "aXbxc" << 2 << "x" << true << "b";
}

void TestResizeLayout::getField()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, separator);
    QFETCH(bool, ignoreCase);

    QTEST(ResizeLayout::getField(text, n, separator, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive), "field");
}

QTEST_GUILESS_MAIN(TestResizeLayout)
#include "tst_resizelayout.moc"
