// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/inifile.h"

#include "settings/replacedfile.h"
#include "util/cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <optional>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<QString> sectionName(const QString& line)
{
    const QString trimmed = trimBlanks(line);
    const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
    if (!trimmed.startsWith(QLatin1Char('[')) || close < 0) {
        return std::nullopt;
    }
    return trimmed.mid(1, close - 1);
}

// The key and the raw value of a "key=value" line, or nothing for any other line.
std::optional<std::pair<QString, QString>> keyAndValue(const QString& line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || trimBlanks(line).startsWith(QLatin1Char(';')) || sectionName(line)) {
        return std::nullopt;
    }
    return std::pair{trimBlanks(line.left(equals)), trimBlanks(line.mid(equals + 1))};
}

QString unquoted(const QString& value)
{
    const QLatin1Char quote('"');
    if (value.size() >= 2 && value.startsWith(quote) && value.endsWith(quote)) {
        return value.mid(1, value.size() - 2);
    }
    return value;
}

// The value as it stands after "=": in double quotes where reading would otherwise lose blanks at
// its ends or quotes around it.
QString storedValue(const QString& value)
{
    const QLatin1Char quote('"');
    const bool needsQuotes =
        value != trimBlanks(value) || (value.size() >= 2 && value.startsWith(quote) && value.endsWith(quote));
    return needsQuotes ? quote + value + quote : value;
}

struct Range
{
    qsizetype begin; // the section's header line
    qsizetype end;   // the next header line, or the end of the file
};

bool isHeaderOf(const QString& line, const QString& section)
{
    const std::optional<QString> name = sectionName(line);
    return name && sameName(*name, section);
}

std::optional<Range> findSection(const QStringList& lines, const QString& section)
{
    qsizetype begin = 0;
    while (begin < lines.size() && !isHeaderOf(lines.at(begin), section)) {
        ++begin;
    }
    if (begin == lines.size()) {
        return std::nullopt;
    }
    qsizetype end = begin + 1;
    while (end < lines.size() && !sectionName(lines.at(end))) {
        ++end;
    }
    return Range{begin, end};
}

// The line of key in section, or -1.
qsizetype findKey(const QStringList& lines, const QString& section, const QString& key)
{
    const std::optional<Range> range = findSection(lines, section);
    if (!range) {
        return -1;
    }
    for (qsizetype i = range->begin + 1; i < range->end; ++i) {
        const auto entry = keyAndValue(lines.at(i));
        if (entry && sameName(entry->first, key)) {
            return i;
        }
    }
    return -1;
}

// The lines of the file; none for a missing file, nothing when it exists but cannot be read.
std::optional<QStringList> readLines(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        return QStringList();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    QStringList lines = Cp1252::decode(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

void setValue(QStringList& lines, const QString& section, const QString& key, const QString& value)
{
    const qsizetype at = findKey(lines, section, key);
    if (at >= 0) {
        lines[at] = keyAndValue(lines.at(at))->first + QLatin1Char('=') + storedValue(value);
        return;
    }
    const std::optional<Range> range = findSection(lines, section);
    if (!range) {
        if (!lines.isEmpty() && !trimBlanks(lines.last()).isEmpty()) {
            lines.append(QString());
        }
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(key + QLatin1Char('=') + storedValue(value));
        return;
    }
    // After the section's last entry, before the blank lines that part it from the next section.
    qsizetype insertAt = range->end;
    while (insertAt > range->begin + 1 && trimBlanks(lines.at(insertAt - 1)).isEmpty()) {
        --insertAt;
    }
    lines.insert(insertAt, key + QLatin1Char('=') + storedValue(value));
}

bool fitsOnLine(const QString& text)
{
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) && !text.contains(QChar(0));
}

// Text that would end the line early or be read back as another key or section is refused rather
// than written into the file: the line must read back as this key and value (a key with blanks at
// its ends, one that starts a comment, or a line that reads as a section header would not).
bool isStorable(const QString& section, const QString& key, const QString& value)
{
    if (!fitsOnLine(section) || !fitsOnLine(key) || !IniStore::isStorableValue(value) ||
        key.contains(QLatin1Char('=')) || section.contains(QLatin1Char(']'))) {
        return false;
    }
    const auto entry = keyAndValue(key + QLatin1Char('=') + storedValue(value));
    return entry && entry->first == key && unquoted(entry->second) == value;
}

bool saveLines(const QString& path, const QStringList& lines)
{
    const std::optional<QByteArray> bytes = Cp1252::encode(lines.join(LineEnd) + LineEnd);
    if (!bytes || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    // The file holds the coded account data: owner only, also when it existed with wider rights.
    return ReplacedFile::replace(path, *bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ==
           ReplacedFile::Outcome::Replaced;
}

} // namespace

QString IniStore::readIniValue(const QString& section, const QString& key, const QString& def, const QString& iniPath)
{
    remember(iniPath);
    const std::optional<QStringList> lines = readLines(m_currentIniFile);
    const qsizetype at = lines ? findKey(*lines, section, key) : -1;
    if (at < 0) {
        return def;
    }
    return unquoted(keyAndValue(lines->at(at))->second).left(MaxValueLength);
}

bool IniStore::writeIniValue(const QString& section, const QString& key, const QString& value, const QString& iniPath)
{
    remember(iniPath);
    if (m_currentIniFile.isEmpty() || !isStorable(section, key, value)) {
        return false;
    }
    std::optional<QStringList> lines = readLines(m_currentIniFile);
    if (!lines) {
        return false;
    }
    setValue(*lines, section, key, value);
    return saveLines(m_currentIniFile, *lines);
}

bool IniStore::isStorableValue(const QString& value)
{
    // A longer value would come back cut, which for a coded value means other text.
    return value.size() <= MaxValueLength && fitsOnLine(value) && Cp1252::encode(value).has_value();
}

void IniStore::remember(const QString& iniPath)
{
    if (!iniPath.isEmpty()) {
        m_currentIniFile = iniPath;
    }
}
