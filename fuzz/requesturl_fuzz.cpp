// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The address of the statistics page: no login or password can change where it goes.
#include "fuzzcheck.h"

#include "check/requesturl.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString domain = Fuzz::text(input.ConsumeRandomLengthString(96));
    const QString login = Fuzz::text(input.ConsumeRandomLengthString(64));
    const QString password = Fuzz::text(input.ConsumeRemainingBytesAsString());

    const QUrl bare = buildRequestUrl(domain, QString(), QString());
    const QUrl url = buildRequestUrl(domain, login, password);
    FUZZ_CHECK(url.isValid() == bare.isValid());
    if (!url.isValid()) {
        FUZZ_CHECK(url.isEmpty());
        return 0;
    }
    FUZZ_CHECK(url.scheme() == u"http" || url.scheme() == u"https");
    FUZZ_CHECK(url.path() == u"/logs/traffic.html");
    FUZZ_CHECK(!url.hasQuery() && !url.hasFragment());
    FUZZ_CHECK(!url.host().isEmpty());
    FUZZ_CHECK(url.scheme() == bare.scheme() && url.host() == bare.host() && url.port() == bare.port());
    FUZZ_CHECK(url.userName() == login || (login.isEmpty() && url.userName().isEmpty()));
    FUZZ_CHECK(url.password() == password || (password.isEmpty() && url.password().isEmpty()));

    // The address written out reads back to the same place. Its user info need not: the fetcher
    // strips it from the request and answers the server's challenge from userName() and
    // password() above, and Qt writes Unicode noncharacters (U+FFFF, U+3FFFF, ...) there in a
    // form that reads back as replacement characters.
    const QUrl sent = QUrl::fromEncoded(url.toEncoded(), QUrl::StrictMode);
    FUZZ_CHECK(sent.isValid());
    FUZZ_CHECK(sent.scheme() == url.scheme() && sent.host() == url.host() && sent.port() == url.port());
    FUZZ_CHECK(sent.path() == url.path() && !sent.hasQuery() && !sent.hasFragment());
    return 0;
}
