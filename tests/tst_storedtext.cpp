// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/storedtext.h"
#include "util/cp1252.h"

#include <QRegularExpression>
#include <QTest>

using namespace StoredText;

namespace {

/// Pins the coder's random numbers: one mask word, noise digits taken in turn (0 when none are left).
class FixedRandom : public StoredTextRandom
{
public:
    // Without a noise list the coder gets 0 for every noise digit, which is why the noiseless
    // vectors below carry zeros where the noisy ones carry their digits.
    FixedRandom(quint16 mask, QList<quint8> noise = {})
        : m_mask(mask)
        , m_noise(std::move(noise))
    {}
    quint16 maskWord() override { return m_mask; }
    // m_next moves on only while digits remain, so calls after the list runs out keep returning 0
    // and never read past its end.
    quint8 noiseDigit() override { return m_next < m_noise.size() ? m_noise.at(m_next++) : 0; }

private:
    quint16 m_mask;
    QList<quint8> m_noise;
    qsizetype m_next = 0;
};

/// Every Windows-1252 character, byte 0x00 to 0xFF in order.
QString allCharacters()
{
    // Building the bytes in order makes character i of the result the decoding of byte i, which
    // cp1252RoundTripsEveryByte relies on when it compares encode's output position by position.
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += char(b);
    }
    return Cp1252::decode(bytes);
}

} // namespace

class TstStoredText : public QObject
{
    Q_OBJECT

private slots:
    void hexText_data();
    void hexText();
    void positionMask_data();
    void positionMask();
    void encodeKnownVectors_data();
    void encodeKnownVectors();
    void roundTripWithSystemRandom_data();
    void roundTripWithSystemRandom();
    void encodingsDiffer();
    void encodeRefusesCharactersOutsideCodePage_data();
    void encodeRefusesCharactersOutsideCodePage();
    void decodeOddInput_data();
    void decodeOddInput();
    void cp1252Mapping_data();
    void cp1252Mapping();
    void cp1252RoundTripsEveryByte();
};

void TstStoredText::hexText_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero padded") << qint64(0) << 4 << "0000";
    // Digits come out upper case and left padded with zeros to the asked width. A wider value
    // keeps all its digits, and a negative value is shown as its 32-bit pattern, so -1 gives eight
    // F's.
    QTest::newRow("upper case") << qint64(0xabc) << 6 << "000ABC";
    QTest::newRow("exact width") << qint64(4660) << 4 << "1234";
    QTest::newRow("longer is kept") << qint64(0x12345) << 4 << "12345";
    QTest::newRow("no padding asked") << qint64(10) << 0 << "A";
    QTest::newRow("negative as 32 bits") << qint64(-1) << 4 << "FFFFFFFF";
}

void TstStoredText::hexText()
{
    QFETCH(qint64, value);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    QCOMPARE(StoredText::hexText(value, digits), expected);
}

void TstStoredText::positionMask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expected");
    // Each row reads as: the mask divided by 2 to the power of position mod 8, rounded half to
    // even, with the low byte kept. For example 4660 at position 3 is 582.5, which rounds to 582.
    // 65535 at position 1 is 32767.5, which rounds to 32768, whose low byte is 0. Positions 8 and
    // 16 divide by 1, and position 9 acts like position 1.
    QTest::newRow("582.5 to even 582") << 4660 << 3 << (582 & 0xFF);
    QTest::newRow("1.5 to even 2") << 3 << 1 << 2;
    QTest::newRow("2.5 to even 2") << 5 << 1 << 2;
    QTest::newRow("3.5 to even 4") << 7 << 1 << 4;
    QTest::newRow("1.5 at p=2") << 6 << 2 << 2;
    QTest::newRow("2.5 at p=2") << 10 << 2 << 2;
    QTest::newRow("above half rounds up") << 0b1011 << 2 << 3;
    QTest::newRow("below half rounds down") << 0b1001 << 2 << 2;
    QTest::newRow("p=8 low byte of mask") << 0x1234 << 8 << 0x34;
    QTest::newRow("p=16 low byte of mask") << 0x1234 << 16 << 0x34;
    QTest::newRow("p=9 like p=1") << 4660 << 9 << (2330 & 0xFF);
    QTest::newRow("carry past 8 bits") << 65535 << 1 << 0;
    QTest::newRow("p=7 rounds up to 512") << 65535 << 7 << 0;
}

