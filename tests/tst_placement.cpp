// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/appsettings.h"
#include "settings/placement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace AppSettings;
using namespace Placement;

namespace {

// 1280 × 720 pixels at 15 twips per pixel.
const QSizeF Screen(19200, 10800);
constexpr float DesignWidth = 8490;
constexpr float DesignHeight = 6900;
const QStringList Keys{"_Top", "_Left", "_Width", "_Height"};

// A window in twips that logs every change, so that order and repaints can be checked.
class FakeForm : public PlacementForm
{
public:
    explicit FakeForm(QSizeF screen = Screen, bool positionKnown = true)
        : m_screen(screen)
        , m_positionKnown(positionKnown)
    {}

    float top() const override { return m_top; }
    float left() const override { return m_left; }
    float width() const override { return m_width; }
    float height() const override { return m_height; }
    void setTop(float value) override { set(m_top, value, "Top"); }
    void setLeft(float value) override { set(m_left, value, "Left"); }
    void setWidth(float value) override { set(m_width, value, "Width"); }
    void setHeight(float value) override { set(m_height, value, "Height"); }
    void repaint() override { calls << "repaint"; }
    QSizeF screenSizeTwips() const override { return m_screen; }
    bool positionKnown() const override { return m_positionKnown; }

    QStringList calls;

private:
    void set(float& property, float value, const QString& name)
    {
        property = value;
        calls << name;
    }

    QSizeF m_screen;
    bool m_positionKnown;
    float m_top = 0;
    float m_left = 0;
    float m_width = DesignWidth;
    float m_height = DesignHeight;
};

// Stores the four texts of a placement; a null text leaves its key absent.
void storePlacement(const QStringList& texts)
{
    for (int i = 0; i < Keys.size(); ++i) {
        if (!texts.at(i).isNull()) {
            QVERIFY(saveAppSetting(Keys.at(i), texts.at(i)));
        }
    }
}

QString settingsFolder()
{
    return QFileInfo(appSettingsFile()).absolutePath();
}

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // init() deletes the settings folder: never let that reach a real home.
        QVERIFY2(appSettingsFile().startsWith(QDir::tempPath() + '/'), qPrintable(appSettingsFile()));
    }
    void init()
    {
        QDir(settingsFolder()).removeRecursively();
        QFile::remove(settingsFolder());
    }
    void cleanupTestCase() { init(); }

    void restore_data();
    void restore();
    void restoreOrder_data();
    void restoreOrder();
    void center_data();
    void center();
    void save_data();
    void save();
    void saveThenRestore();
    void saveReportsFailedWrite();
    void withoutPositionOnlyTheSizeIsKept_data();
    void withoutPositionOnlyTheSizeIsKept();
    void positionOfAnotherSessionSurvives();
};

