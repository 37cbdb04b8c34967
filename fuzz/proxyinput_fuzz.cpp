// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The answer the user types into the proxy dialog.
#include "fuzzcheck.h"

#include "check/proxyinput.h"
#include "util/numbers.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const ProxyAnswer result = parseProxyAnswer(answer);
    const QString trimmed = answer.trimmed();
    if (trimmed.isEmpty()) {
        FUZZ_CHECK(result.kind == ProxyAnswer::Kind::Empty);
        return 0;
    }
    const qsizetype colon = trimmed.indexOf(u':');
    if (result.kind == ProxyAnswer::Kind::Accepted) {
        FUZZ_CHECK(colon > 0);
        FUZZ_CHECK(result.name == trimmed.left(colon));
        FUZZ_CHECK(result.port >= 2 && result.port <= 65535);
        FUZZ_CHECK(result.port == int(std::trunc(Numbers::readNumber(QStringView(trimmed).mid(colon + 1)))));
    } else {
        FUZZ_CHECK(result.kind == ProxyAnswer::Kind::Refused);
        FUZZ_CHECK(result.name.isEmpty() && result.port == 0);
        if (colon > 0) {
            const double port = std::trunc(Numbers::readNumber(QStringView(trimmed).mid(colon + 1)));
            FUZZ_CHECK(!(port >= 2 && port <= 65535));
        }
    }
    // Blanks around the answer do not count.
    const ProxyAnswer padded = parseProxyAnswer(QStringLiteral(" \t") + answer + QStringLiteral("\n "));
    FUZZ_CHECK(padded.kind == result.kind && padded.name == result.name && padded.port == result.port);
    return 0;
}
