/*
 * Turns a received page's bytes into text. A UTF-8 byte order mark takes precedence, then the
 * charset named in the Content-Type value, then one declared in a <meta> tag within the first 1024
 * bytes. Both lookups go through charsetAfter, which lower-cases its input, so decode compares
 * against lower-case names only. Any name other than the UTF-8 and UTF-16 ones falls back to
 * Cp1252::decode.
 */
#include "util/pagetext.h"

#include "util/cp1252.h"

#include <QStringDecoder>

#include <algorithm>

namespace PageText {

namespace {

// Browsers look for the declaration in the first 1024 bytes of the page; so do we.
constexpr qsizetype PrescanBytes = 1024;

// The value after "charset=" in text, up to a quote, blank, ";" or ">".
QByteArray charsetAfter(QByteArrayView text)
{
    const QByteArray lower = text.toByteArray().toLower();
    const qsizetype at = lower.indexOf("charset");
    if (at < 0) {
        return {};
    }
    // 7 is the length of "charset", and blanks may stand on either side of "=". For example, '
    // Charset = "UTF-8"' gives utf-8.
    qsizetype pos = at + 7;
    while (pos < lower.size() && (lower[pos] == ' ' || lower[pos] == '\t')) {
        ++pos;
    }
    if (pos >= lower.size() || lower[pos] != '=') {
        return {};
    }
    ++pos;
    while (pos < lower.size() && (lower[pos] == ' ' || lower[pos] == '\t' || lower[pos] == '"' || lower[pos] == '\'')) {
        ++pos;
    }
    qsizetype end = pos;
    // A "/" also ends the name, so the slash of a self-closing tag stays out of it.
    while (end < lower.size() && !QByteArrayView(" \t\r\n\"';>/").contains(lower[end])) {
        ++end;
    }
    return lower.mid(pos, end - pos);
}

} // namespace

QByteArray charsetOfContentType(QByteArrayView contentType)
{
    return charsetAfter(contentType);
}

QByteArray charsetOfPage(QByteArrayView page)
{
    const QByteArray head = page.first(std::min(page.size(), PrescanBytes)).toByteArray().toLower();
    // Each <meta> tag is scanned up to its ">", or to the end of the 1024 bytes if it has none;
    // the first tag that names a charset wins.
    for (qsizetype meta = head.indexOf("<meta"); meta >= 0; meta = head.indexOf("<meta", meta + 5)) {
        const qsizetype close = head.indexOf('>', meta);
        const QByteArray charset =
            charsetAfter(QByteArrayView(head).sliced(meta, (close < 0 ? head.size() : close) - meta));
        if (!charset.isEmpty()) {
            return charset;
        }
    }
    return {};
}

QString decode(QByteArrayView body, QByteArrayView contentType)
{
    if (body.startsWith("\xEF\xBB\xBF")) {
        return QString::fromUtf8(body.sliced(3));
    }
    QByteArray charset = charsetOfContentType(contentType);
    if (charset.isEmpty()) {
        charset = charsetOfPage(body);
    }
    if (charset == "utf-8" || charset == "utf8") {
        return QString::fromUtf8(body);
    }
    // A plain "utf-16" leaves the byte order to the decoder.
    if (charset == "utf-16" || charset == "utf-16le" || charset == "utf-16be") {
        QStringDecoder decoder(charset == "utf-16be"   ? QStringConverter::Utf16BE
                               : charset == "utf-16le" ? QStringConverter::Utf16LE
                                                       : QStringConverter::Utf16);
        return decoder.decode(body);
    }
    return Cp1252::decode(body);
}

} // namespace PageText
