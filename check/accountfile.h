// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "check/mainview.h"
#include "settings/inifile.h"

#include <QString>

/// The account fields as the INI file keeps them: one coded value per field in section "common",
/// under the field's number.
namespace AccountFile {

/// The field's text, decoded; empty when the file or the value is missing.
QString read(IniStore& ini, AccountField field, const QString& iniPath);
/// Stores an already coded value; false when the file could not be written.
bool write(IniStore& ini, AccountField field, const QString& coded, const QString& iniPath);

} // namespace AccountFile
