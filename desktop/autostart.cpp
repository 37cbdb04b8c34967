// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Characters that make a word of an Exec line need quotes.
const QString Reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");

QString quotedWord(const QString& word)
{
    QString text = word;
    text.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // An empty word is quoted so that it still stands as an argument, as a pair of quotes.
    const bool needsQuotes =
        word.isEmpty() || std::any_of(word.cbegin(), word.cend(), [](QChar c) { return Reserved.contains(c); });
    if (!needsQuotes) {
        return text;
    }
    QString quoted;
    for (QChar c : std::as_const(text)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The escapes of a string value, applied after the quoting of the Exec line.
QString escapedValue(const QString& text)
{
    QString escaped;
    for (QChar c : text) {
        // This runs over the joined Exec line, so each backslash that quotedWord added is doubled
        // once more. Example: the word a"b becomes "a\"b" and then "a\\\"b" in the file.
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
            break;
        }
    }
    return escaped;
}

} // namespace

namespace DesktopEntry {

QString execValue(const QString& program, const QStringList& arguments)
{
    // The program is quoted like any argument, so a path with a blank stays one word.
    QStringList words{quotedWord(program)};
    for (const QString& argument : arguments) {
        words << quotedWord(argument);
    }
    return escapedValue(words.join(QLatin1Char(' ')));
}

QByteArray applicationEntry(const QString& name, const QString& program, const QStringList& arguments)
{
    // Only the name and the Exec value are escaped; the other keys are fixed text, and the whole
    // entry is encoded as UTF-8.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n")
                             .arg(escapedValue(name), execValue(program, arguments));
    return text.toUtf8();
}

} // namespace DesktopEntry

XdgAutostart::XdgAutostart(QString folder, QString legacyFolder)
    : m_folder(std::move(folder))
    , m_legacyFolder(std::move(legacyFolder))
{}

QString XdgAutostart::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

QString XdgAutostart::entryPath(const QString& name) const
{
    return m_folder + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

bool XdgAutostart::registerAutostart(const QString& name, const QString& program, const QStringList& arguments)
{
    // mkpath also succeeds when the folder already exists, so only a folder that cannot be made
    // stops here.
    if (!QDir().mkpath(m_folder)) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit. A failure
    // anywhere before that leaves an existing entry as it was.
    QSaveFile file(entryPath(name));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray entry = DesktopEntry::applicationEntry(name, program, arguments);
    // Flushed before the commit: a buffered write that fails only when the file is closed (a full
    // disk) would otherwise still be renamed over the entry.
    if (file.write(entry) != entry.size() || !file.flush()) {
        // Discards the temporary file; the old entry, if any, is kept.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool XdgAutostart::unregisterAutostart(const QString& name)
{
    const QString path = entryPath(name);
    // A failed remove still counts as success when the file is absent, so removing an entry that
    // never existed returns true. False means the file is still there.
    return QFile::remove(path) || !QFileInfo::exists(path);
}

bool XdgAutostart::isAutostartRegistered(const QString& name) const
{
    // Only the file's existence is checked; its contents are never read.
    return QFile::exists(entryPath(name));
}
