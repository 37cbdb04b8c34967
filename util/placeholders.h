#pragma once

#include <QString>
#include <QStringList>

namespace ZKSAMMLUNG2DIVFU {

/// Replaces %1 .. %10 in tmpl by values[0] .. values[9] (a missing value counts as empty), then
/// expands the backslash escapes of the result.
QString FillPlaceholders(const QString& tmpl, const QStringList& values = {});
/// The placeholder step of FillPlaceholders alone.
QString SubstitutePlaceholders(const QString& tmpl, const QStringList& values);
/// The escape step alone: \t tab, \n carriage return, \l line feed, \h double quote, \x x.
QString ExpandEscapes(const QString& text);

} // namespace ZKSAMMLUNG2DIVFU
