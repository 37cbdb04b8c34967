// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/storedtext.h"

#include "util/cp1252.h"

#include <QRandomGenerator>

quint16 SystemStoredTextRandom::maskWord()
{
    return quint16(QRandomGenerator::global()->bounded(65536u));
}

quint8 SystemStoredTextRandom::noiseDigit()
{
    return quint8(QRandomGenerator::global()->bounded(16u));
}

namespace StoredText {

namespace {

constexpr int GroupLength = 4;

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') {
        return u - '0';
    }
    if (u >= 'a' && u <= 'f') {
        return u - 'a' + 10;
    }
    if (u >= 'A' && u <= 'F') {
        return u - 'A' + 10;
    }
    return -1;
}

// Reads hexadecimal digits up to the first other character; no digit at all reads as 0.
quint32 leadingHexValue(QStringView text)
{
    quint32 value = 0;
    for (QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) {
            break;
        }
        value = value * 16 + quint32(digit);
    }
    return value;
}

QString encodedGroup(quint8 codedByte, StoredTextRandom& random)
{
    const quint32 r1 = random.noiseDigit() & 0x0F;
    const quint32 r2 = random.noiseDigit() & 0x0F;
    return hexText(r1 * 4096 + quint32(codedByte) * 16 + r2, GroupLength);
}

} // namespace

QString hexText(qint64 value, int digits)
{
    const quint64 bits = value < 0 ? quint64(quint32(value)) : quint64(value);
    return QString::number(bits, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

quint8 positionMask(quint16 maskWord, int position)
{
    const int shift = position % 8;
    quint32 quotient = quint32(maskWord) >> shift;
    if (shift > 0) {
        // Existing files were written with banker's rounding: a remainder of exactly one half
        // goes to the even quotient (582.5 -> 582, 1.5 -> 2).
        const quint32 remainder = maskWord & ((1u << shift) - 1);
        const quint32 half = 1u << (shift - 1);
        if (remainder > half || (remainder == half && (quotient & 1))) {
            ++quotient;
        }
    }
    return quint8(quotient & 0xFF);
}

std::optional<QString> encodeStoredText(const QString& text, StoredTextRandom& random)
{
    const std::optional<QByteArray> bytes = Cp1252::encode(text);
    if (!bytes) {
        return std::nullopt;
    }
    const quint16 mask = random.maskWord();
    QString coded;
    coded.reserve((bytes->size() + 1) * GroupLength);
    for (int i = 0; i < bytes->size(); ++i) {
        coded += encodedGroup(quint8(bytes->at(i)) ^ positionMask(mask, i + 1), random);
    }
    coded += hexText(mask, GroupLength);
    return coded;
}

QString decodeStoredText(const QString& coded)
{
    const qsizetype length = coded.size();
    const auto mask = quint16(leadingHexValue(QStringView(coded).right(GroupLength)));
    QString text;
    // With a length that is no multiple of four the last group overlaps the mask word; such input
    // still gives its characters rather than an error.
    for (qsizetype start = 0; start + 1 <= length - GroupLength; start += GroupLength) {
        const quint32 group = leadingHexValue(QStringView(coded).mid(start, GroupLength));
        const auto codedByte = quint8((group / 16) % 256);
        text += Cp1252::toUnicode(codedByte ^ positionMask(mask, int(text.size()) + 1));
    }
    return text;
}

} // namespace StoredText
