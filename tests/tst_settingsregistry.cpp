// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/appsettings.h"
#include "settings/settingsregistry.h"

#include <QSettings>
#include <QTest>

// Registers Setting with Qt's meta-type system, so the data columns can hold it and QFETCH can
// read it back.
Q_DECLARE_METATYPE(Setting)

// Every setting read through the one registry: the keys of older settings files, the defaults,
// and hand-edited values brought back into range.
class TestSettingsRegistry : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void reads_data();
    void reads();
    void storeReadsBack();
};

void TestSettingsRegistry::init()
{
    // Empties the application's settings store before every test function and every data row, so a
    // value stored by one row never turns up in a later "<absent>" row.
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
}

void TestSettingsRegistry::reads_data()
{
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<QString>("stored"); // "<absent>": no such key
    QTest::addColumn<QVariant>("read");
    // Boxes keep 0, 1 and 2. Anything else reads as 0, whether it is the number 5 or a word that
    // does not parse.
    QTest::newRow("box absent") << Setting::LanBox << "<absent>" << QVariant(0);
    QTest::newRow("box ticked") << Setting::ProxyBox << "1" << QVariant(1);
    QTest::newRow("box grayed") << Setting::LanBox << "2" << QVariant(2);
    QTest::newRow("box out of range") << Setting::AutoStopBox << "5" << QVariant(0);
    QTest::newRow("box no number") << Setting::Chart3DBox << "ja" << QVariant(0);
    QTest::newRow("proxy name absent") << Setting::ProxyName << "<absent>" << QVariant(QStringLiteral("MeinProxy"));
    QTest::newRow("proxy name") << Setting::ProxyName << "cache.intern" << QVariant(QStringLiteral("cache.intern"));
    QTest::newRow("port absent") << Setting::ProxyPort << "<absent>" << QVariant(8080);
    QTest::newRow("port") << Setting::ProxyPort << "3128" << QVariant(3128);
    // 3128.5 lies halfway, and rounding half to even picks 3128, the even neighbour.
    QTest::newRow("port half to even") << Setting::ProxyPort << "3128.5" << QVariant(3128);
    // 70000 is above the largest port number, so it reads as 0 and not as the default of 8080.
    QTest::newRow("port too large") << Setting::ProxyPort << "70000" << QVariant(0);
    QTest::newRow("port no number") << Setting::ProxyPort << "x" << QVariant(0);
    // Window edges are floats, and a missing or unparsable value reads as -1.0f.
    QTest::newRow("edge absent") << Setting::WindowTop << "<absent>" << QVariant(-1.0f);
    QTest::newRow("edge") << Setting::WindowWidth << "8370.5" << QVariant(8370.5f);
    QTest::newRow("edge no number") << Setting::WindowLeft << "links" << QVariant(-1.0f);
}

void TestSettingsRegistry::reads()
{
    QFETCH(Setting, setting);
    QFETCH(QString, stored);
    QFETCH(QVariant, read);
    if (stored != QLatin1String("<absent>")) {
        // Writes the raw text through the plain settings layer under the registry's key, as a
        // hand-edited file would hold it. The read that follows then has to parse and range-check
        // that text.
        QVERIFY(AppSettings::saveAppSetting(SettingsRegistry::key(setting), stored));
    }
    QCOMPARE(SettingsRegistry::read(setting), read);
}

void TestSettingsRegistry::storeReadsBack()
{
    // The keys stay those of existing settings files.
    const QList<QPair<Setting, QString>> keys = {
        {Setting::LanBox, "LAN"},          {Setting::ProxyBox, "UseProxy"},   {Setting::AutoStopBox, "AutoUnload"},
        {Setting::Chart3DBox, "3D"},       {Setting::ProxyName, "ProxyName"}, {Setting::ProxyPort, "ProxyPort"},
        {Setting::WindowTop, "_Top"},      {Setting::WindowLeft, "_Left"},    {Setting::WindowWidth, "_Width"},
        {Setting::WindowHeight, "_Height"}};
    for (const auto& [setting, key] : keys) {
        // Each key must equal the name in existing settings files, or those files would no longer
        // be found.
        QCOMPARE(SettingsRegistry::key(setting), key);
    }
    // store turns the int into the text "3128" in the plain layer, and read parses that text back
    // into an int.
    QVERIFY(SettingsRegistry::store(Setting::ProxyPort, 3128));
    QCOMPARE(AppSettings::getAppSetting(QStringLiteral("ProxyPort"), {}), QStringLiteral("3128"));
    QCOMPARE(SettingsRegistry::read(Setting::ProxyPort), QVariant(3128));
}

QTEST_GUILESS_MAIN(TestSettingsRegistry)
#include "tst_settingsregistry.moc"
