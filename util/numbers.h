// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>

#include <cstddef>

namespace Numbers {

/// Reads the number at the start of text with "." as decimal point: blanks, tabs and line feeds
/// are skipped wherever they stand; sign, digits, fraction and exponent; 0 when there is none.
/// An exponent letter without digits after it is not part of the number. A value beyond the
/// range of a double gives plus or minus infinity, one too close to zero gives 0.
double readNumber(QStringView text);
/// How many characters at the start of text readNumber takes for its number, blanks among
/// them; 0 when it finds no digit there.
qsizetype readNumberLength(QStringView text);
/// Reads a number written with a decimal point or a decimal comma, as a single-precision value.
/// Every "," counts as a decimal point, so "1.234,5" reads as 1.234.5, that is 1.234.
float readFigure(const QString& text);
/// Rounds value to single precision; beyond the largest single-precision number (infinity
/// included) it stays at that largest number, with its sign, so the result is always finite.
float roundToSingle(double value);
/// The usual text form of a single-precision number in locale: at most seven significant
/// digits, no digit grouping, no trailing zeros, the locale's decimal separator. Below 1E-04 and
/// from 1E+07 on the number is written with an exponent, as in 1,234568E+07 or 1E-05.
QString formatSingle(float value, const QLocale& locale = QLocale());
/// The most bytes writeSingle() writes.
constexpr size_t MaxSingleBytes = 32;
/// Writes formatSingle(value, QLocale::c()) in its ASCII bytes at out, which has room for
/// MaxSingleBytes, and returns their end.
char* writeSingle(char* out, float value);

} // namespace Numbers
