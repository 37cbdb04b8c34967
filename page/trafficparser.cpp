// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/trafficparser.h"

#include <algorithm>

namespace {

// Bytes decoded at a time: a large piece's text is never held whole either.
constexpr qsizetype BlockBytes = 1 << 16;

} // namespace

PageReader::PageReader(QByteArrayView contentType)
    : m_decoder(contentType)
{}

void PageReader::addBytes(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && !isDone()) {
        const QByteArrayView block = bytes.first(std::min(BlockBytes, bytes.size()));
        m_scanner.add(m_decoder.decode(block));
        bytes = bytes.sliced(block.size());
    }
}

std::optional<TrafficMonths> PageReader::finish()
{
    if (!isDone()) {
        m_scanner.add(m_decoder.finish());
    }
    return m_scanner.finish();
}
