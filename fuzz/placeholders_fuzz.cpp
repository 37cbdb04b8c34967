// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The formatter: placeholders and escapes of a template, and the text form of a single.
#include "fuzzcheck.h"

#include "util/numbers.h"
#include "util/placeholders.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>

namespace {

// An upper bound of the substituted text's length. A value may carry placeholders that later
// passes fill, so the text can grow geometrically; the program's own values carry none, so inputs
// beyond a few hundred thousand characters are of no interest here.
qsizetype substitutedLengthBound(const QString& tmpl, const QStringList& values)
{
    double length = double(tmpl.size());
    double percents = double(tmpl.count(u'%'));
    for (const QString& value : values) {
        length += percents * double(value.size());
        percents *= 1 + double(value.count(u'%'));
    }
    return length > 1e6 ? -1 : qsizetype(length);
}

// printf's %.7G of value (the classic text of a single), with the locale's decimal separator.
QString classicSingle(float value, const QLocale& locale)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7G", value == 0.0f ? 0.0 : double(value));
    QString text = QString::fromLatin1(buffer);
    text.replace(u'.', locale.decimalPoint());
    return text;
}

// Every escape takes two characters and gives one; a backslash at the very end gives none.
qsizetype expandedLength(const QString& text)
{
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
        }
        length += i < text.size() ? 1 : 0;
    }
    return length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const float value = input.ConsumeFloatingPoint<float>();
    const bool german = input.ConsumeBool();
    const QString tmpl = Fuzz::text(input.ConsumeRandomLengthString(1024));
    QStringList values;
    const int count = input.ConsumeIntegralInRange(0, 11);
    for (int i = 0; i < count; ++i) {
        values.append(Fuzz::text(input.ConsumeRandomLengthString(64)));
    }

    const QLocale locale = german ? QLocale(QLocale::German) : QLocale::c();
    const QString single = Numbers::formatSingle(value, locale);
    if (std::isfinite(value)) {
        FUZZ_CHECK(single == classicSingle(value, locale));
    }

    if (substitutedLengthBound(tmpl, values) < 0) {
        return 0;
    }
    const QString substituted = Placeholders::substitutePlaceholders(tmpl, values);
    FUZZ_CHECK(substituted.size() <= substitutedLengthBound(tmpl, values));
    if (!tmpl.contains(u'%')) {
        FUZZ_CHECK(substituted == tmpl);
    }
    const QString filled = Placeholders::fillPlaceholders(tmpl, values);
    FUZZ_CHECK(filled == Placeholders::expandEscapes(substituted));
    FUZZ_CHECK(filled.size() == expandedLength(substituted));
    const QString expanded = Placeholders::expandEscapes(tmpl);
    FUZZ_CHECK(expanded.size() == expandedLength(tmpl));
    if (!tmpl.contains(u'\\')) {
        FUZZ_CHECK(expanded == tmpl);
    }
    return 0;
}
