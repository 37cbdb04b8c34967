#pragma once

#include <QString>

/// Access to the INI file that keeps the account fields. Remembers the last non-empty path it was
/// given (CurrentIniFile), as every read and write goes to that file.
class IniStore
{
public:
    /// Longest value that a read returns; longer values are cut.
    static constexpr int MaxValueLength = 32766;

    /// The value of key in section, or def when the file, the section or the key is missing.
    QString ReadIniValue(const QString& section, const QString& key, const QString& def, const QString& iniPath);
    /// Writes value under key in section, creating what is missing. The file is replaced
    /// atomically and readable by its owner only. Returns false when it could not be written.
    bool WriteIniValue(const QString& section, const QString& key, const QString& value, const QString& iniPath);
    QString CurrentIniFile() const { return m_currentIniFile; }

private:
    void remember(const QString& iniPath);
    QString m_currentIniFile;
};
