// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "util/numbers.h"

#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

using namespace Numbers;

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void baseVal_data();
    void baseVal();
    void baseValIsCorrectlyRounded();
    void numberLength_data();
    void numberLength();
    void valZK_data();
    void valZK();
    void roundToSingle_data();
    void roundToSingle();
    void formatSingle_data();
    void formatSingle();
    void formatSingleUsesDefaultLocale();
    void formatSingleRoundsAsPrintf();
    void writeSingleBytes_data();
    void writeSingleBytes();
};

// Exact comparison: QCOMPARE compares floating-point numbers fuzzily.
#define COMPARE_EXACT(actual, expected)                                                                                \
    QVERIFY2((actual) == (expected),                                                                                   \
             qPrintable(QStringLiteral("%1 != %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)))

void TestNumbers::baseVal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    const double inf = std::numeric_limits<double>::infinity();

    // Only a point separates decimals; a comma, a second point or any other character ends the
    // number.
    QTest::newRow("point") << "2.5" << 2.5;
    QTest::newRow("comma ends the number") << "2,5" << 2.0;
    QTest::newRow("grouping is not recognised") << "1.234,5" << 1.234;
    QTest::newRow("second point ends the number") << "1.2.3" << 1.2;
    QTest::newRow("leading blanks") << "   42" << 42.0;
    // Blanks, tabs and line feeds are skipped anywhere, even between digits, but a carriage return
    // ends the number.
    QTest::newRow("blanks between digits") << "1 2 3" << 123.0;
    QTest::newRow("tab and line feed are skipped") << "\t1\n2" << 12.0;
    QTest::newRow("carriage return ends the number") << "1\r2" << 1.0;
    QTest::newRow("blank after the sign") << "- 3.5" << -3.5;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("fraction only") << ".5" << 0.5;
    QTest::newRow("point without fraction") << "5." << 5.0;
    QTest::newRow("trailing unit") << "12 MB" << 12.0;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("exponent upper case with sign") << "25E-2" << 0.25;
    QTest::newRow("blanks inside the exponent") << "2 e + 2" << 200.0;
    // An exponent letter is taken only when digits follow it, after an optional sign and blanks;
    // otherwise the number ends before the letter.
    QTest::newRow("exponent letter without digits") << "2e" << 2.0;
    QTest::newRow("exponent sign without digits") << "2e+x" << 2.0;
    QTest::newRow("word starting with e") << "3 eur" << 3.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("only blanks") << "   " << 0.0;
    QTest::newRow("no digits") << "MB" << 0.0;
    QTest::newRow("sign only") << "-" << 0.0;
    QTest::newRow("point only") << "." << 0.0;
    QTest::newRow("exponent only") << "e5" << 0.0;
    QTest::newRow("hex prefix is no number") << "0x10" << 0.0;
    // Minus zero reads as plus zero; baseVal checks the sign bit as well.
    QTest::newRow("minus zero reads as zero") << "-0" << 0.0;
    QTest::newRow("correctly rounded") << "0.1" << 0.1;
    // Very long digit strings and exponents overflow to infinity or underflow to zero instead of
    // failing.
    QTest::newRow("many digits") << "12345678901234567890" << 12345678901234567890.0;
    QTest::newRow("overflow") << "1e999" << inf;
    QTest::newRow("negative overflow") << "-1e400" << -inf;
    QTest::newRow("overflow by digits") << QString(400, u'9') << inf;
    QTest::newRow("underflow") << "1e-999" << 0.0;
    QTest::newRow("underflow by leading zeros") << "0." + QString(400, u'0') + "1" << 0.0;
    QTest::newRow("huge exponent") << "1e99999999999999999999" << inf;
    // 1 followed by 400 zeros and then e-400 is exactly 1, so the digits and the exponent are
    // combined before anything overflows.
    QTest::newRow("many digits and a negative exponent") << "1" + QString(400, u'0') + "e-400" << 1.0;
}

void TestNumbers::baseVal()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double actual = readNumber(text);
    COMPARE_EXACT(actual, expected);
    // Rejects a negative zero or any negative result unless a negative value is expected.
    QVERIFY(!std::signbit(actual) || expected < 0);
}

// Short numbers take a fast way, the others another: both must give the nearest double.
void TestNumbers::baseValIsCorrectlyRounded()
{
    // A fixed seed, so that a failing text comes back on every run.
    QRandomGenerator random(42);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        // One to twenty digits with a point anywhere, including before all of them or after all of
        // them, and half the time an exponent from -40 to 39.
        const int digits = 1 + random.bounded(20);
        for (int d = 0; d < digits; ++d) {
            text += QChar(u'0' + random.bounded(10));
        }
        text.insert(random.bounded(digits + 1), u'.');
        if (random.bounded(2)) {
            text += QStringLiteral("e%1").arg(random.bounded(-40, 40));
        }
        bool ok = false;
        // The C locale's conversion serves as the reference.
        const double expected = QLocale::c().toDouble(text, &ok);
        QVERIFY2(ok, qPrintable(text));
        const double actual = readNumber(text);
        QVERIFY2(actual == expected, qPrintable(text));
    }
}

