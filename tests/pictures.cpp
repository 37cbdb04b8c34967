// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// Takes the README's pictures: the main window after a check of the sample page, fetched from a
// real web server, and the chart area in 2-D and in 3-D. Run by scripts/take-pictures.sh under Xvfb.

#include "chart/chartcontrol.h"
#include "fakeprobe.h"
#include "nginxserver.h"
#include "trafficpages.h"
#include "window/mainwindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

class TakePictures : public QObject
{
    Q_OBJECT
private slots:
    void mainWindowAndCharts();
};

void TakePictures::mainWindowAndCharts()
{
    const QString folder = qEnvironmentVariable("PW_PICTURES_DIR", QStringLiteral(PW_SOURCE_DIR "/docs"));
    const QString user = QStringLiteral("web4711");
    const QString password = QStringLiteral("geheim");
    NginxServer nginx(user, password);
    QVERIFY2(nginx.start(), qPrintable(nginx.errorString()));
    QVERIFY(nginx.putFile(QStringLiteral("logs/traffic.html"), samplePage()));

    QTemporaryDir dir;
    FakeProbe probe;
    MainWindow form(StartMode::Interactive, probe, dir.filePath(QStringLiteral("Pegelwart.INI")));
    form.load();
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QPair<const char*, QString> fields[] = {{"domainEdit", QStringLiteral("127.0.0.1:%1").arg(nginx.port())},
                                                  {"loginEdit", user},
                                                  {"passwordEdit", password},
                                                  {"limitEdit", QStringLiteral("1000")}};
    for (const auto& [name, text] : fields) {
        auto* edit = form.findChild<QLineEdit*>(QLatin1String(name));
        edit->setFocus();
        edit->insert(text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    QSignalSpy evaluated(&form.check(), &TrafficCheck::evaluated);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("checkButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(evaluated.count(), 1, 15000);
    ChartControl& chart = form.chartControl();
    QTRY_COMPARE(chart.monthLabels2D().size(), chart.rowCount());
    // The status line and the chart settle once the event loop has run.
    QTest::qWait(500);
    QVERIFY(form.grab().save(folder + QStringLiteral("/screenshot.png")));
    QVERIFY(chart.grab().save(folder + QStringLiteral("/chart-2d.png")));

    form.findChild<QCheckBox*>(QStringLiteral("chart3DCheckBox"))->click();
    QTRY_COMPARE(chart.drawing(), ChartKind::ThreeD);
    QTest::qWait(500);
    const QPixmap picture = chart.grab();
    QVERIFY(picture.save(folder + QStringLiteral("/chart-3d.png")));
}

QTEST_MAIN(TakePictures)
#include "pictures.moc"
