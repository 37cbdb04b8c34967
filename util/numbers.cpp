// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "util/numbers.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace Numbers {

namespace {

// Powers of ten that a double holds exactly.
constexpr std::array<double, 23> ExactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Reads a number in one pass. Most numbers have few digits and a small exponent: their value is one
// exact product or quotient, rounded once, which is the correctly rounded value. The others are read
// again into the form std::from_chars takes, which, unlike strtod, does not depend on the C locale
// that the application has set.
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
        const double value = isExact(exponent) ? exactValue(exponent) : convert(exponent);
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
    static constexpr qsizetype ExactDigits = 15;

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
            } else if (!point && isPoint(c)) {
                point = true;
            } else {
                return;
            }
            if (m_chars) {
                *m_chars += point && !isDigit(c) ? '.' : char(c);
            }
            ++m_pos;
        }
    }

    // The decimal magnitude tells an overflow from an underflow when from_chars reports neither.
    void countDigit(char16_t c, bool afterPoint)
    {
        const int digit = c - u'0';
        ++m_digits;
        m_fractionDigits += afterPoint ? 1 : 0;
        m_nonZero = m_nonZero || digit != 0;
        if (m_nonZero && ++m_significant <= ExactDigits) {
            m_mantissa = m_mantissa * 10 + unsigned(digit);
        }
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

    bool isExact(long long exponent) const
    {
        const long long scale = exponent - m_fractionDigits;
        return m_significant <= ExactDigits && scale >= -22 && scale <= 22;
    }

    double exactValue(long long exponent) const
    {
        const long long scale = exponent - m_fractionDigits;
        const double mantissa = double(m_mantissa);
        return scale >= 0 ? mantissa * ExactPowersOfTen[size_t(scale)] : mantissa / ExactPowersOfTen[size_t(-scale)];
    }

    double convert(long long exponent) const
    {
        std::string chars;
        NumberScanner again(m_text, m_commaIsPoint);
        again.m_chars = &chars;
        again.readSign();
        again.readMantissa();
        if (exponent != 0) {
            chars += 'e';
            chars += std::to_string(exponent);
        }
        double value = 0.0;
        const std::from_chars_result result = std::from_chars(chars.data(), chars.data() + chars.size(), value);
        if (result.ec == std::errc::result_out_of_range) {
            value = m_magnitude + exponent > 0 ? HUGE_VAL : 0.0;
        }
        return value;
    }

    QStringView m_text;
    bool m_commaIsPoint;
    qsizetype m_pos = 0;
    std::string* m_chars = nullptr;
    qsizetype m_digits = 0;
    qsizetype m_fractionDigits = 0;
    qsizetype m_significant = 0;
    quint64 m_mantissa = 0;
    qsizetype m_magnitude = 0;
    bool m_nonZero = false;
};

} // namespace

double readNumber(QStringView text)
{
    return NumberScanner(text, false).read();
}

// The quotient NumberScanner reads such a figure as: its significant digits as a whole number over
// the power of ten of its fraction's digits, both exact.
std::optional<double> readPlainFigure(std::string_view bytes)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '.'; };
    size_t i = 0;
    const size_t size = bytes.size();
    const auto skipBlanks = [&] {
        while (i < size && isBlank(bytes[i])) {
            ++i;
        }
    };
    skipBlanks();
    bool negative = false;
    if (i < size && (bytes[i] == '-' || bytes[i] == '+')) {
        negative = bytes[i++] == '-';
        skipBlanks();
    }
    if (i == size || bytes[i] < '0' || bytes[i] > '9') {
        return std::nullopt;
    }
    quint64 mantissa = 0;
    int significant = 0;
    size_t fractionDigits = 0;
    bool point = false;
    for (; i < size; ++i) {
        const char c = bytes[i];
        if (c >= '0' && c <= '9') {
            fractionDigits += point ? 1 : 0;
            if (mantissa != 0 || c != '0') {
                if (++significant > 15) {
                    return std::nullopt;
                }
                mantissa = mantissa * 10 + quint64(c - '0');
            }
        } else if (c == ',' && !point) {
            point = true;
        } else if (!isBlank(c)) {
            break;
        }
    }
    if ((i < size && (bytes[i] == 'e' || bytes[i] == 'E')) || fractionDigits >= ExactPowersOfTen.size()) {
        return std::nullopt;
    }
    const double value = double(mantissa) / ExactPowersOfTen[fractionDigits];
    if (value == 0.0) {
        return 0.0;
    }
    return negative ? -value : value;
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
    QString text;
    appendSingle(text, value, locale, locale.decimalPoint());
    return text;
}

