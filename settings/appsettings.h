// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariant>

namespace AppSettings {

/// Stores the text form of value under key in the per-user settings store; a value the store
/// already holds leaves its file untouched. Returns false when the store could not be written (the
/// caller tells the user).
bool saveAppSetting(const QString& key, const QVariant& value);
/// The stored text of key, or the text form of def when the key is absent.
QString getAppSetting(const QString& key, const QVariant& def);
/// The file that holds the per-user settings, for messages.
QString appSettingsFile();

} // namespace AppSettings
