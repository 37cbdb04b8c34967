// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/accountfile.h"

#include "settings/storedtext.h"

namespace AccountFile {

namespace {

// The section name is shared by read and write, so both reach the same entries; the key is the
// field's enumerator value as a decimal number.
const QString Section = QStringLiteral("common");

QString key(AccountField field)
{
    return QString::number(int(field));
}

} // namespace

QString read(IniStore& ini, AccountField field, const QString& iniPath)
{
    // A missing file or value comes back as the empty default before decoding; write takes its
    // value already coded, so the two are not symmetric.
    return StoredText::decodeStoredText(ini.readIniValue(Section, key(field), QString(), iniPath));
}

bool write(IniStore& ini, AccountField field, const QString& coded, const QString& iniPath)
{
    return ini.writeIniValue(Section, key(field), coded, iniPath);
}

} // namespace AccountFile
