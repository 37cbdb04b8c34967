#include "settings/appsettings.h"

#include <QSettings>

namespace AppSettings {

namespace {

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvex Software"),
                     QStringLiteral("Pegelwart"));
}

} // namespace

bool saveAppSetting(const QString& key, const QVariant& value)
{
    QSettings store = openStore();
    store.setValue(key, value.toString());
    // Written at once, so that a failure reaches the caller while the user still sees the change.
    store.sync();
    return store.status() == QSettings::NoError;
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
