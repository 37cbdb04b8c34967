// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chart3d.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QWidget>

// Copied into an installed program's folder and run from there: the 3-D graph comes from the
// program's private library folder, the only place an installed program takes it from.
class TestInstalled3D : public QObject
{
    Q_OBJECT
private slots:
    void moduleComesFromThePrivateFolder();
};

void TestInstalled3D::moduleComesFromThePrivateFolder()
{
    const QString expected = qEnvironmentVariable("PW_EXPECTED_MODULE");
    QVERIFY2(!expected.isEmpty(), "PW_EXPECTED_MODULE names the installed module");
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/" PW_CHART3D_FILE_NAME)));

    QWidget parent;
    const std::unique_ptr<Chart3DView> graph = createChart3DView(&parent);
    QVERIFY(graph);
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY2(mapped.contains(QFile::encodeName(expected)), qPrintable(expected));
}

QTEST_MAIN(TestInstalled3D)
#include "tst_installed3d.moc"
