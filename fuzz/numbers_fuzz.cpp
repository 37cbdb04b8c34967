// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The number reader against the C library's strtod on the characters of the same number, the
// writing of a single, and the hint on a typed limit, which reads the number the same way.
#include "fuzzcheck.h"

#include "check/entryhints.h"
#include "util/numbers.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The number at the start of text as strtod wants it (blanks left out), and how many characters of
// text it covers, with the blanks after it. digits is 0 when there is no number.
struct Reading
{
    std::string chars;
    qsizetype length = 0;
    qsizetype digits = 0;
};

Reading readByHand(QStringView text)
{
    Reading reading;
    qsizetype pos = 0;
    const auto skipBlanks = [&] {
        while (pos < text.size() && isBlank(text[pos])) {
            ++pos;
        }
    };
    const auto at = [&](qsizetype i) { return i < text.size() ? text[i] : QChar(); };
    skipBlanks();
    if (at(pos) == u'-' || at(pos) == u'+') {
        reading.chars += char(at(pos++).unicode());
    }
    bool point = false;
    for (skipBlanks(); isDigit(at(pos)) || (!point && at(pos) == u'.'); skipBlanks()) {
        point = point || at(pos) == u'.';
        reading.digits += isDigit(at(pos)) ? 1 : 0;
        reading.chars += char(at(pos++).unicode());
    }
    if (reading.digits == 0) {
        return {};
    }
    reading.length = pos;
    if (at(pos) == u'e' || at(pos) == u'E') {
        std::string exponent = "e";
        ++pos;
        skipBlanks();
        if (at(pos) == u'-' || at(pos) == u'+') {
            exponent += char(at(pos++).unicode());
        }
        skipBlanks();
        if (isDigit(at(pos))) {
            for (; isDigit(at(pos)); skipBlanks()) {
                exponent += char(at(pos++).unicode());
            }
            reading.chars += exponent;
            reading.length = pos;
        }
    }
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const double raw = input.ConsumeFloatingPoint<double>();
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QString text = Fuzz::text(bytes);

    const Reading expected = readByHand(text);
    const double value = Numbers::readNumber(text);
    FUZZ_CHECK(Numbers::readNumberLength(text) == expected.length);
    FUZZ_CHECK(!std::isnan(value));
    if (expected.digits == 0) {
        FUZZ_CHECK(value == 0.0);
    } else {
        // Correctly rounded, infinity above the range of a double, 0 below it.
        FUZZ_CHECK(value == std::strtod(expected.chars.c_str(), nullptr));
    }

    QString pointed = text;
    pointed.replace(u',', u'.');
    const float figure = Numbers::readFigure(text);
    FUZZ_CHECK(figure == Numbers::roundToSingle(Numbers::readNumber(pointed)));
    FUZZ_CHECK(std::isfinite(figure));

    // A single is written as printf's %.7G writes it (minus zero as zero), as the general
    // conversion gives it.
    const float rawSingle = Numbers::roundToSingle(raw);
    std::array<char, 32> general{};
    const char* const generalEnd =
        std::to_chars(general.data(), general.data() + general.size(), rawSingle == 0.0f ? 0.0 : double(rawSingle),
                      std::chars_format::general, 7)
            .ptr;
    QString printed = QString::fromLatin1(general.data(), generalEnd - general.data());
    printed.replace(u'e', u'E');
    FUZZ_CHECK(Numbers::formatSingle(rawSingle, QLocale::c()) == printed);

    for (const double d : {raw, value, -value, double(HUGE_VAL), double(-HUGE_VAL)}) {
        const float single = Numbers::roundToSingle(d);
        FUZZ_CHECK(std::isfinite(single));
        if (std::abs(d) <= double(FLT_MAX)) {
            FUZZ_CHECK(single == float(d));
        } else {
            FUZZ_CHECK(std::abs(single) == FLT_MAX && std::signbit(single) == std::signbit(d));
        }
    }

    // The hint is silent exactly for a plain number alone; whatever it says, it says it in words.
    const std::optional<QString> hint = limitHint(text);
    if (!hint) {
        FUZZ_CHECK(expected.digits > 0);
    } else {
        FUZZ_CHECK(!hint->isEmpty());
    }
    return 0;
}
