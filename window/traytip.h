// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

/// The tray tip as a notification area takes it: at most 63 characters.
QString trayTipText(const QString& tip);
