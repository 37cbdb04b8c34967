// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class AutostartService;
class MainView;

/// The "Auto&start" box: it shows whether the program starts with the desktop session, and
/// registers or unregisters it when changed after it has been armed.
class AutostartOption
{
public:
    /// programPath: the program the registration starts, with "/AUTOSTART".
    AutostartOption(MainView& view, AutostartService& service, QString programPath);

    /// Sets the box from the registration and arms it. A start-up shortcut left in the legacy
    /// start-up folder is deleted and replaced by a registration.
    void loadAutostartState();
    /// The box has changed: registers or unregisters the program, once the box is armed. When that
    /// fails the user is told, and the box shows the registration as it is.
    void applyAutostartCheckBox();
    /// True once the box's changes reach the registration.
    bool isArmed() const { return m_armed; }

    /// The program's name in the registration and in the shortcut's file name.
    static const QString EntryName;

private:
    bool replaceLegacyShortcut();
    void showRegistration();

    MainView& m_view;
    AutostartService& m_service;
    QString m_programPath;
    bool m_armed = false;
};
