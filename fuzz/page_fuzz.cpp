// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The statistics page reader: a received body and its Content-Type, read as the program reads them
// (on the bytes, where the charset keeps ASCII as ASCII), against the reading of the body's decoded
// text and the reading done step by step over the whole text, and read again as a network delivers
// it, in pieces cut at places drawn from the input.
#include "fuzzcheck.h"

#include "page/htmlsplit.h"
#include "page/pagetext.h"
#include "page/trafficparser.h"
#include "util/numbers.h"

#include <QHash>

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using Rows = QList<TrafficRow>;

// Characters the parser normalizes at a time; blanks in front of the page move its block ends.
constexpr int BlockSize = 1 << 16;

// The documented reading, each step over the whole text.
std::optional<Rows> stepByStepReading(const QString& page)
{
    QString text = page.toLower();
    text.remove(u'\n');
    text.remove(u'\r');
    const qsizetype open = text.indexOf(u"<table");
    const qsizetype close = text.indexOf(u"</table");
    if (open < 0 || close < open || !text.contains(u"traffic-auswertung")) {
        return std::nullopt;
    }
    QString table = text.mid(open, close - open);
    table.replace(QStringLiteral("</tr>"), QStringLiteral("\r"));
    table.replace(QStringLiteral("</th>"), QStringLiteral("\t"));
    table.replace(QStringLiteral("</td>"), QStringLiteral("\t"));
    QString joined;
    HtmlPieceReader pieces(table);
    while (pieces.next()) {
        joined += pieces.text();
    }
    const QStringList rowTexts = joined.split(u'\r');
    Rows rows;
    for (qsizetype r = rowTexts.size() - 2; r >= 2; --r) {
        const QStringList cells = rowTexts[r].split(u'\t');
        if (cells.size() < 2 || (cells.size() == 2 && cells[1].trimmed().isEmpty())) {
            continue;
        }
        QString figure = cells[1];
        figure.remove(u'.').replace(u',', u'.');
        rows.append({cells[0], Numbers::readFigure(figure), figureKind(figure, Numbers::readNumber(figure))});
    }
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows;
}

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

    const std::optional<Rows> received = readStatisticsPage(body, QByteArrayView(contentType));
    FUZZ_CHECK(!received || !received->isEmpty());
    const quint64 seed = qHash(body, size_t(blanks)) ^ (quint64(size) << 32);
    FUZZ_CHECK(readInPieces(body, QByteArrayView(contentType), seed) == received);

    const QString page = PageText::decode(body, QByteArrayView(contentType));
    int yields = 0;
    const std::optional<Rows> rows = parseTrafficPage(page, [&yields] { ++yields; });
    FUZZ_CHECK(rows == received);
    FUZZ_CHECK(rows == stepByStepReading(page));
    if (shift) {
        // Blanks before the page are never read, wherever the blocks then end.
        FUZZ_CHECK(parseTrafficPage(QString(blanks, u' ') + page) == rows);
    }
    return 0;
}
