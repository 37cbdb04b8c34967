// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/aboutinfo.h"

#include <QTest>

// The About text's rules: the version text for its flags, the text on a pinned date, placement.
class TestAboutInfo : public QObject
{
    Q_OBJECT
private slots:
    void versionText_data();
    void versionText();
    void thisProgramsVersion();
    void textForAPinnedDate();
    void position_data();
    void position();
};

void TestAboutInfo::versionText_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("expected");
    // ShortRevision leaves out the revision number. Without Bare the text gets a leading space,
    // "(V" and ")".
    QTest::newRow("short, revision dropped") << int(ShortRevision) << 1 << QStringLiteral(" (V1.1)");
    QTest::newRow("bare, full") << int(Bare) << 1 << QStringLiteral("1.1.1");
    QTest::newRow("parentheses, full") << int(InParentheses) << 1 << QStringLiteral(" (V1.1.1)");
    QTest::newRow("bare, short") << (Bare | ShortRevision) << 1 << QStringLiteral("1.1");
    // The table shows the rule: below 100 there is no letter. From 100 on, revision / 100 is
    // rounded half to even and 1 maps to a: 149 gives 1.49, so 1 and a; 150 gives 1.5, so 2 and b;
    // 250 gives 2.5, so still 2 and b; 251 gives c; 350 gives 3.5, so 4 and d.
    QTest::newRow("99 has no letter") << int(ShortRevision) << 99 << QStringLiteral(" (V1.1)");
    QTest::newRow("100 is a") << int(ShortRevision) << 100 << QStringLiteral(" (V1.1a)");
    QTest::newRow("149 is a") << int(ShortRevision) << 149 << QStringLiteral(" (V1.1a)");
    QTest::newRow("150 is b, half to even") << int(ShortRevision) << 150 << QStringLiteral(" (V1.1b)");
    QTest::newRow("250 is still b") << int(ShortRevision) << 250 << QStringLiteral(" (V1.1b)");
    QTest::newRow("251 is c") << int(ShortRevision) << 251 << QStringLiteral(" (V1.1c)");
    QTest::newRow("350 is d") << int(ShortRevision) << 350 << QStringLiteral(" (V1.1d)");
    QTest::newRow("full keeps a large revision") << int(Bare) << 350 << QStringLiteral("1.1.350");
}

void TestAboutInfo::versionText()
{
    QFETCH(int, flags);
    QFETCH(int, revision);
    QFETCH(QString, expected);
    QCOMPARE(getVersionText(flags, ProgramVersion{1, 1, revision}), expected);
}

void TestAboutInfo::thisProgramsVersion()
{
    const ProgramVersion version = programVersion();
    // The program's own version is pinned to 1.1.1, so this fails whenever that version changes.
    QCOMPARE(getVersionText(Bare, version), QStringLiteral("1.1.1"));
    QCOMPARE(getVersionText(ShortRevision, version), QStringLiteral(" (V1.1)"));
}

void TestAboutInfo::textForAPinnedDate()
{
    const QString expected = QStringLiteral(
        "Pegelwart (V1.1) \u2013 kontrolliert den Traffic auf Ihrer Site bei 1&1\n\n"
        "Copyright \u00A9 2004\u20132031 Korvex Software\n\n"
        "Pegelwart gehört zu einer ganzen Serie von nützlichen, kleinen Helfern im PC-Alltag. Interesse? Weitere "
        "Infos gibt es im Internet unter WWW.KORVEX.EXAMPLE. Mit einem Klick auf den Taster links unten können Sie "
        "sich direkt verbinden lassen ...");
    QCOMPARE(aboutText({1, 1, 1}, QDate(2031, 12, 31)), expected);
    // The first day of a year already counts as that year.
    QVERIFY(aboutText({1, 1, 1}, QDate(2026, 1, 1)).contains(QStringLiteral("2004\u20132026 Korvex")));
}

void TestAboutInfo::position_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QPoint>("expected");
    // A screen 640 wide or less, or 480 high or less, puts the dialog at (0, 0), even when it
    // would fit: the 640x1024 screen does.
    QTest::newRow("640 x 480") << QSize(640, 480) << QPoint(0, 0);
    QTest::newRow("narrow") << QSize(640, 1024) << QPoint(0, 0);
    QTest::newRow("low") << QSize(1280, 480) << QPoint(0, 0);
    // The rows are consistent with halving the free space and rounding down, for a 630x360 dialog:
    // (800-630)/2 = 85 and (600-360)/2 = 120; on 641x481, 5.5 becomes 5 and 60.5 becomes 60.
    QTest::newRow("800 x 600") << QSize(800, 600) << QPoint(85, 120);
    QTest::newRow("641 x 481") << QSize(641, 481) << QPoint(5, 60);
    // A screen lower than the dialog also gives (0, 0), not a negative y.
    QTest::newRow("smaller than the dialog") << QSize(641, 300) << QPoint(0, 0);
}

void TestAboutInfo::position()
{
    QFETCH(QSize, screen);
    QFETCH(QPoint, expected);
    QCOMPARE(aboutDialogPosition(screen, QSize(630, 360)), expected);
}

// No widgets are made here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestAboutInfo)
#include "tst_aboutinfo.moc"
