// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/utf8repair.h"

#include <QString>

#include <cstring>

namespace {

bool isAscii(char byte)
{
    return quint8(byte) < 0x80;
}

enum class Sequence { Valid, Cut, Invalid };

// Well-formed UTF-8 as the standard tables it: no overlong form, no surrogate, nothing beyond
// U+10FFFF. What is read as valid here Qt's decoder reads as the same character; whatever is not,
// Qt itself reads (replaceInvalid()).
Sequence sequenceAt(QByteArrayView bytes, qsizetype at, qsizetype& length)
{
    const quint8 lead = quint8(bytes[at]);
    quint8 low = 0x80;
    quint8 high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return Sequence::Invalid;
    }
    for (qsizetype i = 1; i < length; ++i) {
        if (at + i >= bytes.size()) {
            return Sequence::Cut;
        }
        const quint8 byte = quint8(bytes[at + i]);
        if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) {
            return Sequence::Invalid;
        }
    }
    return Sequence::Valid;
}

qsizetype nextNonAscii(QByteArrayView bytes, qsizetype from)
{
    // Eight bytes at a time: a page is mostly ASCII.
    const char* const data = bytes.data();
    qsizetype i = from;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, sizeof(word));
        if ((word & 0x8080808080808080ULL) != 0) {
            break;
        }
    }
    while (i < bytes.size() && isAscii(data[i])) {
        ++i;
    }
    return i;
}

qsizetype nextAscii(QByteArrayView bytes, qsizetype from)
{
    while (from < bytes.size() && !isAscii(bytes[from])) {
        ++from;
    }
    return from;
}

// Where a stretch of bytes that are no UTF-8, from `from` to the end of bytes, may be cut so that
// Qt's decoder reads the bytes on either side as it reads them together: before a byte that may
// start a character, or at the end where none of the last three bytes may (no character is longer
// than four bytes). Returns from where the stretch is no longer than that.
qsizetype lastCut(QByteArrayView bytes, qsizetype from)
{
    for (qsizetype at = bytes.size() - 1; at >= from && at >= bytes.size() - 3; --at) {
        if (quint8(bytes[at]) >= 0xC0) {
            return at;
        }
    }
    return bytes.size();
}

} // namespace

QByteArrayView Utf8Repair::repair(QByteArrayView bytes, bool last)
{
    if (!m_cut.isEmpty()) {
        m_joined = m_cut;
        m_joined.append(bytes);
        m_cut.resize(0);
        bytes = m_joined;
    }
    m_repaired.resize(0);
    m_kept = 0;
    m_replaced = false;
    qsizetype end = bytes.size();
    qsizetype at = 0;
    while ((at = nextNonAscii(bytes, at)) < bytes.size()) {
        qsizetype length = 0;
        const Sequence sequence = sequenceAt(bytes, at, length);
        if (sequence == Sequence::Valid) {
            at += length;
            continue;
        }
        if (sequence == Sequence::Cut && !last) {
            end = at;
            break;
        }
        const qsizetype invalidEnd = nextAscii(bytes, at);
        if (invalidEnd == bytes.size() && !last) {
            // The stretch may go on in the next bytes: its end is read with them.
            end = lastCut(bytes, at);
            replaceInvalid(bytes, at, end);
            break;
        }
        replaceInvalid(bytes, at, invalidEnd);
        at = invalidEnd;
    }
    if (end < bytes.size()) {
        m_cut = bytes.sliced(end).toByteArray();
    }
    if (!m_replaced) {
        return bytes.first(end);
    }
    keepUpTo(bytes, end);
    return m_repaired;
}

void Utf8Repair::keepUpTo(QByteArrayView bytes, qsizetype end)
{
    m_repaired.append(bytes.sliced(m_kept, end - m_kept));
    m_kept = end;
}

// Qt's decoder reads a stretch that is no valid UTF-8 as it reads it within the whole body: what comes
// before it is whole characters, and it ends before a byte below 0x80, which ends whatever the decoder
// has begun, or at a place where the decoder reads the bytes on either side apart (lastCut()).
void Utf8Repair::replaceInvalid(QByteArrayView bytes, qsizetype from, qsizetype end)
{
    if (end == from) {
        return;
    }
    keepUpTo(bytes, from);
    m_replaced = true;
    using Flag = QStringConverter::Flag;
    QStringDecoder decoder(QStringConverter::Utf8, Flag::Stateless | Flag::ConvertInitialBom);
    const QString text = decoder.decode(bytes.sliced(from, end - from));
    m_repaired.append(text.toUtf8());
    m_kept = end;
}
