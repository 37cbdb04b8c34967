// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/pagetext.h"
#include "pagereference.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

using PageReference::streamDecode;

// The received page's text in the character set that the server or the page declares.
class TestPageText : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void decodesInPieces_data();
    void decodesInPieces();
    void decodesRandomBodiesInPieces();
};

// Each row pairs a Content-Type header and raw body with the expected text. The same table text is
// written both as UTF-8 and as Windows-1252 bytes, so a row decoded in the wrong character set
// yields different text and fails.
void TestPageText::decode_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    const QByteArray utf8 = "<td>m\xC3\xA4rz 2026</td><td>\xE2\x82\xAC</td>";
    const QByteArray cp1252 = "<td>m\xE4rz 2026</td><td>\x80</td>";
    const QString text = QStringLiteral("<td>märz 2026</td><td>€</td>");
    const QByteArray metaUtf8 = "<html><head><META Charset=\"utf-8\"></head>";
    const QByteArray httpEquivUtf8 =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>";

    QTest::newRow("header") << QByteArray("text/html; charset=UTF-8") << utf8 << text;
    QTest::newRow("header, quoted") << QByteArray("text/html;charset=\"utf-8\"") << utf8 << text;
    QTest::newRow("header, Windows-1252") << QByteArray("text/html; charset=windows-1252") << cp1252 << text;
    // An ISO-8859-1 label must still map byte 0x80 to the euro sign, as Windows-1252 does.
    QTest::newRow("header, Latin-1 read as Windows-1252")
        << QByteArray("text/html; charset=ISO-8859-1") << cp1252 << text;
    QTest::newRow("meta charset") << QByteArray("text/html") << metaUtf8 + utf8 << QString::fromUtf8(metaUtf8) + text;
    QTest::newRow("meta http-equiv") << QByteArray() << httpEquivUtf8 + utf8 << QString::fromUtf8(httpEquivUtf8) + text;
    // The header's charset outranks a meta tag that names another one.
    QTest::newRow("header before meta") << QByteArray("text/html; charset=windows-1252")
                                        << "<meta charset=\"utf-8\">" + cp1252 << "<meta charset=\"utf-8\">" + text;
    // With no header charset, a UTF-8 byte-order mark selects UTF-8, and the mark itself is absent
    // from the expected text.
    QTest::newRow("byte order mark") << QByteArray() << "\xEF\xBB\xBF" + utf8 << text;
    // With no declaration at all, the expected text shows the bytes read as Windows-1252.
    QTest::newRow("none") << QByteArray("text/html") << cp1252 << text;
    QTest::newRow("unknown name") << QByteArray("text/html; charset=x-unbekannt") << cp1252 << text;
    // A meta tag after 1100 bytes of spaces is not looked for, so the Windows-1252 bytes decode as
    // the fallback.
    QTest::newRow("meta too late") << QByteArray() << QByteArray(1100, ' ') + metaUtf8 + cp1252
                                   << QString(1100, u' ') + QString::fromUtf8(metaUtf8) + text;
    // A meta tag whose name attribute is "charset" declares nothing.
    QTest::newRow("word charset in a text") << QByteArray() << "<meta name=\"charset\" content=\"x\">" + cp1252
                                            << "<meta name=\"charset\" content=\"x\">" + text;
}

void TestPageText::decode()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    // A piece size one larger than the body hands over the whole body as a single piece.
    QTEST(streamDecode(body, contentType, body.size() + 1), "text");
}

