// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/documentopener.h"

#include <QList>
#include <QUrl>

namespace TestSupport {

/// Stands in for the desktop: records what would have been opened, so no browser ever starts.
class RecordingOpener : public DocumentOpener
{
public:
    struct Opened
    {
        QUrl target;
        ShowMode mode;
    };
    void openDocument(const QUrl& target, ShowMode mode) override { opened.append({target, mode}); }
    QList<Opened> opened;
};

} // namespace TestSupport
