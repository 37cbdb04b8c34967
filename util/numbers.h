#pragma once

#include <QLocale>
#include <QString>

namespace ZKSAMMLUNG2DIVFU {

/// Reads the number at the start of text with "." as decimal point: blanks, tabs and line feeds
/// are skipped wherever they stand; sign, digits, fraction and exponent; 0 when there is none.
double BaseVal(QStringView text);
/// Reads a number written with a decimal point or a decimal comma, as a single-precision value.
float ValZK(const QString& text);
/// The usual text form of a single-precision number in locale: at most seven significant
/// digits, no digit grouping, no trailing zeros.
QString FormatSingle(float value, const QLocale& locale = QLocale());

} // namespace ZKSAMMLUNG2DIVFU
