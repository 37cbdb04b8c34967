// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/pagetext.h"

#include "util/cp1252.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>

namespace PageText {

namespace {

// Qt's UTF-16 decoder keeps a surrogate that has no other half. It is no character: it becomes
// U+FFFD, as bytes that form no character of UTF-8 do, so that the page's text is well-formed and
// lowering it gives the same text whether done at once or in parts.
void replaceLoneSurrogates(QChar* begin, QChar* end)
{
    for (QChar* c = begin; c != end; ++c) {
        if (c->isHighSurrogate() && c + 1 != end && (c + 1)->isLowSurrogate()) {
            ++c;
        } else if (c->isSurrogate()) {
            *c = QChar::ReplacementCharacter;
        }
    }
}

// Browsers look for the declaration in the first 1024 bytes of the page; so do we.
constexpr qsizetype PrescanBytes = StreamDecoder::PrescanBytes;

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

namespace {

QByteArray declaredCharset(QByteArrayView head, QByteArrayView contentType)
{
    const QByteArray charset = charsetOfContentType(contentType);
    return charset.isEmpty() ? charsetOfPage(head) : charset;
}

} // namespace

CharsetChoice chooseCharset(QByteArrayView head, QByteArrayView contentType)
{
    if (head.startsWith("\xEF\xBB\xBF")) {
        return {Charset::Utf8, 3};
    }
    const QByteArray charset = declaredCharset(head, contentType);
    if (charset == "utf-8" || charset == "utf8") {
        return {Charset::Utf8, 0};
    }
    if (charset == "utf-16" || charset == "utf-16le" || charset == "utf-16be") {
        return {Charset::Utf16, 0};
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
    if (charset == "utf-16" || charset == "utf-16le" || charset == "utf-16be") {
        QStringDecoder decoder(charset == "utf-16be"   ? QStringConverter::Utf16BE
                               : charset == "utf-16le" ? QStringConverter::Utf16LE
                                                       : QStringConverter::Utf16);
        QString text = decoder.decode(body);
        replaceLoneSurrogates(text.data(), text.data() + text.size());
        return text;
    }
    return Cp1252::decode(body);
}

namespace {

bool isUtf8Continuation(char byte)
{
    return (quint8(byte) & 0xC0) == 0x80;
}

} // namespace

BlockDecoder::BlockDecoder(QByteArrayView body, QByteArrayView contentType)
    : m_body(body)
{
    // The same choice as decode()'s, each block then decoded the same way.
    if (body.startsWith("\xEF\xBB\xBF")) {
        m_charset = Charset::Utf8;
        m_pos = 3;
        return;
    }
    QByteArray charset = charsetOfContentType(contentType);
    if (charset.isEmpty()) {
        charset = charsetOfPage(body);
    }
    if (charset == "utf-8" || charset == "utf8") {
        m_charset = Charset::Utf8;
    } else if (charset == "utf-16" || charset == "utf-16le" || charset == "utf-16be") {
        m_charset = Charset::Utf16;
        m_decoder = QStringDecoder(charset == "utf-16be"   ? QStringConverter::Utf16BE
                                   : charset == "utf-16le" ? QStringConverter::Utf16LE
                                                           : QStringConverter::Utf16);
    }
}

// Where the block from m_pos ends. UTF-8 blocks are decoded each on its own, which gives the
// whole body's text only where no character's bytes are cut: a block ends before a byte that
// starts a character or stands alone. Of UTF-16 the decoder keeps what it has not finished, but a
// block of whole code units keeps it simple.
qsizetype BlockDecoder::blockEnd(qsizetype blockBytes) const
{
    qsizetype end = std::min(m_body.size(), m_pos + std::max<qsizetype>(blockBytes, 4));
    if (end == m_body.size()) {
        return end;
    }
    if (m_charset == Charset::Utf8) {
        // A character has at most three bytes after its first: behind four continuation bytes
        // in a row no character is cut either.
        for (qsizetype back = 0; back < 4; ++back) {
            if (!isUtf8Continuation(m_body[end - back])) {
                return end - back;
            }
        }
    } else if (m_charset == Charset::Utf16) {
        end -= end % 2;
    }
    return end;
}

void BlockDecoder::decodeNext(qsizetype blockBytes, QString& text)
{
    const qsizetype end = blockEnd(blockBytes);
    const QByteArrayView block = m_body.sliced(m_pos, end - m_pos);
    m_pos = end;

    // No character set here gives more characters than bytes; the decoders ask for a little room beyond.
    text.resize(block.size() + 4);
    QChar* const out = text.data();
    QChar* at = out;
    if (m_heldHalf != 0) {
        *at++ = QChar(m_heldHalf);
        m_heldHalf = 0;
    }
    switch (m_charset) {
    case Charset::Windows1252:
        at = std::transform(block.begin(), block.end(), at, [](char byte) { return Cp1252::toUnicode(quint8(byte)); });
        break;
    case Charset::Utf8: {
        // Each block as QString::fromUtf8 decodes the whole body: a byte-order mark is passed over
        // at the start of the first block only.
        using Flag = QStringConverter::Flag;
        QStringDecoder decoder(QStringConverter::Utf8, m_started ? Flag::Stateless | Flag::ConvertInitialBom
                                                                 : QStringConverter::Flags(Flag::Stateless));
        at = decoder.appendToBuffer(at, block);
        break;
    }
    case Charset::Utf16:
        at = m_decoder.appendToBuffer(at, block);
        break;
    }
    m_started = true;
    qsizetype size = at - out;
    if (!atEnd() && size > 0 && out[size - 1].isHighSurrogate()) {
        m_heldHalf = out[size - 1].unicode();
        --size;
    }
    if (m_charset == Charset::Utf16) {
        replaceLoneSurrogates(out, out + size);
    }
    text.truncate(size);
}

StreamDecoder::StreamDecoder(QByteArrayView contentType)
    : m_contentType(contentType.toByteArray())
{}

// The same choice as decode()'s; returns the bytes of a byte-order mark to pass over.
qsizetype StreamDecoder::chooseCharset(QByteArrayView head)
{
    m_chosen = true;
    const CharsetChoice choice = PageText::chooseCharset(head, m_contentType);
    m_charset = choice.charset;
    if (m_charset == Charset::Utf16) {
        const QByteArray charset = declaredCharset(head, m_contentType);
        m_utf16 = QStringDecoder(charset == "utf-16be"   ? QStringConverter::Utf16BE
                                 : charset == "utf-16le" ? QStringConverter::Utf16LE
                                                         : QStringConverter::Utf16);
    }
    return choice.bomBytes;
}

void StreamDecoder::decode(QByteArrayView bytes, QString& text)
{
    if (m_chosen) {
        decodeBytes(bytes, false, text);
        return;
    }
    if (m_held.isEmpty() && bytes.size() >= PrescanBytes) {
        decodeBytes(bytes.sliced(chooseCharset(bytes)), false, text);
        return;
    }
    m_held.append(bytes);
    if (m_held.size() < PrescanBytes) {
        text.resize(0);
        return;
    }
    const QByteArray head = std::exchange(m_held, QByteArray());
    decodeBytes(QByteArrayView(head).sliced(chooseCharset(head)), false, text);
}

void StreamDecoder::finish(QString& text)
{
    const QByteArray held = std::exchange(m_held, QByteArray());
    const qsizetype skip = m_chosen ? 0 : chooseCharset(held);
    decodeBytes(QByteArrayView(held).sliced(std::min(skip, held.size())), true, text);
}

void StreamDecoder::decodeBytes(QByteArrayView bytes, bool last, QString& text)
{
    QByteArray joined;
    if (m_charset == Charset::Utf8) {
        // UTF-8 is decoded piece by piece, each on its own, which gives the whole body's text only
        // where no character's bytes are cut: a piece ends before a byte that starts a character or
        // stands alone, and the bytes from there wait for the next piece. A character has at most
        // three bytes after its first: behind three continuation bytes no character is cut either.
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
    }

    // No character set here gives more characters than bytes; the decoders ask for a little room beyond.
    text.resize(bytes.size() + 4);
    QChar* const out = text.data();
    QChar* at = out;
    if (m_heldHalf != 0) {
        *at++ = QChar(m_heldHalf);
        m_heldHalf = 0;
    }
    switch (m_charset) {
    case Charset::Windows1252: {
        // A table at hand: a long page has millions of bytes to look up.
        static const std::array<char16_t, 256> table = [] {
            std::array<char16_t, 256> characters{};
            for (int byte = 0; byte < 256; ++byte) {
                characters[byte] = Cp1252::toUnicode(quint8(byte)).unicode();
            }
            return characters;
        }();
        char16_t* const text16 = reinterpret_cast<char16_t*>(at);
        at = reinterpret_cast<QChar*>(
            std::transform(bytes.begin(), bytes.end(), text16, [](char byte) { return table[quint8(byte)]; }));
        break;
    }
    case Charset::Utf8: {
        // As QString::fromUtf8 decodes the whole body: a byte-order mark is passed over at its start only.
        using Flag = QStringConverter::Flag;
        QStringDecoder decoder(QStringConverter::Utf8, m_started ? Flag::Stateless | Flag::ConvertInitialBom
                                                                 : QStringConverter::Flags(Flag::Stateless));
        at = decoder.appendToBuffer(at, bytes);
        break;
    }
    case Charset::Utf16:
        at = m_utf16.appendToBuffer(at, bytes);
        break;
    }
    m_started = m_started || !bytes.isEmpty();
    qsizetype size = at - out;
    if (!last && size > 0 && out[size - 1].isHighSurrogate()) {
        m_heldHalf = out[size - 1].unicode();
        --size;
    }
    if (m_charset == Charset::Utf16) {
        replaceLoneSurrogates(out, out + size);
    }
    text.truncate(size);
}

} // namespace PageText
