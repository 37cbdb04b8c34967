// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

/// The token with which a desktop lets a program bring its window to the front: what a launcher
/// hands a started program (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X11), or what
/// a notification service hands over with the click on a notification.
namespace ActivationToken {

/// The longest token taken; real ones are a few dozen characters.
inline constexpr qsizetype MaxLength = 255;

/// True for a token this program passes on: 1 to MaxLength printable ASCII characters, no blank,
/// no line end. Anything else comes from somewhere it should not and is dropped.
bool isValid(QByteArrayView token);

/// The token the launcher gave this start: XDG_ACTIVATION_TOKEN, else DESKTOP_STARTUP_ID; empty when
/// there is none or it is not valid. Read it before the application object exists, which takes
/// the X11 one out of the environment.
QByteArray fromEnvironment();

} // namespace ActivationToken
