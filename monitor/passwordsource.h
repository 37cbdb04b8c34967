// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

/// The longest first line a password file may have, in bytes.
constexpr qint64 MaxPasswordFileLine = 4096;

/// A password read from a password file.
struct PasswordFileRead
{
    /// The file's first line without its line end; absent when the file is refused.
    std::optional<QString> password;
    /// Why the file is refused, in German.
    QString error;
    /// A German warning about a password that was read, e.g. that others may read the file.
    QString warning;
};

/// Reads the first line of the password file at path: a regular file (or a link to one) whose
/// first line has at most MaxPasswordFileLine bytes, UTF-8. Anything else, a device, a pipe or a
/// folder among them, is refused without reading more than that line. A file that its group or
/// other users may read gives a warning.
PasswordFileRead readPasswordFile(const QString& path);

/// Takes the password out of the environment variable PEGELWART_PASSWORD and removes the variable
/// from the process's environment, so that nothing started later inherits it. An empty variable
/// counts as unset.
std::optional<QString> takeEnvironmentPassword();
