// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fulldisk.h"
#include "settings/appsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>

using namespace AppSettings;
using namespace TestSupport;

namespace {

// The settings store takes its location from the environment once per process, so cases that
// need another environment run this program again in child mode:
//   --child get KEY         prints getAppSetting(KEY, "<absent>")
//   --child save KEY VALUE  saves, prints appSettingsFile(), exits 0 on success and 3 on failure
int runChild(const QStringList& args)
{
    // Any word other than "get" is taken as "save". Output goes out without a newline, so the
    // parent compares it exactly.
    if (args.value(0) == QLatin1String("get")) {
        std::fputs(qPrintable(getAppSetting(args.value(1), QStringLiteral("<absent>"))), stdout);
        return 0;
    }
    const bool saved = saveAppSetting(args.value(1), args.value(2));
    std::fputs(qPrintable(appSettingsFile()), stdout);
    // Exit code 3 sets a failed save apart from a crash, which runSelf reports as -1.
    return saved ? 0 : 3;
}

struct ChildResult
{
    // -1 remains when the child did not finish or did not exit normally.
    int exitCode = -1;
    QString output;
};

ChildResult runSelf(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(env);
    // The child is this same program, and main() checks for "--child" before QTest starts.
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    // waitForFinished() with no argument waits at most 30 seconds.
    if (!child.waitForFinished() || child.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {child.exitCode(), QString::fromLocal8Bit(child.readAllStandardOutput())};
}

QString expectedFile()
{
    // The path the store must use: XDG_CONFIG_HOME, then the folder "Korvex Software", then
    // "Pegelwart.conf".
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Korvex Software/Pegelwart.conf");
}

} // namespace

class TstAppSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void absentKeysReadAsDefault_data();
    void absentKeysReadAsDefault();
    void savedValuesAreTextInTheUserFile_data();
    void savedValuesAreTextInTheUserFile();
    void savedValueOutlivesTheProcess();
    void heldValueIsNotWrittenAgain();
    void failedSaveIsReported();
    void saveLeavesOtherFilesAlone();
    void fullDiskLeavesTheOldFile_data();
    void fullDiskLeavesTheOldFile();
};

void TstAppSettings::initTestCase()
{
    // This guard keeps the tests from ever writing into the real user's configuration.
    QVERIFY2(qEnvironmentVariable("XDG_CONFIG_HOME").startsWith(QDir::homePath()),
             "run through run-test.sh, which gives the test a temporary home");
    QCOMPARE(appSettingsFile(), expectedFile());
    // The cases run in declaration order after initTestCase, so the absent-key cases see no file
    // at all.
    QVERIFY(!QFile::exists(expectedFile()));
}

void TstAppSettings::absentKeysReadAsDefault_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("def");
    QTest::addColumn<QString>("expected");
    QTest::newRow("check box") << "AutoUnload" << QVariant(0) << "0";
    QTest::newRow("proxy name") << "ProxyName" << QVariant(QStringLiteral("MeinProxy")) << "MeinProxy";
    QTest::newRow("proxy port") << "ProxyPort" << QVariant(QStringLiteral("8080")) << "8080";
    // A number given as the default still comes back as text, here "-1".
    QTest::newRow("placement -1") << "_Top" << QVariant(-1) << "-1";
}

void TstAppSettings::absentKeysReadAsDefault()
{
    QFETCH(QString, key);
    QFETCH(QVariant, def);
    QFETCH(QString, expected);
    QCOMPARE(getAppSetting(key, def), expected);
}

void TstAppSettings::savedValuesAreTextInTheUserFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // A grayed check box is stored as 2.
    QTest::newRow("grayed LAN box") << "LAN" << QVariant(2) << "2";
    QTest::newRow("3D box") << "3D" << QVariant(1) << "1";
    QTest::newRow("proxy name") << "ProxyName" << QVariant(QStringLiteral("proxy.intern")) << "proxy.intern";
    QTest::newRow("proxy port") << "ProxyPort" << QVariant(3128) << "3128";
    // The float 9600.0 is written as "9600", with no fraction.
    QTest::newRow("width in twips") << "_Width" << QVariant(9600.0f) << "9600";
    QTest::newRow("negative left") << "_Left" << QVariant(-1200) << "-1200";
}

