// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/inifile.h"
#include "settings/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Paths;

namespace {

// "--child" prints getExePath(), getAppFolder() and getIniPath() one a line, to see them from a
// program started by another name.
int runChild()
{
    std::printf("%s\n%s\n%s\n", qPrintable(getExePath()), qPrintable(getAppFolder()), qPrintable(getIniPath()));
    return 0;
}

// "--store" stores a field where getIniPath() says, as the settings panel does, and prints the path
// and whether the value reads back; to see where a copy placed elsewhere, or run by another user,
// keeps its account data.
int runStore()
{
    const QString path = getIniPath();
    const bool stored =
        IniStore().writeIniValue(QStringLiteral("common"), QStringLiteral("0"), QStringLiteral("ABCD"), path);
    const bool readBack =
        IniStore().readIniValue(QStringLiteral("common"), QStringLiteral("0"), {}, path) == QLatin1String("ABCD");
    std::printf("%s\n%s\n", qPrintable(path), stored && readBack ? "gespeichert" : "nicht gespeichert");
    return 0;
}

constexpr uint Nobody = 65534;

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool setMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool setOwner(const QString& path, uint user)
{
    return ::chown(QFile::encodeName(path).constData(), user, user) == 0;
}

// A copy of this test program at path, run with "--store" by the given user with a config folder
// of its own; its two lines of output.
QStringList storeFromCopy(const QString& path, const QString& configHome, uint user)
{
    if (!QFile::exists(path) && !QFile::copy(QStringLiteral(PW_TEST_BINARY), path)) {
        return {QStringLiteral("<no copy>")};
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    child.setProcessEnvironment(env);
    if (user == ::geteuid()) {
        child.start(path, {QStringLiteral("--store")});
    } else {
        child.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid"), QString::number(user), QStringLiteral("--regid"), QString::number(user),
                     QStringLiteral("--clear-groups"), path, QStringLiteral("--store")});
    }
    if (!child.waitForFinished() || child.exitCode() != 0) {
        return {QString::fromLocal8Bit(child.readAllStandardError())};
    }
    return QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TstPaths : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void addTrailingBackslash_data();
    void addTrailingBackslash();
    void iniPathRule_data();
    void iniPathRule();
    void iniPathWithRealFolders();
    void ownCopyKeepsItsIniBesideItself_data();
    void ownCopyKeepsItsIniBesideItself();
    void linkPlantedInASharedFolderIsNotWritten();
    void otherUsersStoreBesideAFileOfRoots();
    void iniFileTakenOverFromReadOnlyFolder();
    void takeOverThatFailsKeepsTheFileBesideTheProgram();
    void iniPathOfTheRunningProgram();
    void programPathsThroughALink();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstPaths::init()
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("pathsXXXXXX")));
    QVERIFY(m_dir->isValid());
}

void TstPaths::addTrailingBackslash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "/";
    QTest::newRow("root stays") << "/"
                                << "/";
    QTest::newRow("folder") << "/opt/pegelwart"
                            << "/opt/pegelwart/";
    QTest::newRow("already ends in separator") << "/opt/pegelwart/"
                                               << "/opt/pegelwart/";
    QTest::newRow("relative") << "hilfe"
                              << "hilfe/";
    QTest::newRow("only one separator added") << "a//"
                                              << "a//";
}

void TstPaths::addTrailingBackslash()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(withTrailingSlash(path), expected);
}

void TstPaths::iniPathRule_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("ownCopy");
    QTest::addColumn<bool>("besideProgram");
    QTest::newRow("own copy without file") << false << true << true;
    QTest::newRow("own copy with file") << true << true << true;
    QTest::newRow("installed with file") << true << false << false;
    QTest::newRow("installed without file") << false << false << false;
}

