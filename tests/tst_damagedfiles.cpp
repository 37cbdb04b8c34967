// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "programcopy.h"
#include "programwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// The real program started on an account file and a settings file that were damaged by hand, by a
// disk or by another program: it comes up with its window and ends cleanly on SIGTERM, whatever
// the files hold. A settings file that cannot be written is reported on standard error as the
// program ends, since nobody is left to answer a box then.
class TstDamagedFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programStartsOnDamagedFiles_data();
    void programStartsOnDamagedFiles();

private:
    QTemporaryDir m_folder;
    QString m_program;
};

namespace {

enum class Damage { None, Binary, Cut, NotHex, Empty, OverlongLine, Folder };

QByteArray binaryJunk()
{
    QByteArray junk(8192, '\0');
    QRandomGenerator random(4711);
    for (char& c : junk) {
        c = char(random.bounded(256u));
    }
    return junk;
}

// What the account file holds for each damage; a folder takes its place for Damage::Folder.
QByteArray accountContent(Damage damage)
{
    switch (damage) {
    case Damage::None:
        return "[common]\r\n0=30D71CAE8B4E1D0D2E3C3D0E5F6A7B8C1234\r\n1=03AB1234\r\n";
    case Damage::Binary:
        return binaryJunk();
    case Damage::Cut:
        return "[common]\r\n0=30D71CAE8B4E1D0D2E3C3D0E5F6A7B8C1234\r\n1=03A";
    case Damage::NotHex:
        return "[common]\r\n0=ZZZZ-keine-Hexziffern\r\n1=\xC4\xD6\xDC\r\n2=12\r\n3=G0G0G0G0G0G0\r\n";
    case Damage::Empty:
    case Damage::Folder:
        return {};
    case Damage::OverlongLine:
        return "[common]\r\n0=" + QByteArray(200000, 'F') + "\r\n3=" + QByteArray(50001, '7');
    }
    return {};
}

QByteArray settingsContent(Damage damage)
{
    switch (damage) {
    case Damage::None:
        return "[Pegelwart]\nLAN=1\nUseProxy=1\nProxyName=proxy\nProxyPort=8080\n";
    case Damage::Binary:
        return binaryJunk();
    case Damage::Cut:
        return "[Pegelwart]\nLAN=1\nUseProxy=1\nProxyName=pro";
    case Damage::NotHex:
        return "[Pegelwart]\n3D=zwei\nLAN=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x1)\nProxyPort=99999999999999999999\n"
               "_Top=nan\n_Left=-1e308\n_Width=1e39\n_Height=@Invalid()\n";
    case Damage::Empty:
    case Damage::Folder:
        return {};
    case Damage::OverlongLine:
        return "[Pegelwart]\nProxyName=" + QByteArray(300000, 'x') + "\n[" + QByteArray(1000, '[');
    }
    return {};
}

bool place(const QString& path, Damage damage, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (damage == Damage::Folder) {
        return QDir().mkpath(path + QStringLiteral("/darin"));
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Removes what stands at path, a file or a folder.
bool removeEntry(const QString& path)
{
    const QFileInfo entry(path);
    if (entry.isDir()) {
        return QDir(path).removeRecursively();
    }
    return !entry.exists() || QFile::remove(path);
}

} // namespace

void TstDamagedFiles::initTestCase()
{
    QVERIFY(m_folder.isValid());
    // A copy in a folder of its own, so that the account file beside it is this test's.
    m_program = copyProgramInto(m_folder.path());
    QVERIFY(!m_program.isEmpty());
}

void TstDamagedFiles::programStartsOnDamagedFiles_data()
{
    QTest::addColumn<Damage>("accountDamage");
    QTest::addColumn<Damage>("settingsDamage");
    QTest::newRow("whole files") << Damage::None << Damage::None;
    QTest::newRow("binary junk") << Damage::Binary << Damage::Binary;
    QTest::newRow("cut short") << Damage::Cut << Damage::Cut;
    QTest::newRow("values that are no hex or number") << Damage::NotHex << Damage::NotHex;
    QTest::newRow("empty files") << Damage::Empty << Damage::Empty;
    QTest::newRow("overlong lines") << Damage::OverlongLine << Damage::OverlongLine;
    QTest::newRow("folders in place of the files") << Damage::Folder << Damage::Folder;
    QTest::newRow("folder for the account file only") << Damage::Folder << Damage::None;
    QTest::newRow("folder for the settings only") << Damage::None << Damage::Folder;
}

void TstDamagedFiles::programStartsOnDamagedFiles()
{
    QFETCH(Damage, accountDamage);
    QFETCH(Damage, settingsDamage);
    const QString account = m_folder.filePath(QStringLiteral("Pegelwart.INI"));
    const QString settings =
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Korvex Software/Pegelwart.conf");
    QVERIFY(removeEntry(account));
    QVERIFY(removeEntry(settings));
    QVERIFY(place(account, accountDamage, accountContent(accountDamage)));
    QVERIFY(place(settings, settingsDamage, settingsContent(settingsDamage)));

    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(m_program, {});
    QVERIFY(program.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(programWindowShown(program) || program.state() != QProcess::Running, 20000);
    QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
    QVERIFY(!program.waitForFinished(500)); // it stays up a moment after its window came
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    const QByteArray output = program.readAll();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, output.constData());
    QVERIFY2(program.exitCode() == 0, output.constData());
    if (settingsDamage == Damage::Folder) {
        const QString report = QStringLiteral("Pegelwart: Die Einstellungen konnten nicht gespeichert werden. Die "
                                              "Datei \u201E%1\u201C lässt sich nicht schreiben.")
                                   .arg(settings);
        QVERIFY2(QString::fromLocal8Bit(output).contains(report), output.constData());
    }
}

QTEST_MAIN(TstDamagedFiles)
#include "tst_damagedfiles.moc"
