#pragma once

#include <QString>

/// The tray tip as a notification area takes it: at most 63 characters.
QString trayTipText(const QString& tip);
