// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QUrl>

/// How the window that shows an opened document should appear.
enum class ShowMode {
    Normal,
    Maximized,
};

/// Hands a file or a web address to whatever the desktop opens it with (the default browser for
/// HTML and web pages). Fire and forget: nothing about the outcome comes back.
class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;
    virtual void openDocument(const QUrl& target, ShowMode mode) = 0;
};
