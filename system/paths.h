#pragma once

#include <QString>

namespace ZKSAMMLUNG2DIVFU {

/// path with the folder separator ("/" here) appended unless it already ends in one.
QString AddTrailingBackslash(const QString& path);
/// The folder of the running program, with a trailing separator.
QString GetAppFolder();
/// The real path of the running program file.
QString GetExePath();
/// Where Pegelwart.INI lives: beside the program, or in the per-user config folder when the
/// program's folder cannot be written and holds no such file yet.
QString GetIniPath();
/// GetIniPath for the given folders (both with a trailing separator).
QString GetIniPath(const QString& appFolder, const QString& userConfigFolder);

} // namespace ZKSAMMLUNG2DIVFU
