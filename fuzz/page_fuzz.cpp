// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The statistics page reader: a received body and its Content-Type, read as the program reads them,
// against the reading done step by step over the body's text decoded whole, and read again as a
// network delivers it, in pieces cut at places drawn from the input.
#include "fuzzcheck.h"

#include "page/trafficparser.h"
#include "pagereference.h"

#include <QHash>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using PageReference::Rows;

// Bytes the reader decodes and reads at a time; blanks in front of the page move its block ends.
constexpr int BlockSize = 1 << 16;

// The body read in pieces of lengths drawn from seed: single bytes, a few, a few thousand, or more
// than the reader's block, so that cuts fall within characters, tags, marks and blocks.
std::optional<Rows> readInPieces(QByteArrayView body, QByteArrayView contentType, quint64 seed)
{
    PageReader reader(contentType);
    quint64 state = seed | 1;
    qsizetype pos = 0;
    while (pos < body.size()) {
        // xorshift64: the same input cuts the same way.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        static constexpr qsizetype Scales[] = {1, 16, 4096, 3 * BlockSize};
        const qsizetype length = 1 + qsizetype(state >> 8) % Scales[state % 4];
        const qsizetype size = std::min(length, body.size() - pos);
        reader.addBytes(body.sliced(pos, size));
        pos += size;
    }
    const std::optional<TrafficMonths> months = reader.finish();
    return months ? std::optional(months->toList()) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool shift = input.ConsumeBool();
    const int blanks = input.ConsumeIntegralInRange<int>(0, BlockSize);
    const std::string contentType = input.ConsumeRandomLengthString(80);
    const std::string bodyBytes = input.ConsumeRemainingBytesAsString();
    const QByteArray body(bodyBytes.data(), qsizetype(bodyBytes.size()));

    const std::optional<Rows> received = PageReference::programReading(body, QByteArrayView(contentType));
    FUZZ_CHECK(!received || !received->isEmpty());
    const quint64 seed = qHash(body, size_t(blanks)) ^ (quint64(size) << 32);
    FUZZ_CHECK(readInPieces(body, QByteArrayView(contentType), seed) == received);

    const QString page = PageReference::decode(body, QByteArrayView(contentType));
    FUZZ_CHECK(PageReference::readText(page) == received);
    if (shift) {
        // Blanks before the page are never read, wherever the blocks then end.
        const QByteArray shifted = (QString(blanks, u' ') + page).toUtf8();
        FUZZ_CHECK(PageReference::programReading(shifted, "text/html; charset=utf-8") == received);
    }
    return 0;
}
