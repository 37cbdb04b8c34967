// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "util/cp1252.h"

#include <array>

namespace Cp1252 {

namespace {

// Characters of the bytes 0x80 to 0x9F, the block where Windows-1252 differs from Latin-1. The
// undefined bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D keep their own value so they still round-trip.
constexpr std::array<char16_t, 32> HighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr bool inHighBlock(char16_t u)
{
    return u >= 0x80 && u <= 0x9F;
}

} // namespace

QChar toUnicode(quint8 byte)
{
    return inHighBlock(byte) ? QChar(HighBlock[byte - 0x80]) : QChar(byte);
}

int fromUnicode(QChar c)
{
    const char16_t u = c.unicode();
    for (std::size_t i = 0; i < HighBlock.size(); ++i) {
        if (HighBlock[i] == u) {
            return int(0x80 + i);
        }
    }
    // The remaining C1 controls have no byte: their values are taken by the printable block.
    if (u <= 0xFF && !inHighBlock(u)) {
        return u;
    }
    return -1;
}

// Windows-1252 is Latin-1 but for the bytes 0x80 to 0x9F.
QString decode(QByteArrayView bytes)
{
    QString text = QString::fromLatin1(bytes);
    for (QChar& c : text) {
        if (inHighBlock(c.unicode())) {
            c = QChar(HighBlock[c.unicode() - 0x80]);
        }
    }
    return text;
}

std::optional<QByteArray> encode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const int byte = fromUnicode(c);
        if (byte < 0) {
            return std::nullopt;
        }
        bytes += char(byte);
    }
    return bytes;
}

} // namespace Cp1252
