// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <optional>

/// The random numbers that the stored-text coder draws: a mask word per text and two noise
/// digits per character. Tests give their own to pin the coding.
class StoredTextRandom
{
public:
    virtual ~StoredTextRandom() = default;
    virtual quint16 maskWord() = 0;  ///< uniform over 0..65535
    virtual quint8 noiseDigit() = 0; ///< uniform over 0..15
};

/// StoredTextRandom from the system's random generator.
class SystemStoredTextRandom : public StoredTextRandom
{
public:
    quint16 maskWord() override;
    quint8 noiseDigit() override;
};

namespace StoredText {

/// The longest text whose coded form (four digits per character and four more) has at most
/// codedLimit characters.
constexpr qsizetype longestTextFor(qsizetype codedLimit)
{
    return codedLimit / 4 - 1;
}

/// Upper-case hexadecimal digits of value, padded with "0" in front to at least digits characters;
/// a longer text is not shortened. A negative value is written as its 32-bit two's complement.
QString hexText(qint64 value, int digits);
/// The mask of character position p (from 1) under mask word m: m / 2^(p mod 8), rounded to the
/// nearest integer with halves to the even one, low 8 bits.
quint8 positionMask(quint16 maskWord, int position);
/// The coded form of text: four hexadecimal digits per character (noise, coded Windows-1252 byte,
/// noise) and four for the mask word. std::nullopt when a character has no Windows-1252 byte.
std::optional<QString> encodeStoredText(const QString& text, StoredTextRandom& random);
/// The text of a coded form; never fails (input that is no coded form gives whatever it decodes to).
/// Hexadecimal digits are read in either case, each number up to its first non-digit.
QString decodeStoredText(const QString& coded);

} // namespace StoredText