void TestNumbers::numberLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");

    QTest::newRow("whole number") << "1000" << 4;
    // The length counts every character the reader consumes, blanks inside and after the number
    // included.
    QTest::newRow("blanks around and between") << " 1 000.5 " << 9;
    QTest::newRow("thousands point") << "1.000" << 5;
    // "10.000.000" stops before the second point, after 6 characters.
    QTest::newRow("second point") << "10.000.000" << 6;
    QTest::newRow("decimal comma") << "1,5" << 1;
    QTest::newRow("unit") << "2.5 GB" << 4;
    QTest::newRow("exponent") << "1e3" << 3;
    // An exponent letter without digits is not consumed, and a sign alone counts as nothing.
    QTest::newRow("exponent letter alone") << "1e" << 1;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("no digit") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestNumbers::numberLength()
{
    QFETCH(QString, text);
    QTEST(int(readNumberLength(text)), "length");
}

void TestNumbers::valZK_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("expected");
    const float largest = std::numeric_limits<float>::max();

    QTest::newRow("decimal point") << "2.5" << 2.5f;
    // Unlike readNumber, a comma also works as the decimal separator; whichever of point or comma
    // comes second ends the figure.
    QTest::newRow("decimal comma") << "2,5" << 2.5f;
    QTest::newRow("indentation") << "    2,5" << 2.5f;
    QTest::newRow("blank between digits") << "41 2,87" << 412.87f;
    QTest::newRow("figure with unit") << "412,87 MB" << 412.87f;
    QTest::newRow("thousands point and decimal comma") << "1.234,5" << 1.234f;
    QTest::newRow("thousands comma and decimal point") << "1,234.5" << 1.234f;
    QTest::newRow("rounded to single precision") << "0,1" << 0.1f;
    QTest::newRow("negative") << "-3,75" << -3.75f;
    QTest::newRow("empty") << "" << 0.0f;
    QTest::newRow("no number") << "k. A." << 0.0f;
    // Values beyond the single range are clamped to the largest finite single and never become
    // infinity.
    QTest::newRow("beyond single precision") << "1e39" << largest;
    QTest::newRow("beyond double precision") << "-1e999" << -largest;
}

void TestNumbers::valZK()
{
    QFETCH(QString, text);
    QFETCH(float, expected);
    const QString before = text;
    COMPARE_EXACT(readFigure(text), expected);
    // The argument must come back unchanged.
    QCOMPARE(text, before);
}

void TestNumbers::roundToSingle_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<float>("expected");
    const float largest = std::numeric_limits<float>::max();
    const double inf = std::numeric_limits<double>::infinity();

    // Rounds to the nearest single and clamps overflow, infinity included, to the largest single
    // with its sign; tiny values become zero.
    QTest::newRow("rounds to nearest") << 412.87 << 412.87f;
    QTest::newRow("largest stays") << double(largest) << largest;
    QTest::newRow("just above largest") << double(largest) * 1.0000001 << largest;
    QTest::newRow("far above") << 1e300 << largest;
    QTest::newRow("infinity") << inf << largest;
    QTest::newRow("minus infinity") << -inf << -largest;
    QTest::newRow("tiny") << 1e-300 << 0.0f;
}

void TestNumbers::roundToSingle()
{
    QFETCH(double, value);
    QFETCH(float, expected);
    COMPARE_EXACT(Numbers::roundToSingle(value), expected);
}

