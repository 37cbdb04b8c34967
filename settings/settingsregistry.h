// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QVariant>

/// Every value the program keeps in the per-user settings store.
enum class Setting {
    LanBox,      ///< state of "Benutze &LAN": 0 clear, 1 ticked, 2 grayed
    ProxyBox,    ///< state of "Benutze Prox&y"
    AutoStopBox, ///< state of "Autosto&p"
    Chart3DBox,  ///< state of the 3-D box
    ProxyName,   ///< the proxy's host name or address
    ProxyPort,   ///< the proxy's port, 0 when the stored one is unusable
    WindowTop,   ///< the window's outer placement in twips, -1 when absent or unreadable
    WindowLeft,
    WindowWidth,
    WindowHeight,
};

/// The one place that knows each setting's key, default and allowed values; every reader and
/// writer of the store goes through it.
namespace SettingsRegistry {

/// The key the store keeps setting under (the keys of older settings files).
QString key(Setting setting);
/// The stored value brought into its allowed range, or the default where it is absent: an int for
/// the boxes and the port, a QString for the proxy's name, a float for the window's placement.
QVariant read(Setting setting);
/// Stores value's text form. Returns false when the store could not be written.
bool store(Setting setting, const QVariant& value);

} // namespace SettingsRegistry
