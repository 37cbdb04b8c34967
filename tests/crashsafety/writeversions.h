// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The versions that the write loop stores and the crash test expects: every value of version n
// names n and has a length of its own, so a value that is cut, mixed from two versions or empty
// never passes for a complete one.

#include <QString>

namespace WriteVersions {

// The filler that brings a value to its length; with umlauts and the euro sign for the account
// fields, which the file keeps as Windows-1252.
inline QString filled(const QString& head, qsizetype length, const QString& pattern)
{
    QString value = head;
    while (value.size() < length) {
        value += pattern;
    }
    return value.left(length);
}

inline QString domain(qint64 n)
{
    return QStringLiteral("d%1.beispiel.de").arg(n);
}

inline QString limit(qint64 n)
{
    return QString::number(n);
}

inline QString login(qint64 n)
{
    return filled(QStringLiteral("login%1-").arg(n), 1500, QStringLiteral("nutzer-ß"));
}

// As long as the file keeps a password whole: the file then holds well over 32 KiB.
inline QString password(qint64 n)
{
    return filled(QStringLiteral("pw%1-").arg(n), 8190, QStringLiteral("Pä$s€wört_"));
}

inline QString proxyName(qint64 n)
{
    return filled(QStringLiteral("proxy%1-").arg(n), 4000, QStringLiteral("abcdefghij"));
}

inline int proxyPort(qint64 n)
{
    return int(1 + n % 65535);
}

// The number at the start of text after prefix, or -1.
inline qint64 versionOf(const QString& text, const QString& prefix)
{
    if (!text.startsWith(prefix)) {
        return -1;
    }
    qsizetype end = prefix.size();
    while (end < text.size() && text.at(end).isDigit()) {
        ++end;
    }
    bool ok = false;
    const qint64 n = text.mid(prefix.size(), end - prefix.size()).toLongLong(&ok);
    return ok ? n : -1;
}

} // namespace WriteVersions