void TstStoredText::positionMask()
{
    QFETCH(int, mask);
    QFETCH(int, position);
    QFETCH(int, expected);
    QCOMPARE(int(StoredText::positionMask(quint16(mask), position)), expected);
}

void TstStoredText::encodeKnownVectors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<quint8>>("noise");
    QTest::addColumn<QString>("expected");
    // The output is four hex digits per character followed by the mask word, so "abc" under mask
    // 4660 ends in 1234, and the empty text is the mask alone. Comparing the rows with and without
    // noise shows the two noise digits of each group taking its first and fourth digit.
    QTest::newRow("abc") << "abc" << 4660 << QList<quint8>{} << "07B00EF002501234";
    QTest::newRow("A, tie at p=1") << "A" << 3 << QList<quint8>{} << "04300003";
    QTest::newRow("empty text is the mask alone") << "" << 0xBEEF << QList<quint8>{} << "BEEF";
    QTest::newRow("noise r1 first, then r2") << "A" << 3 << QList<quint8>{0xA, 0x5} << "A4350003";
    QTest::newRow("noise per character") << "abc" << 4660 << QList<quint8>{1, 2, 3, 4, 15, 15} << "17B23EF4F25F1234";
    QTest::newRow("positions 8 to 10 and euro sign")
        << "Passwort€9" << 0xBEEF << QList<quint8>{} << "02A208D5B8513BDA51C3D2438C5D71D375294573005D";
}

void TstStoredText::encodeKnownVectors()
{
    QFETCH(QString, text);
    QFETCH(int, mask);
    QFETCH(QList<quint8>, noise);
    QFETCH(QString, expected);
    FixedRandom random(quint16(mask), noise);
    // Each vector is also decoded back, which pins encoder and decoder to the same format.
    QCOMPARE(encodeStoredText(text, random), std::optional<QString>(expected));
    QCOMPARE(decodeStoredText(expected), text);
}

void TstStoredText::roundTripWithSystemRandom_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("domain") << "www.example.de";
    QTest::newRow("umlauts and euro") << "Größe€ÄÖÜß„quoted“";
    QTest::newRow("backslash and blanks") << R"( a\b "c" )";
    QTest::newRow("every byte") << allCharacters();
}

void TstStoredText::roundTripWithSystemRandom()
{
    QFETCH(QString, text);
    SystemStoredTextRandom random;
    // Fifty runs try many random masks and noise digits. Each must give four digits per character
    // plus four, use only upper-case hex digits, and decode back to the text in either letter
    // case.
    for (int i = 0; i < 50; ++i) {
        const std::optional<QString> coded = encodeStoredText(text, random);
        QVERIFY(coded);
        QCOMPARE(coded->size(), 4 * (text.size() + 1));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(*coded).hasMatch());
        QCOMPARE(decodeStoredText(*coded), text);
        QCOMPARE(decodeStoredText(coded->toLower()), text);
    }
}

void TstStoredText::encodingsDiffer()
{
    SystemStoredTextRandom random;
    const QString text = QStringLiteral("geheimes Passwort");
    const std::optional<QString> first = encodeStoredText(text, random);
    const std::optional<QString> second = encodeStoredText(text, random);
    QVERIFY(first && second);
    // The two codings of the same text can differ only through the random mask and noise.
    QVERIFY(*first != *second);
}

void TstStoredText::encodeRefusesCharactersOutsideCodePage_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("polish L") << "Łódź";
    QTest::newRow("cyrillic") << "пароль";
    QTest::newRow("emoji") << "pass🔑";
    // U+0080 has no byte in the code page, because byte 0x80 decodes to the euro sign. The last
    // row checks that a bad character at the very end still refuses the whole text.
    QTest::newRow("C1 control without byte") << QString(QChar(0x80));
    QTest::newRow("last character") << "abc\u0100";
}

void TstStoredText::encodeRefusesCharactersOutsideCodePage()
{
    QFETCH(QString, text);
    FixedRandom random(0x1234);
    // Refusal is the empty optional, never a partial coding.
    QCOMPARE(encodeStoredText(text, random), std::nullopt);
}

