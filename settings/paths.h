#pragma once

#include <QString>
#include <functional>

namespace Paths {

/// path with the folder separator ("/" here) appended unless it already ends in one; an empty
/// path gives "/".
QString withTrailingSlash(const QString& path);
/// The folder of the running program, with a trailing separator.
QString getAppFolder();
/// The real path of the running program file (links resolved).
QString getExePath();
/// The per-user config folder that holds the settings store's file, with a trailing separator.
QString getUserConfigFolder();
/// Where Pegelwart.INI lives: beside the program when the program's folder can be written, else in
/// the per-user config folder. A file beside the program is then copied to the per-user folder
/// once, when no per-user file exists yet; should that copy fail, the file beside the program is
/// the answer.
QString getIniPath();
/// getIniPath for the given folders (both with a trailing separator).
QString getIniPath(const QString& appFolder, const QString& userConfigFolder);
/// getIniPath with the test for a writable folder given by the caller.
QString getIniPath(const QString& appFolder, const QString& userConfigFolder,
                   const std::function<bool(const QString& folder)>& isWritableFolder);

} // namespace Paths
