// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "util/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace Numbers {

namespace {

// Reads a number in one pass into the characters std::from_chars takes: the blanks left out, a
// point for the decimal separator, and an exponent only where it has digits. Unlike strtod,
// from_chars does not depend on the C locale that the application has set.
class NumberScanner
{
public:
    NumberScanner(QStringView text, bool commaIsPoint)
        : m_text(text)
        , m_commaIsPoint(commaIsPoint)
    {}

    double read()
    {
        const bool negative = readSign();
        readMantissa();
        if (m_digits == 0) {
            return 0.0;
        }
        const long long exponent = readExponent();
        if (exponent != 0) {
            m_chars += 'e';
            m_chars += std::to_string(exponent);
        }
        double value = 0.0;
        const std::from_chars_result result = std::from_chars(m_chars.data(), m_chars.data() + m_chars.size(), value);
        if (result.ec == std::errc::result_out_of_range) {
            value = m_magnitude + exponent > 0 ? HUGE_VAL : 0.0;
        }
        // Minus zero reads as zero.
        if (value == 0.0) {
            return 0.0;
        }
        return negative ? -value : value;
    }

    qsizetype length()
    {
        readSign();
        readMantissa();
        if (m_digits == 0) {
            return 0;
        }
        readExponent();
        return m_pos;
    }

private:
    static constexpr long long ExponentCap = 999'999'999;

    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    bool isPoint(char16_t c) const { return c == u'.' || (m_commaIsPoint && c == u','); }

    // Blanks, tabs and line feeds do not end a number, wherever they stand.
    char16_t peek()
    {
        while (m_pos < m_text.size()) {
            const char16_t c = m_text[m_pos].unicode();
            if (c != u' ' && c != u'\t' && c != u'\n') {
                return c;
            }
            ++m_pos;
        }
        return 0;
    }

    bool readSign()
    {
        const char16_t sign = peek();
        if (sign == u'-' || sign == u'+') {
            ++m_pos;
        }
        return sign == u'-';
    }

    void readMantissa()
    {
        bool point = false;
        for (char16_t c = peek();; c = peek()) {
            if (isDigit(c)) {
                countDigit(c, point);
                m_chars += char(c);
            } else if (!point && isPoint(c)) {
                point = true;
                m_chars += '.';
            } else {
                return;
            }
            ++m_pos;
        }
    }

    // The decimal magnitude tells an overflow from an underflow when from_chars reports neither.
    void countDigit(char16_t c, bool afterPoint)
    {
        ++m_digits;
        m_nonZero = m_nonZero || c != u'0';
        if (!afterPoint && m_nonZero) {
            ++m_magnitude;
        } else if (afterPoint && !m_nonZero && m_magnitude <= 0) {
            --m_magnitude;
        }
    }

    long long readExponent()
    {
        const qsizetype mark = m_pos;
        const char16_t letter = peek();
        if (letter != u'e' && letter != u'E') {
            return 0;
        }
        ++m_pos;
        const bool negative = readSign();
        if (!isDigit(peek())) {
            m_pos = mark;
            return 0;
        }
        long long exponent = 0;
        for (char16_t c = peek(); isDigit(c); c = peek()) {
            exponent = std::min(exponent * 10 + (c - u'0'), ExponentCap);
            ++m_pos;
        }
        return negative ? -exponent : exponent;
    }

    QStringView m_text;
    bool m_commaIsPoint;
    qsizetype m_pos = 0;
    std::string m_chars;
    qsizetype m_digits = 0;
    qsizetype m_magnitude = 0;
    bool m_nonZero = false;
};

} // namespace

double readNumber(QStringView text)
{
    return NumberScanner(text, false).read();
}

qsizetype readNumberLength(QStringView text)
{
    return NumberScanner(text, false).length();
}

// Reading "," as a point is the same as replacing every "," by "." before reading, without the copy.
// Our reader always takes the point, so no probe of the platform's separator is needed.
float readFigure(const QString& text)
{
    return roundToSingle(NumberScanner(text, true).read());
}

float roundToSingle(double value)
{
    constexpr double largest = std::numeric_limits<float>::max();
    return float(std::clamp(value, -largest, largest));
}

QString formatSingle(float value, const QLocale& locale)
{
    if (!std::isfinite(value)) {
        return locale.toString(value);
    }
    std::array<char, MaxSingleBytes> chars{};
    const char* const end = writeSingle(chars.data(), value);
    return QString::fromLatin1(chars.data(), end - chars.data()).replace(u'.', locale.decimalPoint());
}

char* writeSingle(char* out, float value)
{
    if (!std::isfinite(value)) {
        const QByteArray word = QLocale::c().toString(value).toLatin1();
        return std::copy(word.begin(), word.end(), out);
    }
    // printf's %.7G, the classic form of a single: an exponent below 1E-04 and from 1E+07 on. Minus
    // zero is written as zero.
    const double number = value == 0.0f ? 0.0 : double(value);
    char* const end = std::to_chars(out, out + MaxSingleBytes, number, std::chars_format::general, 7).ptr;
    std::replace(out, end, 'e', 'E');
    return end;
}

} // namespace Numbers
