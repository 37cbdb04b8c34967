// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

/// What the user is told when the focus leaves the limit box with a text that is not read as a
/// whole: how it will be read and how to write it. Nothing for a text read whole.
std::optional<QString> limitHint(const QString& limit);

/// What the user is told when the focus leaves the login box with a login that HTTP Basic
/// authentication cannot carry (one with ":"). Nothing for any other login.
std::optional<QString> loginHint(const QString& login);