void TstAppSettings::savedValuesAreTextInTheUserFile()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QVERIFY(saveAppSetting(key, value));
    QCOMPARE(getAppSetting(key, QVariant(-1)), text);

    QSettings file(expectedFile(), QSettings::IniFormat);
    // No groups means every key stands at the top level of the file.
    QCOMPARE(file.childGroups(), QStringList());
    // The file holds each value as plain text, not as a typed variant.
    QCOMPARE(file.value(key).metaType(), QMetaType::fromType<QString>());
    QCOMPARE(file.value(key).toString(), text);
}

void TstAppSettings::savedValueOutlivesTheProcess()
{
    QVERIFY(saveAppSetting(QStringLiteral("UseProxy"), 1));
    // The second save must replace the first. The child reads the file in a fresh process, so it
    // cannot see anything held only in this process's memory.
    QVERIFY(saveAppSetting(QStringLiteral("UseProxy"), 0));
    const ChildResult result = runSelf({QStringLiteral("get"), QStringLiteral("UseProxy")});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.output, QStringLiteral("0"));
    // AutoUnload was never saved, so the child prints its default.
    QCOMPARE(runSelf({QStringLiteral("get"), QStringLiteral("AutoUnload")}).output, QStringLiteral("<absent>"));
}

// Saving what the file already holds leaves the file as it is: no new file replaces it, and no
// second link keeps it aside. A value the file holds as other text is written.
void TstAppSettings::heldValueIsNotWrittenAgain()
{
    // The stamp is the inode number and the status change time. Replacing the file gives it a new
    // inode, and adding or removing a hard link changes its ctime, so either shows up here. The
    // stamp is empty when the file is missing.
    const auto stamp = [] {
        struct stat status = {};
        if (::stat(QFile::encodeName(expectedFile()).constData(), &status) != 0) {
            return QString();
        }
        return QStringLiteral("%1 %2.%3").arg(status.st_ino).arg(status.st_ctim.tv_sec).arg(status.st_ctim.tv_nsec);
    };
    QVERIFY(saveAppSetting(QStringLiteral("ProxyPort"), 3128));
    QVERIFY(saveAppSetting(QStringLiteral("ProxyName"), QStringLiteral("proxy.intern")));
    const QString before = stamp();
    QVERIFY(!before.isEmpty());
    // The text "3128" equals the held text of the int 3128 saved above, so nothing is written.
    QVERIFY(saveAppSetting(QStringLiteral("ProxyPort"), QStringLiteral("3128")));
    QVERIFY(saveAppSetting(QStringLiteral("ProxyName"), QStringLiteral("proxy.intern")));
    QCOMPARE(stamp(), before);

    // "3128.0" is the same number but different text, so the file is rewritten.
    QVERIFY(saveAppSetting(QStringLiteral("ProxyPort"), QStringLiteral("3128.0")));
    QVERIFY(stamp() != before);
    QCOMPARE(getAppSetting(QStringLiteral("ProxyPort"), QString()), QStringLiteral("3128.0"));
    const QString changed = stamp();
    // An empty string differs from the held name, so it is written. Reading then gives the empty
    // text rather than the default, which shows the key was kept with an empty value.
    QVERIFY(saveAppSetting(QStringLiteral("ProxyName"), QString()));
    QVERIFY(stamp() != changed);
    QCOMPARE(getAppSetting(QStringLiteral("ProxyName"), QStringLiteral("<absent>")), QString());
}

