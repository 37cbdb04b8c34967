// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>

/// The program's icon from the resources (16, 32, 64 and 128 pixels). Unlike an icon made from its
/// files, it reads the pictures only when one of them is first drawn, so that handing it to the
/// tray costs nothing before the window's first frame.
QIcon programIcon();
