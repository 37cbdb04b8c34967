// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "util/cp1252.h"

#include <QTest>

class TstCp1252 : public QObject
{
    Q_OBJECT

private slots:
    void decodesEveryByte();
};

void TstCp1252::decodesEveryByte()
{
    // 0x80 to 0x9F as the code page defines them; the five bytes it leaves undefined stand for the
    // C1 control of the same value. Every other byte is the Latin-1 character of its value.
    const QString highBlock = QStringLiteral("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ");
    QCOMPARE(highBlock.size(), 32);
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        bytes += char(b);
    }

    const QString text = Cp1252::decode(bytes);
    QCOMPARE(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        const char16_t expected = b >= 0x80 && b <= 0x9F ? highBlock.at(b - 0x80).unicode() : char16_t(b);
        const char16_t actual = text.at(b).unicode();
        QVERIFY2(actual == expected, qPrintable(QStringLiteral("byte 0x%1 became U+%2, not U+%3")
                                                    .arg(b, 2, 16, QLatin1Char('0'))
                                                    .arg(int(actual), 4, 16, QLatin1Char('0'))
                                                    .arg(int(expected), 4, 16, QLatin1Char('0'))));
    }
}

QTEST_GUILESS_MAIN(TstCp1252)
#include "tst_cp1252.moc"
