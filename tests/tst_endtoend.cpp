// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chartcontrol.h"
#include "fakeprobe.h"
#include "modalanswer.h"
#include "nginxserver.h"
#include "trafficpages.h"
#include "window/mainwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {
// The login typed into the window and the user the server is started with.
const QString User = QStringLiteral("web4711");
// A password with non-ASCII letters, a backslash, "@" and "/". It goes to the server at start and
// is typed key by key into the window, and the two must agree.
const QString Password = QStringLiteral("Sü\\ße@Grüße/1");
} // namespace

// A check as a user makes it: the account typed into the real window, "&Prüfen" clicked, and the
// statistics page fetched from a real web server behind HTTP Basic auth.
class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pageBecomesChart_data();
    void pageBecomesChart();
    void wrongPasswordIsRefused();

private:
    std::unique_ptr<MainWindow> typeAccount(const QString& password);

    // One server for the whole test case, started in initTestCase; each test only replaces the
    // page it serves.
    std::unique_ptr<NginxServer> m_nginx;
    // A new folder before each test, so the window's INI file never holds an account from an
    // earlier test.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Every window in this test is given this same probe.
    FakeProbe m_probe;
};

void TestEndToEnd::initTestCase()
{
    m_nginx = std::make_unique<NginxServer>(User, Password);
    QVERIFY2(m_nginx->start(), qPrintable(m_nginx->errorString()));
}

void TestEndToEnd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Clears the program's stored options before each test.
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
}

void TestEndToEnd::cleanup()
{
    // Drops answers queued by answerMessageBox that no box used, so they cannot answer a box in
    // the next test.
    cancelPendingAnswers();
}

std::unique_ptr<MainWindow> TestEndToEnd::typeAccount(const QString& password)
{
    // The window reads and writes its INI file in this test's own folder.
    auto form =
        std::make_unique<MainWindow>(StartMode::Interactive, m_probe, m_dir->filePath(QStringLiteral("Pegelwart.INI")));
    form->load();
    form->show();
    // Key input needs the active window. Returning nullptr makes the caller's QVERIFY(form) fail.
    if (!QTest::qWaitForWindowActive(form.get())) {
        return nullptr;
    }
    const QPair<const char*, QString> fields[] = {{"domainEdit", QStringLiteral("127.0.0.1:%1").arg(m_nginx->port())},
                                                  {"loginEdit", User},
                                                  {"passwordEdit", password},
                                                  {"limitEdit", QStringLiteral("1100")}};
    // Each field is found by object name, given focus, filled at the cursor and left with Tab, as
    // a user would.
    for (const auto& [name, text] : fields) {
        auto* edit = form->findChild<QLineEdit*>(QLatin1String(name));
        edit->setFocus();
        edit->insert(text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    return form;
}

void TestEndToEnd::pageBecomesChart_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("labels"); // oldest first
    QTest::addColumn<QList<float>>("figures");
    QTest::addColumn<bool>("warns");

    // Limit 1100: the newest month, December, has 412.87 MB, below the 990 MB that would warn,
    // even though September's 1120 lies above the limit.
    QTest::newRow("sample page") << samplePage()
                                 << QStringList{"      juli 2026",    "      august 2026",   "      september 2026",
                                                "      oktober 2026", "      november 2026", "      dezember 2026"}
                                 << QList<float>{702.0f, 655.4f, 1120.0f, 987.05f, 1048.3f, 412.87f} << false;
    // German numbers: "1.234,56 MB" is read as 1234.56, above 1100, so this row warns. "0,5" is
    // read as 0.5 without a unit. "&nbsp;" stays in the label as written.
    QTest::newRow("own page, above the limit")
        << trafficPage({{"MÄRZ 2027", "1.234,56 MB"}, {"Februar 2027", "17 MB"}, {"Januar&nbsp;2027", "0,5"}})
        << QStringList{"  januar&nbsp;2027", "  februar 2027", "  märz 2027"} << QList<float>{0.5f, 17.0f, 1234.56f}
        << true;
}

void TestEndToEnd::pageBecomesChart()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, labels);
    QFETCH(QList<float>, figures);
    QFETCH(bool, warns);
    // The web host serves its pages in Windows-1252.
    QVERIFY(m_nginx->putFile(QStringLiteral("logs/traffic.html"), QString::fromUtf8(page).toLatin1()));
    auto form = typeAccount(Password);
    QVERIFY(form);
    auto* check = form->findChild<QPushButton*>(QStringLiteral("checkButton"));
    // The button is enabled only because the typed fields made the account complete.
    QVERIFY(check->isEnabled());
    SeenDialog warning;
    // The answer is queued before the click, so the modal warning is answered instead of blocking
    // the test.
    if (warns) {
        answerMessageBox(QMessageBox::Ok, &warning);
    }
    // The spy exists before the click, so the evaluation cannot be missed.
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    QTest::mouseClick(check, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(evaluated.count(), 1, 15000);
    QCOMPARE(form->findChild<QLabel*>(QStringLiteral("statusLabel"))->text(), QStringLiteral(" Daten vollständig"));

    const ChartControl& chart = form->chartControl();
    QVERIFY(chart.isChartVisible());
    QCOMPARE(chart.rowCount(), labels.size());
    for (int r = 1; r <= labels.size(); ++r) {
        QCOMPARE(chart.rowLabel(r), labels[r - 1]);
        // The chart holds values as double; comparing as float matches the float figures exactly.
        QCOMPARE(float(chart.value(r, 1)), figures[r - 1]);
        // Column 2 is the limit, 1100 on every row as typed.
        QCOMPARE(chart.value(r, 2), 1100.0);
    }
    QCOMPARE(warning.seen, warns);
    if (warns) {
        // The warning shows the value with a decimal comma and no thousands point.
        QVERIFY(warning.text.contains(QStringLiteral("1234,56 MB")));
    }
}

void TestEndToEnd::wrongPasswordIsRefused()
{
    QVERIFY(m_nginx->putFile(QStringLiteral("logs/traffic.html"), samplePage()));
    // The trailing "x" makes the server refuse with 401.
    auto form = typeAccount(Password + QLatin1Char('x'));
    QVERIFY(form);
    SeenDialog refusal;
    answerMessageBox(QMessageBox::Ok, &refusal);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("checkButton")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(refusal.seen, 15000);
    QVERIFY(refusal.text.startsWith(QStringLiteral("Bei den erhaltenen Daten handelt es sich offenbar nicht")));
    // The details must name the 401 but never the password that was typed.
    QVERIFY2(refusal.detail.contains(QStringLiteral("401")), qPrintable(refusal.detail));
    QVERIFY(!refusal.detail.contains(Password));
    QTRY_COMPARE(form->findChild<QLabel*>(QStringLiteral("statusLabel"))->text(),
                 QStringLiteral(" Daten können nicht ausgewertet werden"));
    QVERIFY(!form->chartControl().isChartVisible());
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
