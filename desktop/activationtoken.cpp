// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/activationtoken.h"

#include <QtGlobal>

#include <algorithm>

namespace ActivationToken {

bool isValid(QByteArrayView token)
{
    // Printable ASCII from '!' to '~' only: the blank, control characters, DEL and every byte
    // above 0x7f fail, whether char is signed or not.
    return !token.isEmpty() && token.size() <= MaxLength &&
           std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < '\x7f'; });
}

QByteArray fromEnvironment()
{
    // An invalid Wayland token does not end the search; the X11 variable is still tried after it.
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QByteArray token = qgetenv(name);
        if (isValid(token)) {
            return token;
        }
    }
    return {};
}

} // namespace ActivationToken