void TstPaths::iniPathRule()
{
    QFETCH(bool, fileExists);
    QFETCH(bool, ownCopy);
    QFETCH(bool, besideProgram);
    const QString appFolder = m_dir->path() + QStringLiteral("/bin/");
    const QString userFolder = m_dir->path() + QStringLiteral("/config/");
    QVERIFY(QDir().mkpath(appFolder));
    if (fileExists) {
        QFile file(appFolder + QStringLiteral("Pegelwart.INI"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList asked;
    const auto check = [&](const QString& folder) {
        asked << folder;
        return ownCopy;
    };
    const QString expected = (besideProgram ? appFolder : userFolder) + QStringLiteral("Pegelwart.INI");
    QCOMPARE(getIniPath(appFolder, userFolder, check), expected);
    for (const QString& folder : std::as_const(asked)) {
        QCOMPARE(folder, appFolder);
    }
}

void TstPaths::iniPathWithRealFolders()
{
    const QString userFolder = m_dir->path() + QStringLiteral("/config/");
    const QString appFolder = withTrailingSlash(m_dir->path());
    QCOMPARE(getIniPath(appFolder, userFolder), appFolder + QStringLiteral("Pegelwart.INI"));

    // Tests run as root, which may write anywhere: a folder below a regular file cannot be written.
    QFile blocker(m_dir->filePath(QStringLiteral("datei")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    QCOMPARE(getIniPath(blocker.fileName() + QStringLiteral("/bin/"), userFolder),
             userFolder + QStringLiteral("Pegelwart.INI"));
    QCOMPARE(getIniPath(QStringLiteral("/"), userFolder, [](const QString&) { return true; }),
             QStringLiteral("/Pegelwart.INI"));
}

void TstPaths::ownCopyKeepsItsIniBesideItself_data()
{
    QTest::addColumn<QString>("program");    // the program's folder, below the test's folder
    QTest::addColumn<int>("mode");           // the rights of that folder
    QTest::addColumn<bool>("otherOwner");    // the folder belongs to another user
    QTest::addColumn<QString>("dataFolder"); // a folder made beside it, if any
    QTest::addColumn<bool>("besideProgram");
    QTest::newRow("own folder") << "werkzeug" << 0700 << false << "" << true;
    QTest::newRow("own folder that all may read") << "werkzeug" << 0755 << false << "" << true;
    QTest::newRow("own folder beside other data") << "bin" << 0755 << false << "share/anderes" << true;
    QTest::newRow("shared folder") << "tausch" << 0777 << false << "" << false;
    QTest::newRow("folder the group may write") << "gruppe" << 0775 << false << "" << false;
    QTest::newRow("another user's folder") << "fremd" << 0755 << true << "" << false;
    QTest::newRow("installed into a prefix of the user's") << "bin" << 0755 << false << "share/pegelwart" << false;
}

// The INI file beside the program only for a copy of the user's own: a folder that others may
// write could hold a file or a link that another user put there, and an installed tree is shared
// by all users, whoever installed it.
void TstPaths::ownCopyKeepsItsIniBesideItself()
{
    QFETCH(QString, program);
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(QString, dataFolder);
    QFETCH(bool, besideProgram);
    const QString appFolder = m_dir->filePath(program) + QLatin1Char('/');
    const QString userFolder = m_dir->filePath(QStringLiteral("config/Korvex Software")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(appFolder));
    if (!dataFolder.isEmpty()) {
        QVERIFY(QDir().mkpath(m_dir->filePath(dataFolder)));
    }
    QVERIFY(setMode(appFolder, mode_t(mode)));
    if (otherOwner) {
        QVERIFY(setOwner(appFolder, ::geteuid() == Nobody ? 0 : Nobody));
    }
    const QString expected = (besideProgram ? appFolder : userFolder) + QStringLiteral("Pegelwart.INI");
    QCOMPARE(isOwnCopy(appFolder), besideProgram);
    QCOMPARE(getIniPath(appFolder, userFolder), expected);
    QVERIFY(IniStore().writeIniValue(QStringLiteral("common"), QStringLiteral("0"), QStringLiteral("ABCD"), expected));
    QCOMPARE(QFileInfo::exists(appFolder + QStringLiteral("Pegelwart.INI")), besideProgram);
}

// Another user put a link under the INI file's name into a folder that everybody may write, to a
// file of the user who runs the program from there: storing a field leaves that file alone.
void TstPaths::linkPlantedInASharedFolderIsNotWritten()
{
    QTemporaryDir top(QDir::tempPath() + QStringLiteral("/pathsXXXXXX"));
    QVERIFY(top.isValid());
    const QString shared = top.filePath(QStringLiteral("tausch"));
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(setMode(shared, 0777));
    const QString victim = m_dir->filePath(QStringLiteral("notizen.txt"));
    QVERIFY(writeFile(victim, "meine Notizen\n"));
    QVERIFY(setMode(victim, 0644));
    const QString planted = shared + QStringLiteral("/Pegelwart.INI");
    QVERIFY(QFile::link(victim, planted));
    if (::geteuid() == 0) {
        QVERIFY(::lchown(QFile::encodeName(planted).constData(), Nobody, Nobody) == 0);
    }

    const QString configHome = m_dir->filePath(QStringLiteral("config"));
    const QStringList result = storeFromCopy(shared + QStringLiteral("/pegelwart"), configHome, ::geteuid());
    QCOMPARE(result, (QStringList{configHome + QStringLiteral("/Korvex Software/Pegelwart.INI"),
                                  QStringLiteral("gespeichert")}));
    QCOMPARE(contentOf(victim), QByteArray("meine Notizen\n"));
    QCOMPARE(QFileInfo(victim).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::ReadOther | QFileDevice::ReadGroup);
    QVERIFY(QFileInfo(planted).isSymLink());
}

// root started a program installed into a prefix that only root may write, and its account file
// (root's, readable by root only) appeared beside the program. Every other user keeps a file of
// their own and can store fields.
void TstPaths::otherUsersStoreBesideAFileOfRoots()
{
    if (::geteuid() != 0) {
        QSKIP("acting as another user needs root");
    }
    QTemporaryDir top(QDir::tempPath() + QStringLiteral("/pathsXXXXXX"));
    QVERIFY(top.isValid());
    QVERIFY(setMode(top.path(), 0755));
    const QString bin = top.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(writeFile(bin + QStringLiteral("/Pegelwart.INI"), "[common]\r\n0=726F6F74\r\n"));
    QVERIFY(setMode(bin + QStringLiteral("/Pegelwart.INI"), 0600));
    const QString configHome = top.filePath(QStringLiteral("home/.config"));
    QVERIFY(QDir().mkpath(configHome));
    QVERIFY(setOwner(configHome, Nobody));

    const QStringList result = storeFromCopy(bin + QStringLiteral("/pegelwart"), configHome, Nobody);
    QCOMPARE(result, (QStringList{configHome + QStringLiteral("/Korvex Software/Pegelwart.INI"),
                                  QStringLiteral("gespeichert")}));
    QCOMPARE(contentOf(bin + QStringLiteral("/Pegelwart.INI")), QByteArray("[common]\r\n0=726F6F74\r\n"));
}

// An installed program's folder that its user cannot write, holding an older installation's file:
// the file is copied to the per-user folder once and used there, and stays as it is.
void TstPaths::iniFileTakenOverFromReadOnlyFolder()
{
    const QString appFolder = m_dir->path() + QStringLiteral("/bin/");
    const QString userFolder = m_dir->path() + QStringLiteral("/config/Korvex Software/");
    const QString besideProgram = appFolder + QStringLiteral("Pegelwart.INI");
    const QString perUser = userFolder + QStringLiteral("Pegelwart.INI");
    const QByteArray older = "[common]\r\n0=0A3B1234\r\n3=\xC4\xD6\xDC\r\n";
    QVERIFY(QDir().mkpath(appFolder));
    QVERIFY(writeFile(besideProgram, older));
    QVERIFY(QFile::setPermissions(appFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(appFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });

    // root may write into any folder, so the real test of the folder only decides for other users.
    const auto installed = [](const QString&) { return false; };
    if (::geteuid() != 0) {
        QCOMPARE(getIniPath(appFolder, userFolder), perUser);
    } else {
        QCOMPARE(getIniPath(appFolder, userFolder, installed), perUser);
    }
    QCOMPARE(contentOf(perUser), older);
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(perUser) & others, QFileDevice::Permissions());
    QCOMPARE(contentOf(besideProgram), older);
    QCOMPARE(QDir(userFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Pegelwart.INI")});

    // Taken over once: later edits in the per-user file are not overwritten at the next start.
    QVERIFY(writeFile(perUser, "[common]\r\n0=FFFF\r\n"));
    QCOMPARE(getIniPath(appFolder, userFolder, installed), perUser);
    QCOMPARE(contentOf(perUser), QByteArray("[common]\r\n0=FFFF\r\n"));
    QCOMPARE(contentOf(besideProgram), older);

    // Once the copy is the user's own again, the file beside the program is the one.
    QCOMPARE(getIniPath(appFolder, userFolder, [](const QString&) { return true; }), besideProgram);
}

void TstPaths::takeOverThatFailsKeepsTheFileBesideTheProgram()
{
    const QString appFolder = m_dir->path() + QStringLiteral("/bin/");
    QVERIFY(QDir().mkpath(appFolder));
    QVERIFY(writeFile(appFolder + QStringLiteral("Pegelwart.INI"), "[common]\r\n0=0000\r\n"));
    // A folder below a regular file cannot be made, not even by root.
    QVERIFY(writeFile(m_dir->filePath(QStringLiteral("datei")), "x"));
    const QString userFolder = m_dir->filePath(QStringLiteral("datei")) + QStringLiteral("/config/");
    QCOMPARE(getIniPath(appFolder, userFolder, [](const QString&) { return false; }),
             appFolder + QStringLiteral("Pegelwart.INI"));
}

void TstPaths::iniPathOfTheRunningProgram()
{
    QCOMPARE(getUserConfigFolder(), qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Korvex Software/"));
    const QString realProgram = QFileInfo(QString::fromLocal8Bit(PW_TEST_BINARY)).canonicalFilePath();
    QCOMPARE(getExePath(), realProgram);
    QCOMPARE(getAppFolder(), QFileInfo(realProgram).absolutePath() + QLatin1Char('/'));
    QCOMPARE(getIniPath(), getAppFolder() + QStringLiteral("Pegelwart.INI"));
}

void TstPaths::programPathsThroughALink()
{
    const QString realProgram = QFileInfo(QString::fromLocal8Bit(PW_TEST_BINARY)).canonicalFilePath();
    const QString link = m_dir->filePath(QStringLiteral("pegelwart-link"));
    QVERIFY(QFile::link(realProgram, link));

    QProcess child;
    child.start(link, {QStringLiteral("--child")});
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), realProgram);
    QCOMPARE(lines.value(1), QFileInfo(realProgram).absolutePath() + QLatin1Char('/'));
    QCOMPARE(lines.value(2), QFileInfo(realProgram).absolutePath() + QStringLiteral("/Pegelwart.INI"));
}

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("--child")) {
        return runChild();
    }
    if (app.arguments().value(1) == QLatin1String("--store")) {
        return runStore();
    }
    TstPaths test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paths.moc"
