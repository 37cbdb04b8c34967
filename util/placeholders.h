// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

namespace Placeholders {

/// Replaces %1 .. %10 in tmpl by values[0] .. values[9] (a missing value counts as empty), then
/// expands the backslash escapes of the result.
QString fillPlaceholders(const QString& tmpl, const QStringList& values = {});
/// The placeholder step of FillPlaceholders alone. The placeholders are replaced in ascending
/// passes, %1 first; each pass sees the values inserted by the earlier ones. So a value may carry a
/// higher placeholder that a later pass fills, and "%10" is taken by the pass for %1 (value 1
/// followed by "0"): the tenth value never reaches the text.
QString substitutePlaceholders(const QString& tmpl, const QStringList& values);
/// The escape step alone: \t tab, \n carriage return, \l line feed, \h double quote, \x x
/// (letters in either case); a backslash at the very end is dropped.
QString expandEscapes(const QString& text);

} // namespace Placeholders
