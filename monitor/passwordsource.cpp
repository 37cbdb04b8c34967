// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "monitor/passwordsource.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Named once, for both reading the variable and removing it.
constexpr char PasswordVariable[] = "PEGELWART_PASSWORD";

} // namespace

PasswordFileRead readPasswordFile(const QString& path)
{
    PasswordFileRead read;
    const QFileInfo info(path);
    // QFileInfo follows links. A link to a regular file is read, while an existing device, pipe or
    // folder is refused before any open that could block.
    if (info.exists() && !info.isFile()) {
        // A device or a pipe may never end, or never answer.
        read.error = QStringLiteral("Passwortdatei „%1“ ist keine gewöhnliche Datei").arg(path);
        return read;
    }
    QFile file(path);
    // A path that does not exist is reported as "not readable".
    if (!info.exists() || !file.open(QIODevice::ReadOnly)) {
        read.error = QStringLiteral("Passwortdatei „%1“ nicht lesbar").arg(path);
        return read;
    }
    // One byte more than the limit is read, to tell a line that is too long from one that fits. A
    // line of exactly 4096 bytes with no line end is accepted.
    const QByteArray start = file.read(MaxPasswordFileLine + 1);
    const qsizetype lineEnd = start.indexOf('\n');
    if (lineEnd < 0 && start.size() > MaxPasswordFileLine) {
        read.error = QStringLiteral("Passwortdatei „%1“: die erste Zeile ist länger als %2 Bytes")
                         .arg(path)
                         .arg(MaxPasswordFileLine);
        return read;
    }
    QByteArray line = lineEnd < 0 ? start : start.left(lineEnd);
    // This takes off the carriage return of a CRLF line end.
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    // An empty first line gives a present but empty password. checkAccount() refuses it later.
    read.password = QString::fromUtf8(line);
    // As ssh does for a key file: the check still runs, but the owner should know.
    if (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        read.warning = QStringLiteral("Warnung: Die Passwortdatei „%1“ ist nicht nur für ihren Eigentümer lesbar; "
                                      "bitte mit „chmod 600“ schützen.")
                           .arg(path);
    }
    return read;
}

std::optional<QString> takeEnvironmentPassword()
{
    const QString password = qEnvironmentVariable(PasswordVariable);
    // The variable is removed before the check for emptiness, so an empty variable is also gone
    // afterwards.
    qunsetenv(PasswordVariable);
    if (password.isEmpty()) {
        return std::nullopt;
    }
    return password;
}
