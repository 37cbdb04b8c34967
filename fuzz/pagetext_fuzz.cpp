// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The text of a received page in the character set it declares: decoded whole, and in pieces cut at
// places drawn from the input, against the body decoded whole the literal way.
#include "fuzzcheck.h"

#include "page/pagetext.h"
#include "pagereference.h"

#include <QHash>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

constexpr qsizetype PrescanBytes = 1024;

// A charset name as read: lower case, none of the characters that end it.
bool isCharsetName(const QByteArray& name)
{
    return name == name.toLower() &&
           std::none_of(name.cbegin(), name.cend(), [](char c) { return QByteArrayView(" \t\r\n\"';>/").contains(c); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string contentType = input.ConsumeRandomLengthString(120);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QByteArrayView body(bytes.data(), qsizetype(bytes.size()));

    const QByteArray fromHeader = PageText::charsetOfContentType(QByteArrayView(contentType));
    const QByteArray fromPage = PageText::charsetOfPage(body);
    FUZZ_CHECK(isCharsetName(fromHeader));
    FUZZ_CHECK(isCharsetName(fromPage));
    // Only the head of the page is searched.
    FUZZ_CHECK(fromPage == PageText::charsetOfPage(body.first(std::min(body.size(), PrescanBytes))));

    const QString text = PageReference::streamDecode(body, QByteArrayView(contentType), body.size() + 1);
    FUZZ_CHECK(text == PageReference::decode(body, QByteArrayView(contentType)));
    // Pieces of a length drawn from the body: the same input cuts the same way.
    const qsizetype pieceBytes = 1 + qsizetype(qHash(body) % (2 * PrescanBytes));
    FUZZ_CHECK(PageReference::streamDecode(body, QByteArrayView(contentType), pieceBytes) == text);
    if (body.startsWith("\xEF\xBB\xBF")) {
        FUZZ_CHECK(text == QString::fromUtf8(body.sliced(3)));
        return 0;
    }
    const QByteArray charset = fromHeader.isEmpty() ? fromPage : fromHeader;
    if (charset == "utf-8" || charset == "utf8") {
        FUZZ_CHECK(text == QString::fromUtf8(body));
    } else if (!charset.startsWith("utf-16")) {
        // Windows-1252: one character per byte, and ASCII as it is.
        FUZZ_CHECK(text.size() == body.size());
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (quint8(body[i]) < 0x80) {
                FUZZ_CHECK(text[i].unicode() == quint8(body[i]));
            }
        }
    }
    // The same body with the charset named in its header reads the same.
    if (!charset.isEmpty() && fromHeader.isEmpty()) {
        FUZZ_CHECK(PageReference::streamDecode(body, "text/html; charset=" + charset, body.size() + 1) == text);
    }
    return 0;
}