void TestPlacement::restore_data()
{
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<QStringList>("stored"); // _Top, _Left, _Width, _Height
    QTest::addColumn<float>("top");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");

    const float centredTop = 1950;  // (10800 - 6900) / 2
    const float centredLeft = 5355; // (19200 - 8490) / 2
    const QString absent;

    QTest::newRow("fits: applied") << Screen << QStringList{"600", "900", "9000", "7000"} << 600.f << 900.f << 9000.f
                                   << 7000.f;
    QTest::newRow("top SH-1 passes") << Screen << QStringList{"10799", "900", "9000", "7000"} << 10799.f << 900.f
                                     << 9000.f << DesignHeight;
    QTest::newRow("top SH centres") << Screen << QStringList{"10800", "900", "9000", "7000"} << centredTop
                                    << centredLeft << DesignWidth << DesignHeight;
    QTest::newRow("top -1 centres") << Screen << QStringList{"-1", "900", "9000", "7000"} << centredTop << centredLeft
                                    << DesignWidth << DesignHeight;
    QTest::newRow("left SW-1 passes") << Screen << QStringList{"600", "19199", "9000", "7000"} << 600.f << 19199.f
                                      << DesignWidth << 7000.f;
    QTest::newRow("left SW centres") << Screen << QStringList{"600", "19200", "9000", "7000"} << centredTop
                                     << centredLeft << DesignWidth << DesignHeight;
    QTest::newRow("top+height = SH applied")
        << Screen << QStringList{"3800", "900", "9000", "7000"} << 3800.f << 900.f << 9000.f << 7000.f;
    QTest::newRow("top+height = SH+1 kept")
        << Screen << QStringList{"3801", "900", "9000", "7000"} << 3801.f << 900.f << 9000.f << DesignHeight;
    QTest::newRow("left 0, width SW applied")
        << Screen << QStringList{"600", "0", "19200", "7000"} << 600.f << 0.f << 19200.f << 7000.f;
    QTest::newRow("left+width = SW+1 kept")
        << Screen << QStringList{"600", "1", "19200", "7000"} << 600.f << 1.f << DesignWidth << 7000.f;
    QTest::newRow("zero and negative sizes kept")
        << Screen << QStringList{"600", "900", "0", "-5"} << 600.f << 900.f << DesignWidth << DesignHeight;
    QTest::newRow("width alone too wide")
        << Screen << QStringList{"600", "900", "19000", "7000"} << 600.f << 900.f << DesignWidth << 7000.f;
    QTest::newRow("height alone too tall")
        << Screen << QStringList{"600", "900", "9000", "10300"} << 600.f << 900.f << 9000.f << DesignHeight;
    QTest::newRow("minimized position centres at design size")
        << Screen << QStringList{"-32000", "-32000", "3000", "500"} << centredTop << centredLeft << DesignWidth
        << DesignHeight;
    QTest::newRow("missing keys centre") << Screen << QStringList{absent, absent, absent, absent} << centredTop
                                         << centredLeft << DesignWidth << DesignHeight;
    QTest::newRow("missing sizes keep design size")
        << Screen << QStringList{"600", "900", absent, absent} << 600.f << 900.f << DesignWidth << DesignHeight;
    QTest::newRow("top not a number centres") << Screen << QStringList{"oben", "900", "9000", "7000"} << centredTop
                                              << centredLeft << DesignWidth << DesignHeight;
    QTest::newRow("width not a number kept")
        << Screen << QStringList{"600", "900", "breit", "7000"} << 600.f << 900.f << DesignWidth << 7000.f;
    QTest::newRow("fraction with point, any locale")
        << Screen << QStringList{"600.5", "900.25", "9000", "7000"} << 600.5f << 900.25f << 9000.f << 7000.f;
    // 16777215 + 2 is 16777216 in single precision, so the height reaches the bottom edge exactly.
    QTest::newRow("sum in single precision")
        << QSizeF(16777216, 16777216) << QStringList{"16777215", "0", "1", "2"} << 16777215.f << 0.f << 1.f << 2.f;
}

void TestPlacement::restore()
{
    QFETCH(QSizeF, screen);
    QFETCH(QStringList, stored);
    storePlacement(stored);

    FakeForm form(screen);
    restoreWindowPlacement(form);

    QTEST(form.top(), "top");
    QTEST(form.left(), "left");
    QTEST(form.width(), "width");
    QTEST(form.height(), "height");
}

void TestPlacement::restoreOrder_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("all applied") << QStringList{"600", "900", "9000", "7000"}
                                 << QStringList{"Top", "Left", "repaint", "Height", "repaint", "Width", "repaint"};
    QTest::newRow("width only") << QStringList{"600", "900", "9000", "-1"}
                                << QStringList{"Top", "Left", "repaint", "Width", "repaint"};
    QTest::newRow("centred") << QStringList{"-1", "900", "9000", "7000"} << QStringList{"Left", "Top", "repaint"};
}

void TestPlacement::restoreOrder()
{
    QFETCH(QStringList, stored);
    storePlacement(stored);

    FakeForm form;
    restoreWindowPlacement(form);

    QTEST(form.calls, "calls");
}

void TestPlacement::center_data()
{
    QTest::addColumn<QSizeF>("screen");
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<float>("left");
    QTest::addColumn<float>("top");

    QTest::newRow("fits") << Screen << DesignWidth << DesignHeight << 5355.f << 1950.f;
    QTest::newRow("odd overhang truncates toward zero") << QSizeF(8000, 6000) << 8371.f << 6000.f << -185.f << 0.f;
    QTest::newRow("overhang on both axes") << QSizeF(8000, 6000) << 9001.f << 7001.f << -500.f << -500.f;
    // 101.5 rounds to 102 before halving; cutting the fraction first would give 50.
    QTest::newRow("fraction rounded before halving") << QSizeF(1000, 1000) << 898.5f << 899.5f << 51.f << 50.f;
    // -1.5 rounds to -2 (halves go to even), then halves to -1.
    QTest::newRow("negative half to even") << QSizeF(1000, 1000) << 1001.5f << 1000.5f << -1.f << 0.f;
}

void TestPlacement::center()
{
    QFETCH(QSizeF, screen);
    FakeForm form(screen);
    QFETCH(float, width);
    QFETCH(float, height);
    form.setWidth(width);
    form.setHeight(height);
    form.calls.clear();

    centerForm(form);

    QTEST(form.left(), "left");
    QTEST(form.top(), "top");
    QCOMPARE(form.width(), width);
    QCOMPARE(form.height(), height);
    QCOMPARE(form.calls, (QStringList{"Left", "Top"}));
}

