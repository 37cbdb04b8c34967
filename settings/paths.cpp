// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/paths.h"

#include "settings/appsettings.h"
#include "settings/replacedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Paths {

namespace {

const QString IniFileName = QStringLiteral("Pegelwart.INI");
// Where an installed tree keeps the program's data, seen from the program's folder.
const QString InstalledDataFolder = QStringLiteral("../share/pegelwart");

enum class TakeOver { Copied, Unreadable, Failed };

// Copies the file beside the program to the per-user file: the copy appears whole or not at all,
// readable by its owner only as it holds the coded account data.
TakeOver takeOver(const QString& besideProgram, const QString& perUser)
{
    QFile source(besideProgram);
    if (!source.open(QIODevice::ReadOnly)) {
        return TakeOver::Unreadable;
    }
    const QByteArray content = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        return TakeOver::Unreadable;
    }
    if (!QDir().mkpath(QFileInfo(perUser).absolutePath()) ||
        ReplacedFile::replace(perUser, content, QFileDevice::ReadOwner | QFileDevice::WriteOwner) !=
            ReplacedFile::Outcome::Replaced) {
        return TakeOver::Failed;
    }
    return TakeOver::Copied;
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

bool isOwnCopy(const QString& appFolder)
{
    const QByteArray folder = QFile::encodeName(appFolder);
    struct stat status = {};
    if (::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return false;
    }
    // Another user who may write the folder could put a file or a link there under the account
    // file's name; an installed tree is shared by every user of the machine, whoever installed it.
    const bool own = status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    return own && ::faccessat(AT_FDCWD, folder.constData(), W_OK, AT_EACCESS) == 0 &&
           !QFileInfo(QDir(appFolder).filePath(InstalledDataFolder)).isDir();
}

QString getIniPath()
{
    return getIniPath(getAppFolder(), getUserConfigFolder());
}

QString getIniPath(const QString& appFolder, const QString& userConfigFolder)
{
    return getIniPath(appFolder, userConfigFolder, isOwnCopy);
}

QString getIniPath(const QString& appFolder, const QString& userConfigFolder,
                   const std::function<bool(const QString& appFolder)>& isOwnCopy)
{
    const QString besideProgram = appFolder + IniFileName;
    if (isOwnCopy(appFolder)) {
        return besideProgram;
    }
    // A file found beside the program (an older installation's account data) is taken over the
    // first time; it stays as it is. A link there is nobody's account data to take over.
    const QString perUser = userConfigFolder + IniFileName;
    const QFileInfo found(besideProgram);
    if (QFileInfo::exists(perUser) || !found.isFile() || found.isSymLink()) {
        return perUser;
    }
    switch (takeOver(besideProgram, perUser)) {
    case TakeOver::Copied:
    case TakeOver::Unreadable: // another user's file, say: the user starts with a file of their own
        return perUser;
    case TakeOver::Failed:
        // Its data is still read from where it is; a write there that fails is reported.
        return besideProgram;
    }
    return perUser;
}

} // namespace Paths
