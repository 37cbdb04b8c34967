/*
 * Works out the program's folders and where the INI file lives. The argument-free GetIniPath takes
 * the program's folder and the folder of the app settings file. The two-folder overload adds a
 * real writability check, so a caller can pass its own test to the three-argument form, which
 * makes the choice.
 */
#include "system/paths.h"

#include "system/appsettings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Paths {

namespace {

const QString IniFileName = QStringLiteral("Pegelwart.INI");

bool folderIsWritable(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

QString withTrailingSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString GetAppFolder()
{
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

QString GetExePath()
{
    return QCoreApplication::applicationFilePath();
}

QString GetUserConfigFolder()
{
    return withTrailingSlash(QFileInfo(AppSettings::AppSettingsFile()).absolutePath());
}

QString GetIniPath()
{
    return GetIniPath(GetAppFolder(), GetUserConfigFolder());
}

QString GetIniPath(const QString& appFolder, const QString& userConfigFolder)
{
    return GetIniPath(appFolder, userConfigFolder, folderIsWritable);
}

// Example: with appFolder "/opt/pw/" holding no Pegelwart.INI and not writable, the result is
// userConfigFolder followed by "Pegelwart.INI".
QString GetIniPath(const QString& appFolder, const QString& userConfigFolder,
                   const std::function<bool(const QString& folder)>& isWritableFolder)
{
    const QString besideProgram = appFolder + IniFileName;
    // An installed program's folder is read-only for its users; a file someone put there is still
    // honoured so that existing account data keeps working.
    if (QFileInfo::exists(besideProgram) || isWritableFolder(appFolder)) {
        return besideProgram;
    }
    return userConfigFolder + IniFileName;
}

} // namespace Paths
