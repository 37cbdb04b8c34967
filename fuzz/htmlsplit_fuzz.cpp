// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The tag splitter: every piece of the reader, and every entry of the literal split that the reader
// is compared against, against the text cut at each "<" and ">" by hand.
#include "fuzzcheck.h"

#include "page/htmlsplit.h"
#include "pagereference.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool wide = input.ConsumeBool();
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    // UTF-16 as it comes (lone surrogates included), or UTF-8.
    const QString html =
        wide ? QString(reinterpret_cast<const QChar*>(bytes.data()), qsizetype(bytes.size() / 2)) : Fuzz::text(bytes);

    const QList<QStringView> expected = QStringView(html).split(u'<');
    const PageReference::HtmlSplit split = PageReference::splitHtml(html);
    FUZZ_CHECK(split.tags.size() == expected.size() && split.texts.size() == expected.size());
    HtmlPieceReader reader(html);
    qsizetype count = 0;
    while (reader.next()) {
        FUZZ_CHECK(count < expected.size());
        const QStringView piece = expected.at(count);
        const qsizetype first = piece.indexOf(u'>');
        QStringView text = piece;
        if (first < 0) {
            FUZZ_CHECK(split.tags.at(count).isEmpty());
        } else {
            const qsizetype second = piece.indexOf(u'>', first + 1);
            FUZZ_CHECK(split.tags.at(count) == u'<' + piece.first(first).toString() + u'>');
            text = piece.sliced(first + 1, (second < 0 ? piece.size() : second) - first - 1);
        }
        FUZZ_CHECK(reader.text() == text);
        FUZZ_CHECK(split.texts.at(count) == text);
        ++count;
    }
    FUZZ_CHECK(count == expected.size());
    FUZZ_CHECK(!reader.next());
    return 0;
}