void TstStoredText::decodeOddInput_data()
{
    QTest::addColumn<QString>("coded");
    QTest::addColumn<QString>("expected");
    // Input whose length is not a multiple of four is still decoded, and the rows pin what comes
    // out of empty, short, cut, lower-case and non-digit input. Four digits or fewer yield no
    // text.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("three characters") << "ABC"
                                      << "";
    QTest::newRow("four characters") << "1234"
                                     << "";
    QTest::newRow("five characters, mask overlaps group") << "04300"
                                                          << "Ã";
    QTest::newRow("seven characters") << "0430000"
                                      << "C";
    QTest::newRow("nine characters, two groups") << "043000031"
                                                 << "[\x0c";
    QTest::newRow("lower-case digits") << "07b00ef002501234"
                                       << "abc";
    // A non-digit ends the reading of the group or mask word it falls in, and letters past F count
    // as no digit.
    QTest::newRow("group stops at non-digit") << "0Z410003"
                                              << "\x02";
    QTest::newRow("mask stops at non-digit") << "0430G003"
                                             << "C";
    QTest::newRow("no digits at all") << "wxyzv" << QString(QChar(0));
    // Damaged files: a coding cut short takes its last four digits as the mask word.
    QTest::newRow("coding of abc cut after two groups") << "07B00EF00250"
                                                        << "S{";
    QTest::newRow("all digits F") << "FFFFFFFF"
                                  << "ÿ";
    QTest::newRow("letters past F read as no digit") << "G0G0G0G0G0G0" << QString(2, QChar(0));
}

void TstStoredText::decodeOddInput()
{
    QFETCH(QString, coded);
    QFETCH(QString, expected);
    QCOMPARE(decodeStoredText(coded), expected);
}

void TstStoredText::cp1252Mapping_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    // Bytes that the code page leaves undefined, such as 0x81 and 0x8D, map to the code point of
    // equal value. That way every byte decodes to some character and fromUnicode maps it back.
    QTest::newRow("ascii") << 0x41 << 0x41;
    QTest::newRow("nul") << 0x00 << 0x00;
    QTest::newRow("euro") << 0x80 << 0x20AC;
    QTest::newRow("low quote") << 0x84 << 0x201E;
    QTest::newRow("left double quote") << 0x93 << 0x201C;
    QTest::newRow("trade mark") << 0x99 << 0x2122;
    QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::newRow("undefined 0x81") << 0x81 << 0x81;
    QTest::newRow("undefined 0x8D") << 0x8D << 0x8D;
    QTest::newRow("undefined 0x8F") << 0x8F << 0x8F;
    QTest::newRow("undefined 0x90") << 0x90 << 0x90;
    QTest::newRow("undefined 0x9D") << 0x9D << 0x9D;
    QTest::newRow("no-break space") << 0xA0 << 0xA0;
    QTest::newRow("sharp s") << 0xDF << 0xDF;
    QTest::newRow("y diaeresis") << 0xFF << 0xFF;
}

void TstStoredText::cp1252Mapping()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    QCOMPARE(int(Cp1252::toUnicode(quint8(byte)).unicode()), unicode);
    QCOMPARE(Cp1252::fromUnicode(QChar(unicode)), byte);
}

void TstStoredText::cp1252RoundTripsEveryByte()
{
    const QString all = allCharacters();
    // Having 256 distinct characters shows that no two bytes decode alike, which every byte needs
    // in order to survive encode after decode.
    QCOMPARE(QSet<QChar>(all.begin(), all.end()).size(), 256);
    const std::optional<QByteArray> bytes = Cp1252::encode(all);
    QVERIFY(bytes);
    QCOMPARE(bytes->size(), 256);
    for (int b = 0; b < 256; ++b) {
        QCOMPARE(quint8(bytes->at(b)), quint8(b));
    }
    // Code points 0x80 and 0x9F give -1 because bytes 0x80 and 0x9F decode to other characters,
    // and 0x100 lies past the page.
    QCOMPARE(Cp1252::fromUnicode(QChar(0x80)), -1);
    QCOMPARE(Cp1252::fromUnicode(QChar(0x9F)), -1);
    QCOMPARE(Cp1252::fromUnicode(QChar(0x100)), -1);
    // One character outside the page, here Ł, makes encode return no bytes for the whole string.
    QCOMPARE(Cp1252::encode(QStringLiteral("a€b\u0152Ł")), std::nullopt);
}

// The tests need no GUI, so a core application suffices.
QTEST_GUILESS_MAIN(TstStoredText)
#include "tst_storedtext.moc"
