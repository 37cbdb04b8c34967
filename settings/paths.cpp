#include "settings/paths.h"

#include "settings/appsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Paths {

namespace {

const QString IniFileName = QStringLiteral("Pegelwart.INI");

bool folderIsWritable(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

// Copies the file beside the program to the per-user file, replacing nothing: the copy appears
// whole or not at all, readable by its owner only as it holds the coded account data.
bool takeOver(const QString& besideProgram, const QString& perUser)
{
    QFile source(besideProgram);
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray content = source.readAll();
    if (source.error() != QFileDevice::NoError || !QDir().mkpath(QFileInfo(perUser).absolutePath())) {
        return false;
    }
    QSaveFile copy(perUser);
    if (!copy.open(QIODevice::WriteOnly) || !copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        copy.write(content) != content.size()) {
        copy.cancelWriting();
        return false;
    }
    return copy.commit();
}

} // namespace

QString withTrailingSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString getAppFolder()
{
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

QString getExePath()
{
    return QCoreApplication::applicationFilePath();
}

QString getUserConfigFolder()
{
    return withTrailingSlash(QFileInfo(AppSettings::appSettingsFile()).absolutePath());
}

QString getIniPath()
{
    return getIniPath(getAppFolder(), getUserConfigFolder());
}

QString getIniPath(const QString& appFolder, const QString& userConfigFolder)
{
    return getIniPath(appFolder, userConfigFolder, folderIsWritable);
}

QString getIniPath(const QString& appFolder, const QString& userConfigFolder,
                   const std::function<bool(const QString& folder)>& isWritableFolder)
{
    const QString besideProgram = appFolder + IniFileName;
    if (isWritableFolder(appFolder)) {
        return besideProgram;
    }
    // A file is replaced by writing a new one beside it and renaming that, which a read-only folder
    // does not allow: the file lives in the per-user folder then. A file found beside the program
    // (an older installation's account data) is taken over the first time; it stays as it is.
    const QString perUser = userConfigFolder + IniFileName;
    if (!QFileInfo::exists(perUser) && QFileInfo::exists(besideProgram) && !takeOver(besideProgram, perUser)) {
        // Its data is still read from where it is; a write there fails and is reported.
        return besideProgram;
    }
    return perUser;
}

} // namespace Paths
