// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/documentopener.h"

/// Opens documents with the desktop's default handler (QDesktopServices). The desktop decides the
/// size of the browser's window, so the show mode is not passed on.
class DesktopOpener : public DocumentOpener
{
public:
    void openDocument(const QUrl& target, ShowMode mode) override;
};
