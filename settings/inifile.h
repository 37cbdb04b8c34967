// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

/// Access to the INI file that keeps the account fields. Remembers the last non-empty path it was
/// given (currentIniFile), as every read and write goes to that file.
///
/// The file is text in Windows-1252 with CRLF line ends (LF alone is read too). Sections and keys
/// match without regard to letter case, blanks around keys and values do not count, and a value
/// in double quotes loses them.
class IniStore
{
public:
    /// Longest value that a read returns; longer values are cut.
    static constexpr int MaxValueLength = 32766;

    /// The value of key in section, or def when the file, the section or the key is missing or
    /// the file cannot be read.
    QString readIniValue(const QString& section, const QString& key, const QString& def, const QString& iniPath);
    /// Writes value under key in section, creating what is missing (the file's folder too) and
    /// keeping every other line of the file. The file is replaced as a whole (ReplacedFile) and
    /// readable by its owner only; a file that is a symbolic link is not written. A value with
    /// blanks at its ends or double quotes around it is written in double quotes, so that it reads
    /// back as given. Returns false, leaving the old file as it was, when it could not be written
    /// whole (a full disk, a folder that cannot be written, a symbolic link) or when the text cannot
    /// be stored in it (a value that isStorableValue refuses, a key with "=", blanks at its ends or
    /// a leading ";", a line that would read as a section, a section with "]"). Every value written
    /// reads back exactly.
    bool writeIniValue(const QString& section, const QString& key, const QString& value, const QString& iniPath);
    /// Whether value can be written so that a read gives it back exactly: at most MaxValueLength
    /// characters, no line break or NUL, and only characters with a Windows-1252 byte.
    static bool isStorableValue(const QString& value);
    /// The file that reads and writes go to; empty until a path was given.
    QString currentIniFile() const { return m_currentIniFile; }

private:
    void remember(const QString& iniPath);
    QString m_currentIniFile;
};
