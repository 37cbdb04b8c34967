// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes the account file and the settings as the program does, version after version, until it
// is killed: the crash test ends it at random moments and then looks at what the files hold.
//   writeloop INIPATH [ROUNDS]
// Starts at the version that the account file's first field holds (1 when it holds none), so a
// version cut short by a kill is written again whole; writes the four account fields (coded, as
// the settings panel does) and then four settings per version; prints "schreibt" before its first
// write; ends after ROUNDS versions, and without ROUNDS only when killed.

#include "check/accountfile.h"
#include "settings/settingsregistry.h"
#include "settings/storedtext.h"
#include "writeversions.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

bool writeField(IniStore& ini, AccountField field, const QString& text, const QString& iniPath,
                StoredTextRandom& random)
{
    const std::optional<QString> coded = StoredText::encodeStoredText(text, random);
    return coded && AccountFile::write(ini, field, *coded, iniPath);
}

bool writeVersion(qint64 n, IniStore& ini, const QString& iniPath, StoredTextRandom& random)
{
    using namespace WriteVersions;
    return writeField(ini, AccountField::Domain, domain(n), iniPath, random) &&
           writeField(ini, AccountField::Limit, limit(n), iniPath, random) &&
           writeField(ini, AccountField::Login, login(n), iniPath, random) &&
           writeField(ini, AccountField::Password, password(n), iniPath, random) &&
           SettingsRegistry::store(Setting::ProxyName, proxyName(n)) &&
           SettingsRegistry::store(Setting::ProxyPort, proxyPort(n)) &&
           SettingsRegistry::store(Setting::WindowTop, n) && SettingsRegistry::store(Setting::WindowLeft, n);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString iniPath = app.arguments().value(1);
    const qint64 rounds = app.arguments().value(2, QStringLiteral("-1")).toLongLong();
    if (iniPath.isEmpty()) {
        std::fputs("writeloop INIPATH [ROUNDS]\n", stderr);
        return 2;
    }
    IniStore ini;
    SystemStoredTextRandom random;
    const qint64 last =
        WriteVersions::versionOf(AccountFile::read(ini, AccountField::Domain, iniPath), QStringLiteral("d"));
    std::fputs("schreibt\n", stdout);
    std::fflush(stdout);
    const qint64 first = std::max<qint64>(last, 1);
    for (qint64 n = first; rounds < 0 || n < first + rounds; ++n) {
        if (!writeVersion(n, ini, iniPath, random)) {
            std::fprintf(stderr, "writeloop: version %lld not written\n", static_cast<long long>(n));
            return 1;
        }
    }
    return 0;
}
