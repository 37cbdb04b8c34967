// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pagereference.h"

#include "page/figuretext.h"
#include "page/pagetext.h"
#include "page/trafficparser.h"
#include "util/cp1252.h"
#include "util/numbers.h"

#include <QStringDecoder>

namespace PageReference {

QString decode(QByteArrayView body, QByteArrayView contentType)
{
    // A UTF-8 byte-order mark is checked before any declared character set, so it wins even when
    // the content type names another one; sliced(3) drops the three mark bytes, so the text never
    // starts with U+FEFF.
    if (body.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(body.sliced(3));
    }
    QByteArray charset = PageText::charsetOfContentType(contentType);
    if (charset.isEmpty()) {
        // The page's own declaration is asked only when the content type names no character set.
        charset = PageText::charsetOfPage(body);
    }
    // Names are compared exactly as the PageText helpers return them; any spelling not listed here
    // falls through to Windows-1252.
    if (charset == "utf-8" || charset == "utf8") {
        return QString::fromUtf8(body);
    }
    if (charset == "utf-16" || charset == "utf-16le" || charset == "utf-16be") {
        // Plain "utf-16" uses QStringConverter::Utf16, which takes the byte order from a
        // byte-order mark; the two named orders are read as named.
        QStringDecoder decoder(charset == "utf-16be"   ? QStringConverter::Utf16BE
                               : charset == "utf-16le" ? QStringConverter::Utf16LE
                                                       : QStringConverter::Utf16);
        QString text = decoder.decode(body);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
            } else if (text[i].isSurrogate()) {
                text[i] = QChar::ReplacementCharacter;
            }
        }
        return text;
    }
    return Cp1252::decode(body);
}

HtmlSplit splitHtml(const QString& html)
{
    HtmlSplit split;
    // The first piece is the text before the first "<". For example, "a<b>c<d" splits into "a",
    // "b>c" and "d", giving the tags "", "<b>", "" and the texts "a", "c", "d".
    for (const QString& piece : html.split(u'<')) {
        const QStringList parts = piece.split(u'>');
        if (parts.size() == 1) {
            split.tags.append(QString());
            split.texts.append(piece);
        } else {
            split.tags.append(u'<' + parts[0] + u'>');
            split.texts.append(parts[1]);
        }
    }
    return split;
}

std::optional<Rows> readText(const QString& page)
{
    // The text is lowered so that "<TABLE" and "</TD>" match the lowercase searches. Its CR and LF
    // are removed so that the page's own line breaks are not taken for the CR row separators put
    // in below.
    QString text = page.toLower();
    text.remove(u'\n');
    text.remove(u'\r');
    const qsizetype open = text.indexOf(u"<table");
    const qsizetype close = text.indexOf(u"</table");
    // The mark may stand anywhere in the lowered text, such as the title. A closing tag found
    // before the first opening tag refuses the page.
    if (open < 0 || close < open || !text.contains(u"traffic-auswertung")) {
        return std::nullopt;
    }
    QString table = text.mid(open, close - open);
    // Row ends become CR and cell ends become tabs. Once the tags are dropped by joining only the
    // texts, rows and cells can be cut with plain splits.
    table.replace(QStringLiteral("</tr>"), QStringLiteral("\r"));
    table.replace(QStringLiteral("</th>"), QStringLiteral("\t"));
    table.replace(QStringLiteral("</td>"), QStringLiteral("\t"));
    const QStringList rowTexts = splitHtml(table).texts.join(QString()).split(u'\r');
    Rows rows;
    // The first two entries are the heading rows, and the last is whatever follows the last
    // "</tr>". With three months the list has 6 entries, so r runs 4, 3, 2, which reverses the
    // current-month-first order. The label cells[0] is kept lowered and untrimmed.
    for (qsizetype r = rowTexts.size() - 2; r >= 2; --r) {
        const QStringList cells = rowTexts[r].split(u'\t');
        // A row with one cell splits into two parts, the second of them empty, so it is skipped. A
        // full month row of three cells splits into four parts.
        if (cells.size() < 2 || (cells.size() == 2 && cells[1].trimmed().isEmpty())) {
            continue;
        }
        QString figure = cells[1];
        // German notation is turned into a decimal point: "1.048,30 mb" becomes "1048.30 mb". Both
        // readFigure and figureKind see this converted text.
        figure.remove(u'.').replace(u',', u'.');
        rows.append({cells[0], Numbers::readFigure(figure), figureKind(figure, Numbers::readNumber(figure))});
    }
    // A table that holds no month rows is refused in the same way as a missing table.
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows;
}

std::optional<Rows> readBody(QByteArrayView body, QByteArrayView contentType)
{
    return readText(decode(body, contentType));
}

std::optional<Rows> programReading(QByteArrayView body, QByteArrayView contentType)
{
    // The whole body goes to the reader in a single addBytes call before finish(); an empty result
    // from finish() passes through as std::nullopt.
    PageReader reader(contentType);
    reader.addBytes(body);
    const std::optional<TrafficMonths> months = reader.finish();
    return months ? std::optional(months->toList()) : std::nullopt;
}

QString streamDecode(QByteArrayView body, QByteArrayView contentType, qsizetype pieceBytes)
{
    PageText::StreamDecoder decoder(contentType);
    QString text;
    // The body is cut into slices of pieceBytes each, the last slice shorter: 10 bytes with
    // pieceBytes 4 give 4, 4 and 2. pieceBytes must be above zero, since at zero pos never
    // advances.
    for (qsizetype pos = 0; pos < body.size(); pos += pieceBytes) {
        const QString piece = decoder.decode(body.sliced(pos, std::min(pieceBytes, body.size() - pos)));
        // The marker replaces the whole result, so the result can never equal the text from
        // decode().
        if (!piece.isEmpty() && piece.back().isHighSurrogate()) {
            return QStringLiteral("<a text ends in half a pair>");
        }
        text += piece;
    }
    // finish() returns what the decoder still holds after the last piece.
    return text + decoder.finish();
}

} // namespace PageReference
