// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/settingsregistry.h"

#include "settings/appsettings.h"
#include "util/numbers.h"

#include <cmath>

namespace SettingsRegistry {

namespace {

struct Entry
{
    const char* key;
    const char* defaultText;
    QVariant (*clamp)(const QString& stored);
};

// A box is clear unless it holds exactly one of the states a box can have; a hand-edited value
// that is no number counts as clear.
QVariant boxState(const QString& stored)
{
    const int state = stored.toInt();
    return state == 1 || state == 2 ? state : 0;
}

QVariant text(const QString& stored)
{
    return stored;
}

// Halves go to the even number, as the stored text may carry a fraction after hand-editing.
QVariant port(const QString& stored)
{
    const double port = std::nearbyint(Numbers::readNumber(stored));
    return port > 0 && port <= 65535 ? int(port) : 0;
}

// A text that is no number counts as absent, so the placement falls back as for a missing key.
QVariant twips(const QString& stored)
{
    bool ok = false;
    const float value = stored.toFloat(&ok);
    return ok ? value : -1.0f;
}

const Entry& entry(Setting setting)
{
    static const Entry entries[] = {
        {"LAN", "0", boxState},   {"UseProxy", "0", boxState},      {"AutoUnload", "0", boxState},
        {"3D", "0", boxState},    {"ProxyName", "MeinProxy", text}, {"ProxyPort", "8080", port},
        {"_Top", "-1", twips},    {"_Left", "-1", twips},           {"_Width", "-1", twips},
        {"_Height", "-1", twips},
    };
    static_assert(std::size(entries) == size_t(Setting::WindowHeight) + 1);
    return entries[int(setting)];
}

} // namespace

QString key(Setting setting)
{
    return QString::fromLatin1(entry(setting).key);
}

QVariant read(Setting setting)
{
    const Entry& e = entry(setting);
    return e.clamp(AppSettings::getAppSetting(key(setting), QString::fromUtf8(e.defaultText)));
}

bool store(Setting setting, const QVariant& value)
{
    return AppSettings::saveAppSetting(key(setting), value);
}

} // namespace SettingsRegistry
