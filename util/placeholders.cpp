// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "util/placeholders.h"

namespace Placeholders {

namespace {

constexpr int PlaceholderCount = 10;

QChar escapedChar(QChar c)
{
    switch (c.toUpper().unicode()) {
    case 'T':
        return QChar(9);
    case 'N':
        return QChar(13);
    case 'L':
        return QChar(10);
    case 'H':
        return QChar(34);
    default:
        return c;
    }
}

} // namespace

QString fillPlaceholders(const QString& tmpl, const QStringList& values)
{
    return expandEscapes(substitutePlaceholders(tmpl, values));
}

QString substitutePlaceholders(const QString& tmpl, const QStringList& values)
{
    QString text = tmpl;
    // Ascending order on purpose: stored texts rely on a value being able to carry a later
    // placeholder, and that order is also why "%10" ends up as value 1 followed by "0".
    for (int k = 1; k <= PlaceholderCount; ++k) {
        text.replace(QLatin1Char('%') + QString::number(k), values.value(k - 1), Qt::CaseSensitive);
    }
    return text;
}

QString expandEscapes(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool escaped = false;
    for (QChar c : text) {
        if (escaped) {
            result += escapedChar(c);
            escaped = false;
        } else if (c == QLatin1Char('\\')) {
            escaped = true;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace Placeholders
