// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/figuretext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Enough significant digits to round any decimal number to the nearest double the same way as all
// of its digits do, with one digit more that stands for whatever is not 0 after them.
constexpr qsizetype KeptDigits = 800;
// Beyond this an exponent gives infinity or 0 however long the figure; keeping it there spares an
// overflow of the sum.
constexpr qint64 ExponentCeiling = 1'000'000'000'000;
// The longest word figureKind() looks for is "infinity".
constexpr qsizetype KeptWordLength = 8;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The words a number that is not finite is written as, as C's printf and strtod know them.
bool namesNonFinite(QStringView word)
{
    return word.compare(u"nan", Qt::CaseInsensitive) == 0 || word.compare(u"inf", Qt::CaseInsensitive) == 0 ||
           word.compare(u"infinity", Qt::CaseInsensitive) == 0;
}

} // namespace

FigureKind figureKind(QStringView text, double value)
{
    if (std::abs(value) > double(std::numeric_limits<float>::max())) {
        return FigureKind::BeyondSingle;
    }
    // Blanks, tabs and line feeds are skipped as the number reader skips them.
    qsizetype start = 0;
    const auto skipBlanks = [&] {
        while (start < text.size() && isBlank(text[start])) {
            ++start;
        }
    };
    skipBlanks();
    if (start < text.size() && (text[start] == u'-' || text[start] == u'+')) {
        ++start;
        skipBlanks();
    }
    qsizetype end = start;
    while (end < text.size() && text[end].isLetter()) {
        ++end;
    }
    return namesNonFinite(text.sliced(start, end - start)) ? FigureKind::NotFinite : FigureKind::Number;
}

void FigureText::append(QStringView part)
{
    if (m_length <= MaxKeptLength) {
        const qsizetype from = m_kept.size();
        m_kept += part;
        QChar* const begin = m_kept.data();
        QChar* const end = std::remove(begin + from, begin + m_kept.size(), QChar(u'.'));
        std::replace(begin + from, end, QChar(u','), QChar(u'.'));
        m_kept.truncate(end - begin);
        m_length = m_kept.size();
        if (m_length > MaxKeptLength) {
            // Too long to keep: from here on only what the number reader needs is kept.
            for (QChar c : std::as_const(m_kept)) {
                read(c);
            }
            m_kept.resize(0);
        }
        return;
    }
    for (QChar c : part) {
        if (c != u'.') {
            ++m_length;
            read(c == u',' ? QChar(u'.') : c);
        }
    }
}

// Keeps the memory of the texts for the next figure: a page has thousands of them.
void FigureText::clear()
{
    m_kept.resize(0);
    m_length = 0;
    m_stage = Stage::BeforeSign;
    m_negative = false;
    m_hasDigits = false;
    m_point = false;
    m_significant.resize(0);
    m_sticky = false;
    m_wholeDigits = 0;
    m_leadingZeros = 0;
    m_exponentNegative = false;
    m_exponent = 0;
    m_word.resize(0);
    m_wordLonger = false;
}

QString FigureText::text() const
{
    return m_length <= MaxKeptLength ? m_kept : shortText();
}

// The number reader's grammar, one character at a time: blanks, tabs and line feeds are skipped
// wherever they stand; an optional sign, digits with at most one point, and an exponent that
// counts only where at least one digit follows its letter and sign.
void FigureText::read(QChar c)
{
    if (isBlank(c) && m_stage != Stage::Word) {
        return;
    }
    switch (m_stage) {
    case Stage::BeforeSign:
    case Stage::AfterSign:
        readStart(c);
        return;
    case Stage::Mantissa:
        readMantissa(c);
        return;
    case Stage::ExponentLetter:
    case Stage::ExponentSign:
    case Stage::Exponent:
        readExponent(c);
        return;
    case Stage::Word:
        if (c.isLetter()) {
            readWordLetter(c);
        } else {
            m_stage = Stage::Done;
        }
        return;
    case Stage::Done:
        return;
    }
}

// A sign, then a digit or a point that starts the number, or a letter that starts a word.
void FigureText::readStart(QChar c)
{
    if (m_stage == Stage::BeforeSign && (c == u'-' || c == u'+')) {
        m_negative = c == u'-';
        m_stage = Stage::AfterSign;
    } else if (isDigit(c) || c == u'.') {
        m_stage = Stage::Mantissa;
        readMantissa(c);
    } else if (c.isLetter()) {
        m_stage = Stage::Word;
        readWordLetter(c);
    } else {
        m_stage = Stage::Done;
    }
}

void FigureText::readMantissa(QChar c)
{
    if (isDigit(c)) {
        readDigit(c.unicode() - u'0');
    } else if (c == u'.' && !m_point) {
        m_point = true;
    } else {
        m_stage = m_hasDigits && (c == u'e' || c == u'E') ? Stage::ExponentLetter : Stage::Done;
    }
}

void FigureText::readExponent(QChar c)
{
    if (m_stage == Stage::ExponentLetter && (c == u'-' || c == u'+')) {
        m_exponentNegative = c == u'-';
        m_stage = Stage::ExponentSign;
    } else if (isDigit(c)) {
        m_exponent = std::min(m_exponent * 10 + (c.unicode() - u'0'), ExponentCeiling);
        m_stage = Stage::Exponent;
    } else {
        // Without a digit the letter and the sign are no exponent.
        if (m_stage != Stage::Exponent) {
            m_exponentNegative = false;
        }
        m_stage = Stage::Done;
    }
}

void FigureText::readDigit(int digit)
{
    m_hasDigits = true;
    if (m_significant.isEmpty() && digit == 0) {
        if (m_point) {
            ++m_leadingZeros;
        }
        return;
    }
    if (!m_point) {
        ++m_wholeDigits;
    }
    if (m_significant.size() < KeptDigits) {
        m_significant.append(QChar(u'0' + digit));
    } else {
        m_sticky = m_sticky || digit != 0;
    }
}

void FigureText::readWordLetter(QChar c)
{
    if (m_word.size() < KeptWordLength) {
        m_word.append(c);
    } else {
        m_wordLonger = true;
    }
}

// The same number as "0.<digits>e<exponent>", or the word the text starts with.
QString FigureText::shortText() const
{
    const QString sign = m_negative ? QStringLiteral("-") : QString();
    if (!m_hasDigits) {
        // A letter after the kept word keeps it from being taken for one that figureKind() knows.
        return sign + m_word + (m_wordLonger ? QStringLiteral("x") : QString());
    }
    if (m_significant.isEmpty()) {
        return QStringLiteral("0");
    }
    const qint64 exponent =
        (m_wholeDigits > 0 ? m_wholeDigits : -m_leadingZeros) + (m_exponentNegative ? -m_exponent : m_exponent);
    return sign + QStringLiteral("0.") + m_significant + (m_sticky ? QStringLiteral("1") : QString()) +
           QLatin1Char('e') + QString::number(exponent);
}