void TestNumbers::formatSingle_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale c = QLocale::c();
    const QLocale english(QLocale::English, QLocale::UnitedStates);

    // Seven significant digits, no grouping, trailing zeros dropped, and the locale's decimal
    // separator.
    QTest::newRow("de decimal comma") << 2.5f << german << "2,5";
    QTest::newRow("C decimal point") << 2.5f << c << "2.5";
    QTest::newRow("de traffic figure") << 412.87f << german << "412,87";
    QTest::newRow("de whole number") << 1120.0f << german << "1120";
    QTest::newRow("de no grouping") << 1234567.0f << german << "1234567";
    QTest::newRow("en no grouping") << 1234.5f << english << "1234.5";
    QTest::newRow("seven significant digits") << 1.0f / 3.0f << german << "0,3333333";
    QTest::newRow("rounded to seven digits") << 1234567.8f << german << "1234568";
    // From 1E+07 up and below 1E-04 an exponent with a sign and at least two digits is written.
    QTest::newRow("de exponent from 1E+07") << 12345678.0f << german << "1,234568E+07";
    QTest::newRow("C exponent from 1E+07") << 12345678.0f << c << "1.234568E+07";
    QTest::newRow("power of ten") << 1e7f << german << "1E+07";
    QTest::newRow("largest single") << std::numeric_limits<float>::max() << german << "3,402823E+38";
    QTest::newRow("small without exponent") << 0.0001f << german << "0,0001";
    QTest::newRow("exponent below 1E-04") << 0.00001f << german << "1E-05";
    QTest::newRow("negative") << -2.5f << german << "-2,5";
    QTest::newRow("zero") << 0.0f << german << "0";
    // Minus zero is written as plain "0".
    QTest::newRow("minus zero") << -0.0f << german << "0";
}

void TestNumbers::formatSingle()
{
    QFETCH(float, value);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(Numbers::formatSingle(value, locale), expected);
}

void TestNumbers::formatSingleUsesDefaultLocale()
{
    // The earlier default is restored before the comparisons, because a failing QCOMPARE returns
    // at once and would otherwise leave the changed default behind.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = Numbers::formatSingle(1048.3f);
    QLocale::setDefault(QLocale::c());
    const QString c = Numbers::formatSingle(1048.3f);
    QLocale::setDefault(before);
    QCOMPARE(german, QStringLiteral("1048,3"));
    QCOMPARE(c, QStringLiteral("1048.3"));
}

// Every single is written as printf's %.7G writes it, taken here from the general conversion: ties
// that round to even, values next to powers of ten, rounding that carries into an eighth digit, and
// a spread of others across the range the figures come in.
void TestNumbers::formatSingleRoundsAsPrintf()
{
    QList<float> values = {1234567.5f, 1234568.5f,    9999999.5f,  9999999.0f,  999999.94f, 999999.96f, 1e6f,
                           0.001f,     0.0009999999f, 0.00100001f, 1e-4f,       0.1f,       0.3f,       1.0f,
                           9.9999995f, 99.999995f,    123.45675f,  0.12345675f, 8388607.5f, 8388608.0f, 16777215.0f};
    // A fixed seed, so that any failing value can be found again.
    QRandomGenerator random(20261213);
    for (int i = 0; i < 50000; ++i) {
        // Spread over the powers of ten from 1E-05 to 1E+08, half of them with two decimals.
        float value = float(std::pow(10.0, random.bounded(13.0) - 5.0));
        if (i % 2 == 0) {
            value = float(std::round(double(value) * 100.0) / 100.0);
        }
        // Each value is checked together with its negative and its two neighbouring singles, which
        // catches rounding at the boundaries.
        values << value << -value << std::nextafter(value, 0.0f) << std::nextafter(value, 1e30f);
    }
    for (const float value : std::as_const(values)) {
        std::array<char, 32> buffer{};
        // Minus zero is written as zero.
        const double number = value == 0.0f ? 0.0 : double(value);
        const char* const end =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, std::chars_format::general, 7).ptr;
        QString expected = QString::fromLatin1(buffer.data(), end - buffer.data());
        // Upper-cases the exponent letter.
        expected.replace(QLatin1Char('e'), QLatin1Char('E'));
        const QString written = Numbers::formatSingle(value, QLocale::c());
        QVERIFY2(written == expected,
                 qPrintable(QStringLiteral("%1: %2 != %3").arg(double(value), 0, 'g', 17).arg(written, expected)));
    }
}

void TestNumbers::writeSingleBytes_data()
{
    // Reuses every formatSingle row, whose locale column writeSingleBytes does not read, and adds
    // infinity.
    formatSingle_data();
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << QLocale::c() << "inf";
}

// The bytes a long listing is written with are the text of the C locale, written where they are
// asked for; what stands after them is left alone.
void TestNumbers::writeSingleBytes()
{
    QFETCH(float, value);
    // One byte more than MaxSingleBytes, filled with '#', so that a write past the limit would
    // show in the last byte.
    std::array<char, Numbers::MaxSingleBytes + 1> bytes;
    bytes.fill('#');
    const char* const end = Numbers::writeSingle(bytes.data(), value);
    // The returned pointer ends the written text, which must equal formatSingle with the C locale.
    QCOMPARE(QString::fromLatin1(bytes.data(), end - bytes.data()), Numbers::formatSingle(value, QLocale::c()));
    // The byte after MaxSingleBytes is still '#' for every row here.
    QCOMPARE(bytes.back(), '#');
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
