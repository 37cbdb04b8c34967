// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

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
/// Whether the program in appFolder is a copy of the user's own, which may keep its account file
/// beside itself: the folder belongs to the user, the user may write it and nobody else may, and
/// it is not part of an installed tree (no share/pegelwart beside the folder).
bool isOwnCopy(const QString& appFolder);
/// Where Pegelwart.INI lives: beside the program for a copy of the user's own (isOwnCopy), else in
/// the per-user config folder. A regular file found beside the program is then copied to the
/// per-user folder once, when no per-user file exists yet; should that copy fail although the file
/// could be read, the file beside the program is the answer, so that its data is not hidden.
QString getIniPath();
/// getIniPath for the given folders (both with a trailing separator).
QString getIniPath(const QString& appFolder, const QString& userConfigFolder);
/// getIniPath with the test for a copy of the user's own given by the caller.
QString getIniPath(const QString& appFolder, const QString& userConfigFolder,
                   const std::function<bool(const QString& appFolder)>& isOwnCopy);

} // namespace Paths