void TestPlacement::save_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole twips") << 9000.f << "9000";
    QTest::newRow("zero") << 0.f << "0";
    QTest::newRow("negative") << -32000.f << "-32000";
    QTest::newRow("fraction with point under German locale") << 1234.5f << "1234.5";
    QTest::newRow("shortest text of a single") << 0.1f << "0.1";
    QTest::newRow("large without exponent") << 16777216.f << "16777216";
}

void TestPlacement::save()
{
    QFETCH(float, value);
    QFETCH(QString, text);
    FakeForm form;
    form.setTop(value);
    form.setLeft(value + 1);
    form.setWidth(9000);
    form.setHeight(7000);

    QVERIFY(saveWindowPlacement(form));

    QCOMPARE(getAppSetting("_Top", -1), text);
    QCOMPARE(getAppSetting("_Left", -1).toFloat(), value + 1);
    QCOMPARE(getAppSetting("_Width", -1), QString("9000"));
    QCOMPARE(getAppSetting("_Height", -1), QString("7000"));
    QVERIFY(QFile::exists(appSettingsFile()));
}

void TestPlacement::saveThenRestore()
{
    FakeForm closing;
    closing.setTop(1234.5f);
    closing.setLeft(315);
    closing.setWidth(10005);
    closing.setHeight(7020);
    QVERIFY(saveWindowPlacement(closing));

    FakeForm opening;
    restoreWindowPlacement(opening);

    QCOMPARE(opening.top(), closing.top());
    QCOMPARE(opening.left(), closing.left());
    QCOMPARE(opening.width(), closing.width());
    QCOMPARE(opening.height(), closing.height());
}

void TestPlacement::saveReportsFailedWrite()
{
    // The store's folder is a regular file, so no file can be created in it (even for root).
    QFile blocker(settingsFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QVERIFY(!saveWindowPlacement(FakeForm()));
}

void TestPlacement::withoutPositionOnlyTheSizeIsKept_data()
{
    QTest::addColumn<QStringList>("stored"); // _Top, _Left, _Width, _Height
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("height");
    QTest::addColumn<QStringList>("calls");

    const QString absent;
    const QStringList both{"Height", "repaint", "Width", "repaint"};
    QTest::newRow("size applied, position ignored")
        << QStringList{"600", "900", "9000", "7000"} << 9000.f << 7000.f << both;
    // The position may come from a session on another screen; it decides nothing here.
    QTest::newRow("position off the screen")
        << QStringList{"-32000", "40000", "9000", "7000"} << 9000.f << 7000.f << both;
    QTest::newRow("no position stored") << QStringList{absent, absent, "9000", "7000"} << 9000.f << 7000.f << both;
    QTest::newRow("screen-sized window") << QStringList{"600", "900", "19200", "10800"} << 19200.f << 10800.f << both;
    QTest::newRow("larger than the screen kept")
        << QStringList{absent, absent, "19201", "10801"} << DesignWidth << DesignHeight << QStringList{};
    QTest::newRow("zero and negative kept")
        << QStringList{absent, absent, "0", "-5"} << DesignWidth << DesignHeight << QStringList{};
    QTest::newRow("nothing stored") << QStringList{absent, absent, absent, absent} << DesignWidth << DesignHeight
                                    << QStringList{};
}

void TestPlacement::withoutPositionOnlyTheSizeIsKept()
{
    QFETCH(QStringList, stored);
    storePlacement(stored);

    FakeForm form(Screen, false);
    restoreWindowPlacement(form);

    QTEST(form.width(), "width");
    QTEST(form.height(), "height");
    // Neither moved nor centred: the platform places the window.
    QTEST(form.calls, "calls");
}

void TestPlacement::positionOfAnotherSessionSurvives()
{
    // Closed in a session that reports positions, then in one that does not, then reopened in the
    // first kind again: the window comes back where it was, at the size it had last.
    FakeForm x11;
    x11.setTop(1200);
    x11.setLeft(2400);
    x11.setWidth(9000);
    x11.setHeight(7000);
    QVERIFY(saveWindowPlacement(x11));

    FakeForm wayland(Screen, false);
    restoreWindowPlacement(wayland);
    wayland.setWidth(10005);
    wayland.setHeight(7515);
    QVERIFY(saveWindowPlacement(wayland));
    QCOMPARE(getAppSetting("_Top", -1), QStringLiteral("1200"));
    QCOMPARE(getAppSetting("_Left", -1), QStringLiteral("2400"));

    FakeForm again;
    restoreWindowPlacement(again);
    QCOMPARE(again.top(), 1200.f);
    QCOMPARE(again.left(), 2400.f);
    QCOMPARE(again.width(), 10005.f);
    QCOMPARE(again.height(), 7515.f);
}

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