void TstAppSettings::failedSaveIsReported()
{
    // The directory lies in the home that run-test.sh made temporary.
    QTemporaryDir dir(QDir::home().filePath(QStringLiteral("settingsXXXXXX")));
    QVERIFY(dir.isValid());
    const QString blocker = dir.filePath(QStringLiteral("datei"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Configuration home is set below an ordinary file, so no folder can be made there. A child
    // process is needed because the store takes its location only once per process.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), blocker + QStringLiteral("/config"));
    const ChildResult result = runSelf({QStringLiteral("save"), QStringLiteral("LAN"), QStringLiteral("1")}, env);
    QCOMPARE(result.exitCode, 3);
    // Even after a failed save the child prints the path it tried.
    QCOMPARE(result.output, blocker + QStringLiteral("/config/Korvex Software/Pegelwart.conf"));

    // The same save succeeds with a folder that can be made, so the failure above came from the
    // blocking file.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    QCOMPARE(runSelf({QStringLiteral("save"), QStringLiteral("LAN"), QStringLiteral("1")}, env).exitCode, 0);
}

// Files beside the settings file are the user's, whatever their names: a save removes none of them.
void TstAppSettings::saveLeavesOtherFilesAlone()
{
    QVERIFY(saveAppSetting(QStringLiteral("LAN"), 1));
    const QDir folder = QFileInfo(expectedFile()).absoluteDir();
    // These names are shaped like backups or temporary files beside the settings file, including
    // one under another file's name.
    const QStringList others = {QStringLiteral("Pegelwart.conf.backup"), QStringLiteral("Pegelwart.conf.GYNjoD"),
                                QStringLiteral("Pegelwart.conf.bak"), QStringLiteral("Andere.conf.GYNjoD")};
    for (const QString& name : others) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(saveAppSetting(QStringLiteral("LAN"), 0));
    QStringList expected = others + QStringList{QStringLiteral("Pegelwart.conf")};
    expected.sort();
    // Hidden files are listed too, so a leftover dot-file would also make the comparison fail.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    QCOMPARE(getAppSetting(QStringLiteral("LAN"), 9), QStringLiteral("0"));
    for (const QString& name : others) {
        // The extra files are removed so that the cases that follow see only the settings file.
        QVERIFY(QFile::remove(folder.filePath(name)));
    }
}

void TstAppSettings::fullDiskLeavesTheOldFile_data()
{
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("no room at all") << qint64(0) << false;
    // The store's lock fits, its new content does not.
    QTest::newRow("room for the lock only") << FullDisk::PageSize << false;
    // Two pages are free, so the lock and the new content both fit.
    QTest::newRow("room enough") << 2 * FullDisk::PageSize << true;
}

// The store replaces its file as a whole; on a full disk Qt 6.4 still renames a new file whose
// buffered write failed over the old one, and reports no error. A save that the disk has no room
// for leaves the old file and reports its failure; one that fits is kept.
void TstAppSettings::fullDiskLeavesTheOldFile()
{
    QFETCH(qint64, freeBytes);
    QFETCH(bool, saved);
    const QString folder = QFileInfo(expectedFile()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    FullDisk disk(folder);
    // FullDisk mounts a small file system over the settings folder, which needs root; without root
    // the case is skipped.
    if (!disk.isMounted()) {
        QSKIP("mounting a small file system needs root");
    }
    QVERIFY(saveAppSetting(QStringLiteral("ProxyName"), QStringLiteral("proxy.intern")));
    // Two keys are saved, so a successful save below can also show that the other key survived.
    QVERIFY(saveAppSetting(QStringLiteral("LAN"), 1));
    QFile file(expectedFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // After fill(), only freeBytes remain free on the small file system.
    QVERIFY(disk.fill(freeBytes));

    // A 3000-character name makes the new content larger than one page.
    const QString longName = QString(3000, QLatin1Char('p'));
    QCOMPARE(saveAppSetting(QStringLiteral("ProxyName"), longName), saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    file.close();
    if (saved) {
        QCOMPARE(getAppSetting(QStringLiteral("ProxyName"), QString()), longName);
        QCOMPARE(getAppSetting(QStringLiteral("LAN"), 9), QStringLiteral("1"));
    } else {
        // A failed save must leave the old file byte for byte.
        QCOMPARE(after, before);
    }
    // Only the filler and the settings file may remain: no temporary file is left behind by the
    // save.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral(".fill"), QStringLiteral("Pegelwart.conf")}));
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Child mode is chosen before qExec, so QTest never parses "--child" as one of its own
    // options.
    if (args.value(0) == QLatin1String("--child")) {
        return runChild(args.mid(1));
    }
    TstAppSettings test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appsettings.moc"