void TestPageText::decodesInPieces_data()
{
    // Every row of the plain decode table is also run cut into pieces.
    decode_data();

    // The text holds characters of two, three and four UTF-8 bytes; U+1F600 is a surrogate pair in
    // QString.
    const QString text = QStringLiteral("<td>m\u00e4rz \u20ac \U0001F600 \u0130</td>");
    const QByteArray utf8 = text.toUtf8();
    QTest::newRow("UTF-8, characters of two, three and four bytes")
        << QByteArray("text/html; charset=utf-8") << utf8 << text;
    QTest::newRow("UTF-8 by meta") << QByteArray() << "<meta charset=utf-8>" + utf8 << "<meta charset=utf-8>" + text;
    // The two leading marks are dropped, while the trailing one stays in the text as fromUtf8
    // keeps it.
    QTest::newRow("UTF-8, byte-order marks at the start and within")
        << QByteArray() << "\xEF\xBB\xBF\xEF\xBB\xBF" + utf8 + "\xEF\xBB\xBF"
        << QString::fromUtf8(utf8 + "\xEF\xBB\xBF");
    // Each byte of a broken sequence is one replacement character, wherever a piece ends.
    for (const QByteArray& broken : {QByteArray("a\xE2\x82"
                                                "b"),
                                     QByteArray("a\xF0\x9F\x98"),
                                     QByteArray("\x80\x80\x80\x80\x80"
                                                "a\xC3"),
                                     QByteArray("\xC0\xAF\xED\xA0\x80")}) {
        // QString::fromUtf8 on the whole buffer gives the expected replacement characters.
        QTest::addRow("UTF-8, broken %s", broken.toHex().constData())
            << QByteArray("text/html; charset=UTF-8") << broken << QString::fromUtf8(broken);
    }
    // These encoders write no byte-order mark, so the label alone chooses the byte order.
    QStringEncoder little(QStringConverter::Utf16LE);
    QStringEncoder big(QStringConverter::Utf16BE);
    QTest::newRow("UTF-16LE") << QByteArray("text/html; charset=utf-16le") << QByteArray(little(text)) << text;
    QTest::newRow("UTF-16BE") << QByteArray("text/html; charset=utf-16be") << QByteArray(big(text)) << text;
    // FF FE ahead of the text selects little-endian for a label without byte order.
    QTest::newRow("UTF-16 with byte-order mark")
        << QByteArray("text/html; charset=utf-16") << "\xFF\xFE" + QByteArray(little(text)) << text;
    // A surrogate without its other half is one replacement character, wherever a piece ends; a
    // pair cut by a piece's end stays a pair.
    const struct
    {
        const char* name;
        // Code units with the low byte first, so "3dd8" is the high half D83D and "00de" is the
        // low half DE00.
        QByteArray littleEndianHex;
        QString text;
    } loneHalves[] = {
        {"low half alone", "61003edf6200", QStringLiteral("a\uFFFDb")},
        {"high half before a letter", "61003dd86200", QStringLiteral("a\uFFFDb")},
        {"high half at the end", "61003dd8", QStringLiteral("a\uFFFD")},
        {"two high halves, then a low one", "3dd83dd800de", QStringLiteral("\uFFFD\U0001F600")},
        {"a whole pair", "61003dd800de6200", QStringLiteral("a\U0001F600b")},
    };
    // Every case is labelled utf-16le so that the raw bytes are read as little-endian.
    for (const auto& lone : loneHalves) {
        QTest::addRow("UTF-16LE, %s", lone.name)
            << QByteArray("text/html; charset=utf-16le") << QByteArray::fromHex(lone.littleEndianHex) << lone.text;
    }
}

// However a network cuts the body, within a character or a surrogate pair too, the pieces' texts
// give the whole body's text, and none but the last ends in the first half of a pair.
void TestPageText::decodesInPieces()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QCOMPARE(PageReference::decode(body, contentType), text);
    // Piece sizes from 1 to 9 put a cut at each offset inside a four-byte UTF-8 sequence and
    // inside a surrogate pair.
    for (qsizetype pieceBytes = 1; pieceBytes <= 9; ++pieceBytes) {
        QCOMPARE(streamDecode(body, contentType, pieceBytes), text);
    }
    // 65536 exceeds every body here, so this also checks a single piece.
    QCOMPARE(streamDecode(body, contentType, 65536), text);
}

// Random bodies have no known text, so each piecewise result is compared with the one-shot
// PageReference::decode of the same body.
void TestPageText::decodesRandomBodiesInPieces()
{
    // Given with its length: the bytes after the zero byte are drawn too.
    static const char raw[] = "a<>\x00\x80\xBF\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBB\xBF\xFE\xFF\xD8\xDC\xED\xA0";
    // The size comes from sizeof less the terminating zero, so the embedded zero byte and the
    // bytes after it stay in the pool.
    static const QByteArray bytes(raw, sizeof(raw) - 1);
    static const QByteArray contentTypes[] = {"charset=utf-8", "charset=utf-16le", "charset=utf-16be", "charset=utf-16",
                                              "charset=windows-1252"};
    // A fixed seed makes a failing body show up again on every run.
    QRandomGenerator random(20261213);
    for (int i = 0; i < 4000; ++i) {
        QByteArray body;
        // bounded(40) yields 0 to 39 bytes, so empty bodies are drawn too.
        for (int n = random.bounded(40); n > 0; --n) {
            body += bytes.at(random.bounded(int(bytes.size())));
        }
        // The content types are taken in turn, so each gets 800 of the 4000 bodies.
        const QByteArray& contentType = contentTypes[i % std::size(contentTypes)];
        // bounded(1, 12) gives piece sizes 1 to 11.
        const qsizetype pieceBytes = random.bounded(1, 12);
        QVERIFY2(streamDecode(body, contentType, pieceBytes) == PageReference::decode(body, contentType),
                 (contentType + " " + body.toHex() + " in pieces of " + QByteArray::number(pieceBytes)).constData());
    }
}

// The test runs with a QCoreApplication and needs no GUI.
QTEST_GUILESS_MAIN(TestPageText)
#include "tst_pagetext.moc"
