// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/hicoloricon.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Whether the tray may name the program's icon instead of sending its pictures: only where the
// hicolor theme of a data folder holds it, as an installation puts it.
class TestHicolorIcon : public QObject
{
    Q_OBJECT
private slots:
    void findsInstalledIcons_data();
    void findsInstalledIcons();
};

void TestHicolorIcon::findsInstalledIcons_data()
{
    QTest::addColumn<QString>("installedFile");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    const QString id = QStringLiteral("example.korvex.Pegelwart");
    QTest::newRow("scalable") << QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(id) << id << true;
    QTest::newRow("32 pixels") << QStringLiteral("icons/hicolor/32x32/apps/%1.png").arg(id) << id << true;
    QTest::newRow("128 pixels") << QStringLiteral("icons/hicolor/128x128/apps/%1.png").arg(id) << id << true;
    QTest::newRow("none") << QString() << id << false;
    QTest::newRow("another theme only") << QStringLiteral("icons/Adwaita/32x32/apps/%1.png").arg(id) << id << false;
    QTest::newRow("not an application icon")
        << QStringLiteral("icons/hicolor/32x32/status/%1.png").arg(id) << id << false;
    QTest::newRow("another program's") << QStringLiteral("icons/hicolor/32x32/apps/other.png") << id << false;
    QTest::newRow("no name") << QStringLiteral("icons/hicolor/32x32/apps/.png") << QString() << false;
    QTest::newRow("a path as name") << QStringLiteral("icons/hicolor/32x32/apps/x.png") << QStringLiteral("../apps/x")
                                    << false;
}

void TestHicolorIcon::findsInstalledIcons()
{
    QFETCH(QString, installedFile);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QTemporaryDir home;
    QTemporaryDir system;
    QVERIFY(home.isValid() && system.isValid());
    // Installed system-wide, in the second of the data folders; the user's own stays empty.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(QStringLiteral("/nonexistent:") + system.path()));
    if (!installedFile.isEmpty()) {
        const QString path = system.filePath(installedFile);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(hicolorHasAppIcon(name), found);
}

QTEST_GUILESS_MAIN(TestHicolorIcon)
#include "tst_hicoloricon.moc"
