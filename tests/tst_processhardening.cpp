// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/processhardening.h"

#include <QProcess>
#include <QTest>

#include <sys/prctl.h>
#include <sys/resource.h>

// What the program does to its own process before it handles a password.
class TestProcessHardening : public QObject
{
    Q_OBJECT
private slots:
    void coreDumpsAreOff();
    void startedProgramsDoNotInheritThePassword();
};

void TestProcessHardening::coreDumpsAreOff()
{
    // As a user with "ulimit -c unlimited" starts it.
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_CORE, &unlimited);
    QVERIFY(ProcessHardening::disableCoreDumps());
    QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    rlimit core{};
    QCOMPARE(getrlimit(RLIMIT_CORE, &core), 0);
    QCOMPARE(core.rlim_cur, rlim_t(0));
    QCOMPARE(core.rlim_max, rlim_t(0));
}

void TestProcessHardening::startedProgramsDoNotInheritThePassword()
{
    qputenv("PEGELWART_PASSWORD", "geheim");
    ProcessHardening::forgetPasswordVariable();
    QProcess env;
    env.start(QStringLiteral("/usr/bin/env"), {});
    QVERIFY(env.waitForFinished(10000));
    const QByteArray seen = env.readAllStandardOutput();
    QVERIFY(seen.contains("HOME="));
    QVERIFY(!seen.contains("PEGELWART_PASSWORD"));
    QVERIFY(!seen.contains("geheim"));
}

QTEST_GUILESS_MAIN(TestProcessHardening)
#include "tst_processhardening.moc"
