// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The pictures are compiled into this library by qt_add_resources; this file gives it a source of its own.
