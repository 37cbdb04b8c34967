// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/accountfile.h"
#include "crashsafety/writeversions.h"
#include "settings/appsettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <csignal>

using namespace WriteVersions;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The versions the files hold, in the order the write loop writes them: the four account fields,
// then name, port, top and left of the settings.
using Versions = std::array<qint64, 8>;

// Reads the versions, or tells what is wrong: a file that is empty, cut or mixed from two versions.
QString readVersions(const QString& iniPath, const QString& settingsPath, Versions& versions)
{
    const QByteArray ini = readBytes(iniPath);
    if (ini.isEmpty() || !ini.endsWith("\r\n")) {
        return QStringLiteral("account file empty or cut (%1 bytes)").arg(ini.size());
    }
    const auto field = [&](AccountField which) {
        IniStore fresh;
        return AccountFile::read(fresh, which, iniPath);
    };
    const QString domainText = field(AccountField::Domain);
    const QString limitText = field(AccountField::Limit);
    const QString loginText = field(AccountField::Login);
    const QString passwordText = field(AccountField::Password);
    versions[0] = versionOf(domainText, QStringLiteral("d"));
    versions[1] = limitText.toLongLong();
    versions[2] = versionOf(loginText, QStringLiteral("login"));
    versions[3] = versionOf(passwordText, QStringLiteral("pw"));
    if (domainText != domain(versions[0]) || limitText != limit(versions[1]) || loginText != login(versions[2]) ||
        passwordText != password(versions[3])) {
        return QStringLiteral("account field not whole: lengths %1 %2 %3 %4")
            .arg(domainText.size())
            .arg(limitText.size())
            .arg(loginText.size())
            .arg(passwordText.size());
    }

    // The settings file, read as text rather than through the settings store, which keeps what it
    // read before and might not notice a file replaced within the same millisecond.
    const QByteArray settings = readBytes(settingsPath);
    if (settings.isEmpty() || !settings.endsWith('\n')) {
        return QStringLiteral("settings file empty or cut (%1 bytes)").arg(settings.size());
    }
    QHash<QString, QString> values;
    for (const QByteArray& line : settings.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0) {
            values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
        }
    }
    const QString name = values.value(QStringLiteral("ProxyName"));
    versions[4] = versionOf(name, QStringLiteral("proxy"));
    const int port = values.value(QStringLiteral("ProxyPort")).toInt();
    versions[5] = port == proxyPort(versions[4]) ? versions[4] : versions[4] - 1;
    bool topOk = false;
    bool leftOk = false;
    versions[6] = values.value(QStringLiteral("_Top")).toLongLong(&topOk);
    versions[7] = values.value(QStringLiteral("_Left")).toLongLong(&leftOk);
    if (name != proxyName(versions[4]) || port != proxyPort(versions[5]) || !topOk || !leftOk) {
        return QStringLiteral("setting not whole: name of %1 characters, port %2").arg(name.size()).arg(port);
    }
    // Each value is a complete write: the ones written later are of the same version or of the one
    // before.
    for (size_t i = 1; i < versions.size(); ++i) {
        if (versions[i] > versions[i - 1] || versions[i] < versions[0] - 1) {
            QStringList all;
            for (qint64 version : versions) {
                all << QString::number(version);
            }
            return QStringLiteral("versions out of order: %1").arg(all.join(QLatin1Char(' ')));
        }
    }
    return {};
}

// Every file in folder but the one that belongs there.
QStringList strangers(const QString& folder, const QString& own)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(own);
    return names;
}

// The new content of a replacement of file that a kill cut short: the program's own name for it.
QRegularExpression ownLeftover(const QString& file)
{
    return QRegularExpression(QStringLiteral("^\\.") + QRegularExpression::escape(file) +
                              QStringLiteral("\\.pegelwart-neu\\.[A-Za-z0-9]{6}$"));
}

// What the settings store (Qt) leaves beside its file when a kill cuts it short: its new content,
// and the lock it takes to clear a stale lock, which it removes only when it next clears one.
QRegularExpression storeLeftover(const QString& file)
{
    return QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(file) +
                              QStringLiteral("(\\.[A-Za-z0-9]{6}|\\.lock\\.rmlock)$"));
}

// What is left beside the two files: what a kill may leave there, less the store's own leftovers.
QStringList leftBehind(const QString& ini, const QString& settings)
{
    const QString settingsName = QFileInfo(settings).fileName();
    QStringList left = strangers(QFileInfo(settings).absolutePath(), settingsName);
    left.removeIf([&](const QString& name) { return storeLeftover(settingsName).match(name).hasMatch(); });
    return strangers(QFileInfo(ini).absolutePath(), QFileInfo(ini).fileName()) + left;
}

} // namespace

