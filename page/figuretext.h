// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "page/trafficmonths.h"

#include <QString>
#include <QStringView>

/// The kind of a figure whose text, with "." as decimal point, the number reader reads as value
/// (before rounding to single precision). A text that starts, after blanks and a sign, with the
/// word "nan", "inf" or "infinity" (in any case) is NotFinite.
FigureKind figureKind(QStringView text, double value);

/// The text of a month's figure cell, gathered piece by piece as the page is read, in the form the
/// number reader takes: every "." (a thousands point) left out and every "," (the decimal comma)
/// made a point. A text of up to MaxKeptLength characters is kept as it is. A longer one (a figure
/// of megabytes) is kept as a short text that Numbers::readNumber() reads to the same value and
/// figureKind() gives the same kind, so that its memory stays small whatever its length. Only such
/// a text is read character by character as it comes.
class FigureText
{
public:
    static constexpr qsizetype MaxKeptLength = 4096;

    void append(QStringView part);
    void clear();
    /// The figure as the number reader reads it.
    QString text() const;

private:
    enum class Stage {
        BeforeSign,     ///< blanks so far
        AfterSign,      ///< a sign, and no digit or point yet
        Mantissa,       ///< in the digits and the point
        ExponentLetter, ///< an "e" after digits, that becomes an exponent only where digits follow
        ExponentSign,   ///< its sign
        Exponent,       ///< its digits
        Word,           ///< no number: the letters the text starts with
        Done,           ///< nothing more counts
    };

    void read(QChar c);
    void readStart(QChar c);
    void readMantissa(QChar c);
    void readExponent(QChar c);
    void readDigit(int digit);
    void readWordLetter(QChar c);
    QString shortText() const;

    QString m_kept;
    qsizetype m_length = 0;

    Stage m_stage = Stage::BeforeSign;
    bool m_negative = false;
    bool m_hasDigits = false;
    bool m_point = false;
    /// The significant digits, from the first that is not 0, as far as they are kept.
    QString m_significant;
    /// A digit that is not 0 came after the kept ones.
    bool m_sticky = false;
    /// Significant digits before the point, and the zeros after the point before the first
    /// significant digit.
    qint64 m_wholeDigits = 0;
    qint64 m_leadingZeros = 0;
    bool m_exponentNegative = false;
    qint64 m_exponent = 0;
    QString m_word;
    bool m_wordLonger = false;
};
