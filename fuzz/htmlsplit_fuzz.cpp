// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The tag splitter: every piece of the reader and every entry of the lists against the text cut at
// each "<" and ">" by hand.
#include "fuzzcheck.h"

#include "page/htmlsplit.h"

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
    HtmlPieceReader reader(html);
    qsizetype count = 0;
    while (reader.next()) {
        FUZZ_CHECK(reader.index() == count);
        FUZZ_CHECK(count < expected.size());
        const QStringView piece = expected.at(count);
        const qsizetype first = piece.indexOf(u'>');
        FUZZ_CHECK(reader.hasTag() == (first >= 0));
        if (first < 0) {
            FUZZ_CHECK(reader.tagName().isEmpty());
            FUZZ_CHECK(reader.text() == piece);
        } else {
            const qsizetype second = piece.indexOf(u'>', first + 1);
            FUZZ_CHECK(reader.tagName() == piece.first(first));
            FUZZ_CHECK(reader.text() == piece.sliced(first + 1, (second < 0 ? piece.size() : second) - first - 1));
        }
        ++count;
    }
    FUZZ_CHECK(count == expected.size());
    FUZZ_CHECK(!reader.next());

    QString text = html;
    QStringList tags{QStringLiteral("stale")};
    QStringList texts;
    int yields = 0;
    FUZZ_CHECK(splitUnsplitHtmlString(text, tags, texts, 0, [&yields] { ++yields; }));
    FUZZ_CHECK(text == html);
    FUZZ_CHECK(tags.size() == count && texts.size() == count);
    FUZZ_CHECK(yields == (count - 1) / 32 + 1);

    QString joined;
    FUZZ_CHECK(splitUnsplitHtmlString(joined, tags, texts, 1));
    QString byHand;
    for (qsizetype i = 0; i < count; ++i) {
        byHand += tags.at(i) + texts.at(i);
    }
    FUZZ_CHECK(joined == byHand);
    // Joining gives back the text where nothing was lost: every piece after a "<" has exactly one
    // ">" (a piece without loses its "<", text after a second ">" is dropped), and the text before
    // the first "<" has none (the join would open its tag with a "<").
    bool lossless = !expected.constFirst().contains(u'>');
    for (qsizetype i = 1; i < expected.size(); ++i) {
        lossless = lossless && expected.at(i).count(u'>') == 1;
    }
    if (lossless) {
        FUZZ_CHECK(joined == html);
    }
    return 0;
}
