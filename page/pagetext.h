// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

/// The text of a received web page in the character set it declares.
namespace PageText {

/// The character set named by a Content-Type value ("text/html; charset=UTF-8"), in lower case;
/// empty when it names none.
QByteArray charsetOfContentType(QByteArrayView contentType);
/// The character set a page declares in its head (<meta charset> or <meta http-equiv
/// content="...; charset=...">), in lower case; empty when it declares none.
QByteArray charsetOfPage(QByteArrayView page);
/// body as text: in the character set of contentType, else the one the page declares, else
/// Windows-1252. UTF-8 and UTF-16 are read as such; every other name, and ISO-8859-1 and ASCII
/// among them, as Windows-1252, as browsers do. What is no character in UTF-8 or UTF-16 (a byte
/// that starts none, a surrogate without its other half) becomes U+FFFD.
QString decode(QByteArrayView body, QByteArrayView contentType);

/// The character sets a page is read in; every name other than UTF-8 and UTF-16 is read as Windows-1252.
enum class Charset { Windows1252, Utf8, Utf16 };

/// The character set decode() reads a body in, chosen from contentType and head, the body's first
/// bytes (PrescanBytes of them, or the whole body where it is shorter); bomBytes is the length of the
/// UTF-8 byte-order mark that starts the body and is no text, or 0.
struct CharsetChoice
{
    Charset charset = Charset::Windows1252;
    qsizetype bomBytes = 0;
};
CharsetChoice chooseCharset(QByteArrayView head, QByteArrayView contentType);

/// decode() block by block, so that a long page never exists as text all at once: the blocks'
/// texts one after the other are the text decode() gives. Holds a view of the body, which has to
/// stay unchanged while the decoder is in use.
class BlockDecoder
{
public:
    BlockDecoder(QByteArrayView body, QByteArrayView contentType);

    bool atEnd() const { return m_pos >= m_body.size(); }
    /// Replaces text by the text of the next block of about blockBytes bytes, reusing text's
    /// storage. A block's text ends with a whole character: never within a character's bytes and,
    /// unless the body ends there, never between the two halves of a surrogate pair.
    void decodeNext(qsizetype blockBytes, QString& text);

private:
    qsizetype blockEnd(qsizetype blockBytes) const;

    QByteArrayView m_body;
    qsizetype m_pos = 0;
    Charset m_charset = Charset::Windows1252;
    QStringDecoder m_decoder;
    /// The first half of a surrogate pair that the last block ended with, held for the next; or 0.
    char16_t m_heldHalf = 0;
    bool m_started = false;
};

/// decode() of a body that arrives in pieces cut anywhere: the texts that decode() gives one after
/// the other, and then the one finish() gives, are the text decode() gives of the whole body. Keeps
/// only the bytes of a character not yet complete, and the head of the body until the character set
/// is known.
class StreamDecoder
{
public:
    explicit StreamDecoder(QByteArrayView contentType);

    /// Replaces text by the text of the whole characters that bytes complete, reusing text's
    /// storage. Nothing comes out before the first PrescanBytes bytes are there, in which the page
    /// may declare its character set; no text ends between the two halves of a surrogate pair.
    void decode(QByteArrayView bytes, QString& text);
    /// Replaces text by what is left once the body has ended.
    void finish(QString& text);

    /// The bytes at the page's start in which its own declaration of the character set counts.
    static constexpr qsizetype PrescanBytes = 1024;

private:
    qsizetype chooseCharset(QByteArrayView head);
    void decodeBytes(QByteArrayView bytes, bool last, QString& text);

    QByteArray m_contentType;
    bool m_chosen = false;
    /// The head of the body until the character set is chosen, then the bytes of a character cut
    /// off at the end of the last piece.
    QByteArray m_held;
    Charset m_charset = Charset::Windows1252;
    QStringDecoder m_utf16;
    /// The first half of a surrogate pair that the last text ended with, held for the next; or 0.
    char16_t m_heldHalf = 0;
    bool m_started = false;
};

} // namespace PageText
