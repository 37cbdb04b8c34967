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
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("besideProgram");
    QTest::newRow("writable folder without file") << false << true << true;
    QTest::newRow("writable folder with file") << true << true << true;
    QTest::newRow("read-only folder with file") << true << false << false;
    QTest::newRow("read-only folder without file") << false << false << false;
}

void TstPaths::iniPathRule()
{
    QFETCH(bool, fileExists);
    QFETCH(bool, writable);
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
        return writable;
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

namespace {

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

} // namespace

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
    const auto readOnly = [](const QString&) { return false; };
    if (::geteuid() != 0) {
        QCOMPARE(getIniPath(appFolder, userFolder), perUser);
    } else {
        QCOMPARE(getIniPath(appFolder, userFolder, readOnly), perUser);
    }
    QCOMPARE(contentOf(perUser), older);
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(perUser) & others, QFileDevice::Permissions());
    QCOMPARE(contentOf(besideProgram), older);
    QCOMPARE(QDir(userFolder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Pegelwart.INI")});

    // Taken over once: later edits in the per-user file are not overwritten at the next start.
    QVERIFY(writeFile(perUser, "[common]\r\n0=FFFF\r\n"));
    QCOMPARE(getIniPath(appFolder, userFolder, readOnly), perUser);
    QCOMPARE(contentOf(perUser), QByteArray("[common]\r\n0=FFFF\r\n"));
    QCOMPARE(contentOf(besideProgram), older);

    // Once the folder can be written again, the file beside the program is the one.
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
    TstPaths test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paths.moc"