// The write loop (the program's own INI and settings code) is killed with SIGKILL at random moments
// of its writing: every file holds a complete version afterwards, never an empty, cut or mixed one,
// and no temporary file of the program's own outlives the next write. What the settings store (Qt)
// leaves beside its file is the store's: the program removes nothing there that it did not write.
class TstCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedWhileWritingLeavesOldOrNewVersion();

private:
    bool runLoop(QProcess& loop, const QStringList& arguments);
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
    QString m_settings;
};

void TstCrashSafety::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("crashXXXXXX")));
    QVERIFY(m_dir->isValid());
    m_ini = m_dir->filePath(QStringLiteral("Pegelwart.INI"));
    m_settings = AppSettings::appSettingsFile();
    QVERIFY2(m_settings.startsWith(QDir::homePath()), qPrintable(m_settings));
    QFile::remove(m_settings);
}

bool TstCrashSafety::runLoop(QProcess& loop, const QStringList& arguments)
{
    loop.start(QStringLiteral(PW_WRITE_LOOP), QStringList{m_ini} + arguments);
    return loop.waitForStarted(10000);
}

void TstCrashSafety::killedWhileWritingLeavesOldOrNewVersion()
{
    QElapsedTimer firstVersion;
    firstVersion.start();
    {
        QProcess first;
        QVERIFY(runLoop(first, {QStringLiteral("1")}));
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
    }
    // The kills land anywhere in the writing of a version (eight files synced to disk, some 100 ms
    // on a plain disk, more on a busy machine), and the loop still gets through whole versions.
    const auto maxDelayMs = quint32(std::max<qint64>(30, 2 * firstVersion.elapsed()));
    Versions versions{};
    QString problem = readVersions(m_ini, m_settings, versions);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(versions[0], 1);

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    constexpr int Rounds = 150;
    qint64 previous = versions[7];
    int killsLeavingTemporaries = 0;
    QSet<QString> temporaries;
    for (int round = 0; round < Rounds; ++round) {
        const QByteArray where =
            QByteArray("round ") + QByteArray::number(round) + " of seed " + QByteArray::number(seed);
        QProcess loop;
        QVERIFY2(runLoop(loop, {}), where.constData());
        // Every tenth kill lands while the loop still starts; the others while it writes.
        if (round % 10 != 0) {
            QVERIFY2(loop.waitForReadyRead(10000), where.constData());
        }
        QTest::qSleep(int(random.bounded(maxDelayMs + 1)));
        QCOMPARE(loop.state(), QProcess::Running); // the loop has not given up on a write
        ::kill(pid_t(loop.processId()), SIGKILL);
        QVERIFY2(loop.waitForFinished(10000), where.constData());

        problem = readVersions(m_ini, m_settings, versions);
        QVERIFY2(problem.isEmpty(), qPrintable(problem + QLatin1String(" in ") + QLatin1String(where)));
        QVERIFY2(versions[7] >= previous, where.constData());
        previous = versions[7];

        // A kill may leave the new content of the write it ended beside the file, and the settings
        // store's lock; the next write clears them, so they never pile up.
        const QStringList left = leftBehind(m_ini, m_settings);
        if (!left.isEmpty()) {
            ++killsLeavingTemporaries;
            temporaries.unite(QSet<QString>(left.begin(), left.end()));
        }
        const QStringList copies = left.filter(ownLeftover(QStringLiteral("Pegelwart.INI")));
        QVERIFY2(copies.size() <= 1, qPrintable(copies.join(u' ') + QLatin1Char(' ') + QLatin1String(where)));
    }

    QProcess last;
    QVERIFY(runLoop(last, {QStringLiteral("1")}));
    QVERIFY(last.waitForFinished(60000)); // an empty lock of the store counts as stale after 30 s
    QCOMPARE(last.exitCode(), 0);
    problem = readVersions(m_ini, m_settings, versions);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(versions[7], versions[0]);
    const QStringList left = leftBehind(m_ini, m_settings);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
    qInfo("%d kills within %u ms of the start, %lld versions written; %d kills left a temporary file behind (%s), the "
          "next write removed it",
          Rounds, maxDelayMs, versions[0], killsLeavingTemporaries,
          qPrintable(QStringList(temporaries.values()).join(u' ')));
}

QTEST_GUILESS_MAIN(TstCrashSafety)
#include "tst_crashsafety.moc"