namespace {

// The characters of a single from 1E-03 to below 1E+07 as printf's %.7G writes them, without the
// general conversion, which took a tenth of the time of a long listing. The single is its 24-bit
// mantissa over a power of two, so its seven significant digits are that mantissa times a power of
// ten over the same power of two, rounded once to the nearest, on a tie to the even one: all of it
// whole numbers within 64 bits. nullptr for a value outside that range, or one whose rounding
// carries into an eighth digit.
char* fixedSingleChars(char* out, float value)
{
    const float magnitude = std::abs(value);
    if (!(magnitude >= 1e-3f && magnitude < 1e7f)) {
        return nullptr;
    }
    static constexpr std::array<quint64, 10> Powers = {1,      10,      100,      1000,      10000,
                                                       100000, 1000000, 10000000, 100000000, 1000000000};
    // magnitude is mantissa / 2^shift, shift from 0 to 33: in range it is a normal single.
    const quint32 bits = std::bit_cast<quint32>(magnitude);
    const int biasedExponent = int(bits >> 23);
    const quint64 mantissa = (bits & 0x7fffffu) | 0x800000u;
    const int shift = 150 - biasedExponent;
    const quint64 low = 1000000ULL << shift;
    const quint64 high = 10000000ULL << shift;
    // The decimal exponent X, so that 10^X <= magnitude < 10^(X + 1): the power of two's times
    // log10(2) (1233 / 4096, rounded down), which is X or one below it, then checked exactly.
    int exponent = ((biasedExponent - 127) * 1233) >> 12;
    const auto scaled = [&](int decimalExponent) { return mantissa * Powers[size_t(6 - decimalExponent)]; };
    exponent = std::clamp(exponent, -3, 6);
    if (scaled(exponent) < low) {
        --exponent;
    } else if (scaled(exponent) >= high) {
        ++exponent;
    }
    if (exponent < -3 || exponent > 6 || scaled(exponent) < low || scaled(exponent) >= high) {
        return nullptr;
    }
    const quint64 exact = scaled(exponent);
    quint64 digits = exact >> shift;
    if (shift > 0) {
        const quint64 rest = exact - (digits << shift);
        const quint64 half = 1ULL << (shift - 1);
        if (rest > half || (rest == half && (digits & 1) != 0)) {
            ++digits;
        }
    }
    if (digits >= 10000000) {
        return nullptr;
    }
    // Two digits at a time from a table, so that the seven do not wait on one another.
    static constexpr std::array<char, 200> DigitPairs = [] {
        std::array<char, 200> pairs{};
        for (int i = 0; i < 100; ++i) {
            pairs[size_t(2 * i)] = char('0' + i / 10);
            pairs[size_t(2 * i + 1)] = char('0' + i % 10);
        }
        return pairs;
    }();
    // The seven digits as the first seven bytes of one word, first digit lowest, so that they are
    // written and searched without a round trip through memory.
    const auto pair = [](quint32 value) { return quint64(qFromLittleEndian<quint16>(DigitPairs.data() + 2 * value)); };
    const quint32 whole = quint32(digits);
    const quint32 lastFive = whole % 100000;
    const quint32 lastThree = lastFive % 1000;
    const quint64 significant = pair(whole / 100000) | pair(lastFive / 1000) << 16 | pair(lastThree / 10) << 32 |
                                quint64('0' + lastThree % 10) << 48;
    // Trailing zeros of the fraction are left out, and the point with them where none is left. The
    // first digit is never 0.
    const quint64 notZero = (significant ^ 0x0030303030303030ULL);
    const int last = (63 - std::countl_zero(notZero)) / 8;
    // Each store writes eight bytes and the result ends before the last of them: fewer than
    // MaxSingleBytes in all.
    const auto store = [&out](quint64 word) { qToLittleEndian(word, out); };
    if (value < 0) {
        *out++ = '-';
    }
    if (exponent >= 0) {
        store(significant);
        out += exponent + 1;
        if (last > exponent) {
            *out++ = '.';
            store(significant >> (8 * (exponent + 1)));
            out += last - exponent;
        }
    } else {
        std::memcpy(out, "0.00", 4);
        out += 1 - exponent;
        store(significant);
        out += last + 1;
    }
    return out;
}

// printf's %.7G is the classic form of a single: exponent below 1E-04 and from 1E+07 on. Gives the
// end of the characters written, a finite value's with "e" for the exponent.
char* singleChars(char* out, float value)
{
    if (char* const end = fixedSingleChars(out, value)) {
        return end;
    }
    const double number = value == 0.0f ? 0.0 : double(value);
    return std::to_chars(out, out + MaxSingleBytes, number, std::chars_format::general, 7).ptr;
}

} // namespace

void appendSingle(QString& text, float value, const QLocale& locale, QStringView decimalPoint)
{
    if (!std::isfinite(value)) {
        text += locale.toString(value);
        return;
    }
    std::array<char, MaxSingleBytes> buffer{};
    const char* const end = writeSingle(buffer.data(), value);
    const qsizetype length = end - buffer.data();
    const char* const point = std::find(std::as_const(buffer).data(), end, '.');
    qsizetype at = text.size();
    text.resize(at + length + (point != end ? decimalPoint.size() - 1 : 0));
    QChar* const out = text.data();
    for (const char* c = buffer.data(); c != end; ++c) {
        if (c == point) {
            std::copy(decimalPoint.begin(), decimalPoint.end(), out + at);
            at += decimalPoint.size();
        } else {
            out[at++] = QLatin1Char(*c);
        }
    }
}

char* writeSingle(char* out, float value)
{
    if (!std::isfinite(value)) {
        const QByteArray word = QLocale::c().toString(value).toLatin1();
        return std::copy(word.begin(), word.end(), out);
    }
    char* const end = singleChars(out, value);
    std::replace(out, end, 'e', 'E');
    return end;
}

} // namespace Numbers
