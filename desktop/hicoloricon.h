// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

/// Whether an application icon of that name is installed in the hicolor theme of one of the XDG
/// data folders, as the program installs its own: a name that every icon lookup finds, since each
/// theme falls back to hicolor, so that a tray host can draw the icon from its own theme folders.
/// Looks at a few file names only, unlike a lookup through the icon themes, which reads every
/// folder of every theme.
bool hicolorHasAppIcon(const QString& name);
