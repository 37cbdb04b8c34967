// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The stored-text coder: any text read back from the INI file decodes, and what the coder writes
// decodes to what it was given.
#include "fuzzcheck.h"

#include "settings/storedtext.h"
#include "util/cp1252.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Random numbers taken from the input, so that every coding can be reached.
class InputRandom : public StoredTextRandom
{
public:
    explicit InputRandom(FuzzedDataProvider& input)
        : m_input(input)
    {}
    quint16 maskWord() override { return m_input.ConsumeIntegral<quint16>(); }
    quint8 noiseDigit() override { return m_input.ConsumeIntegralInRange<quint8>(0, 15); }

private:
    FuzzedDataProvider& m_input;
};

bool isUpperHex(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); });
}

void checkRoundTrip(const QString& text, StoredTextRandom& random)
{
    const std::optional<QString> coded = StoredText::encodeStoredText(text, random);
    FUZZ_CHECK(coded.has_value() == Cp1252::encode(text).has_value());
    if (coded) {
        FUZZ_CHECK(coded->size() == 4 * (text.size() + 1));
        FUZZ_CHECK(isUpperHex(*coded));
        FUZZ_CHECK(StoredText::decodeStoredText(*coded) == text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString stored = Fuzz::text(input.ConsumeRandomLengthString(512));
    const QString plain = Fuzz::text(input.ConsumeRandomLengthString(256));
    InputRandom random(input);

    // Whatever stands in the file decodes to one character per group of four, and that text can
    // be stored again.
    const QString decoded = StoredText::decodeStoredText(stored);
    FUZZ_CHECK(decoded.size() == (stored.size() > 4 ? (stored.size() - 4 + 3) / 4 : 0));
    checkRoundTrip(decoded, random);
    checkRoundTrip(plain, random);
    return 0;
}
