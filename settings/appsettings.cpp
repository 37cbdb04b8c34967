// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/appsettings.h"

#include "settings/replacedfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace AppSettings {

namespace {

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvex Software"),
                     QStringLiteral("Pegelwart"));
}

// Whether file gives back every value that store holds, read afresh under a second name that the
// store's cache of what it read knows nothing of.
bool readsBack(const QString& file, const QSettings& store)
{
    const QString second = ReplacedFile::keepAside(file);
    if (second.isEmpty()) {
        return false;
    }
    bool same = false;
    {
        const QSettings written(second, QSettings::IniFormat);
        const QStringList keys = store.allKeys();
        same = written.status() == QSettings::NoError && written.allKeys().size() == keys.size() &&
               std::all_of(keys.cbegin(), keys.cend(),
                           [&](const QString& key) { return written.value(key) == store.value(key); });
    }
    QFile::remove(second);
    return same;
}

// Whether the user's file itself (not a fallback of the system's) holds text under key.
bool holds(const QString& key, const QString& text)
{
    QSettings store = openStore();
    store.setFallbacksEnabled(false);
    return store.status() == QSettings::NoError && store.contains(key) && store.value(key).toString() == text;
}

} // namespace

bool saveAppSetting(const QString& key, const QVariant& value)
{
    // Through a link the store writes the file the link points to, so that is the one to keep.
    const QFileInfo info(appSettingsFile());
    const QString file = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    // What a write cut short left beside the file goes at the next store, written or not, so that
    // such copies never pile up.
    ReplacedFile::removeLeftovers(file);
    // The load stores the states it has just read; a value the file already holds is not written
    // again, which spares the start a rewrite of the file and its syncs to the disk.
    if (holds(key, value.toString())) {
        return true;
    }
    // The store replaces its file as a whole, yet Qt 6.4 renames the new file into place even when
    // its buffered write failed (a full disk) and then reports no error. The file as it was is kept
    // aside until the new one reads back whole, and put back otherwise.
    const bool existed = QFileInfo::exists(file);
    const QString kept = existed ? ReplacedFile::keepAside(file) : QString();
    if (existed && kept.isEmpty()) {
        return false;
    }
    QSettings store = openStore();
    store.setFallbacksEnabled(false);
    store.setValue(key, value.toString());
    // Written at once, so that a failure reaches the caller while the user still sees the change.
    store.sync();
    const bool whole = store.status() == QSettings::NoError && readsBack(file, store);
    if (whole && existed) {
        QFile::remove(kept);
    } else if (existed) {
        ReplacedFile::putBack(kept, file);
    } else if (!whole) {
        QFile::remove(file); // there was none before
    }
    return whole;
}

QString getAppSetting(const QString& key, const QVariant& def)
{
    const QSettings store = openStore();
    return store.value(key, def).toString();
}

QString appSettingsFile()
{
    return openStore().fileName();
}

} // namespace AppSettings
