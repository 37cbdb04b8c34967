// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

/// How replacing the check's output file ended.
enum class OutputFileWrite {
    Written,
    NotRegularFile, ///< a link, folder, device or pipe is at the path; nothing was written
    Failed,         ///< the file could not be written; the old one is unchanged
};

/// Replaces the file at path with contents as a whole: they go into a new file beside it, which is
/// then renamed over it, so a reader sees the old or the new contents, never a part. Never writes
/// through a symbolic link: a link at path is refused, as is anything else that is not a regular
/// file, and the new file is created only where nothing, not even a link, is. A file that was there
/// keeps its permissions; a new one gets the usual ones (0666 less the umask).
OutputFileWrite replaceOutputFile(const QString& path, const QByteArray& contents);
