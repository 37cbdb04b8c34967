// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/pagetext.h"

#include "util/cp1252.h"

#include <algorithm>
#include <utility>

namespace PageText {

namespace {

// Browsers look for the declaration in the first 1024 bytes of the page; so do we.
constexpr qsizetype PrescanBytes = StreamDecoder::PrescanBytes;

const QByteArrayView Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The value after "charset=" in text, up to a quote, blank, ";" or ">".
QByteArray charsetAfter(QByteArrayView text)
{
    const QByteArray lower = text.toByteArray().toLower();
    const qsizetype at = lower.indexOf("charset");
    if (at < 0) {
        return {};
    }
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
    while (end < lower.size() && !QByteArrayView(" \t\r\n\"';>/").contains(lower[end])) {
        ++end;
    }
    return lower.mid(pos, end - pos);
}

bool isUtf8Continuation(char byte)
{
    return (quint8(byte) & 0xC0) == 0x80;
}

// Qt's UTF-16 decoder keeps a surrogate that has no other half. It is no character: it becomes
// U+FFFD, as bytes that form no character of UTF-8 do, so that the page's text is well-formed and
// lowering it gives the same text whether done at once or in parts.
void replaceLoneSurrogates(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
}

} // namespace

QByteArray charsetOfContentType(QByteArrayView contentType)
{
    return charsetAfter(contentType);
}

QByteArray charsetOfPage(QByteArrayView page)
{
    const QByteArray head = page.first(std::min(page.size(), PrescanBytes)).toByteArray().toLower();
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

StreamDecoder::StreamDecoder(QByteArrayView contentType)
    : m_contentType(contentType.toByteArray())
{}

QString StreamDecoder::decode(QByteArrayView bytes)
{
    if (m_chosen) {
        return decodeChosen(bytes, false);
    }
    m_held.append(bytes);
    return m_held.size() < PrescanBytes ? QString() : decodeHead(false);
}

QString StreamDecoder::finish()
{
    return m_chosen ? decodeChosen({}, true) : decodeHead(true);
}

// Chooses the character set from the Content-Type and the head the body starts with, then decodes
// the head, without the byte-order mark that chose UTF-8.
QString StreamDecoder::decodeHead(bool last)
{
    m_chosen = true;
    const QByteArray head = std::exchange(m_held, QByteArray());
    if (head.startsWith(Utf8ByteOrderMark)) {
        m_charset = Charset::Utf8;
        return decodeChosen(QByteArrayView(head).sliced(Utf8ByteOrderMark.size()), last);
    }
    QByteArray charset = charsetOfContentType(m_contentType);
    if (charset.isEmpty()) {
        charset = charsetOfPage(head);
    }
    if (charset == "utf-8" || charset == "utf8") {
        m_charset = Charset::Utf8;
    } else if (charset == "utf-16" || charset == "utf-16le" || charset == "utf-16be") {
        m_charset = Charset::Utf16;
        m_utf16 = QStringDecoder(charset == "utf-16be"   ? QStringConverter::Utf16BE
                                 : charset == "utf-16le" ? QStringConverter::Utf16LE
                                                         : QStringConverter::Utf16);
    }
    return decodeChosen(head, last);
}

QString StreamDecoder::decodeChosen(QByteArrayView bytes, bool last)
{
    switch (m_charset) {
    case Charset::Utf8:
        return decodeUtf8(bytes, last);
    case Charset::Utf16:
        return decodeUtf16(bytes, last);
    case Charset::Windows1252:
        break;
    }
    return Cp1252::decode(bytes);
}

// Each piece is decoded on its own, which gives the whole body's text only where no character's
// bytes are cut: a piece ends before a byte that starts a character or stands alone, and the bytes
// from there wait for the next piece. A character has at most three bytes after its first: behind
// three continuation bytes no character is cut either.
QString StreamDecoder::decodeUtf8(QByteArrayView bytes, bool last)
{
    QByteArray joined;
    if (!m_held.isEmpty()) {
        joined = std::exchange(m_held, QByteArray());
        joined.append(bytes);
        bytes = joined;
    }
    if (!last) {
        for (qsizetype at = bytes.size() - 1; at >= 0 && at >= bytes.size() - 3; --at) {
            if (!isUtf8Continuation(bytes[at])) {
                m_held = bytes.sliced(at).toByteArray();
                bytes = bytes.first(at);
                break;
            }
        }
    }
    // As QString::fromUtf8 decodes the whole body: a byte-order mark is passed over at its start only.
    using Flag = QStringConverter::Flag;
    QStringDecoder decoder(QStringConverter::Utf8, m_started ? Flag::Stateless | Flag::ConvertInitialBom
                                                             : QStringConverter::Flags(Flag::Stateless));
    m_started = m_started || !bytes.isEmpty();
    return decoder.decode(bytes);
}

QString StreamDecoder::decodeUtf16(QByteArrayView bytes, bool last)
{
    QString text = m_heldHalf != 0 ? QString(QChar(std::exchange(m_heldHalf, 0))) : QString();
    text += m_utf16.decode(bytes);
    if (!last && !text.isEmpty() && text.back().isHighSurrogate()) {
        m_heldHalf = text.back().unicode();
        text.chop(1);
    }
    replaceLoneSurrogates(text);
    return text;
}

} // namespace PageText
