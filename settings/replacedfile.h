// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

/// Files that are replaced as a whole: the new content is written into a file of its own beside
/// the file and renamed over it once it is complete on the disk.
namespace ReplacedFile {

/// How a replacement ended.
enum class Outcome {
    Replaced,     ///< the file holds the new content
    Failed,       ///< the new content could not be written whole; the file is as it was
    SymbolicLink, ///< the path is a symbolic link, which is neither written through nor replaced
};

/// Replaces the file at path by content, with the given permissions. The content goes into a new
/// file beside path, unbuffered, is synced to the disk and closed; only when every one of these
/// steps succeeded is it renamed over path. A write that fails on the way (a full disk, a folder
/// that cannot be written) leaves the old file untouched and removes the new one. Also removes what
/// earlier replacements of path that were cut short left beside it.
Outcome replace(const QString& path, const QByteArray& content, QFileDevice::Permissions permissions);

/// Gives the file at path a second name beside it, hidden under the program's own name as the new
/// content of a replacement is: a hard link, or a copy where the file system has no links. The file
/// can be put back from there after a replacement by others (that of the settings store) has gone
/// wrong. Returns the second name, or an empty text when none could be made.
QString keepAside(const QString& path);
/// Puts the file that keepAside kept back in path's place, as a whole, and removes the second name.
bool putBack(const QString& kept, const QString& path);

/// Removes what replacements of path that were cut short (the program killed or the machine off
/// between writing and renaming) left beside it. Those files carry a hidden name of this program's
/// own making ("." + the file's name + ".pegelwart-neu." + six letters or digits); every other file
/// beside path stays, whatever its name.
void removeLeftovers(const QString& path);

} // namespace ReplacedFile
