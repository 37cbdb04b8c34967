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

/// The text of a body that arrives in pieces cut anywhere: in the character set of the Content-Type,
/// else the one the page declares in its first PrescanBytes bytes, else Windows-1252. UTF-8 (also
/// where a UTF-8 byte-order mark starts the body, whatever is declared) and UTF-16 are read as such;
/// every other name, ISO-8859-1 and ASCII among them, as Windows-1252, as browsers do. What is no
/// character in UTF-8 or UTF-16 (a byte that starts none, a surrogate without its other half)
/// becomes U+FFFD. The texts that decode() gives one after the other, and then the one finish()
/// gives, are the whole body's text, however the body is cut. Keeps only the bytes of a character
/// not yet complete, and the head of the body until the character set is known.
class StreamDecoder
{
public:
    explicit StreamDecoder(QByteArrayView contentType);

    /// The text of the whole characters that bytes complete. Nothing comes out before the first
    /// PrescanBytes bytes are there; no text ends between the two halves of a surrogate pair.
    QString decode(QByteArrayView bytes);
    /// The text of what is left once the body has ended.
    QString finish();

    /// The bytes at the page's start in which its own declaration of the character set counts.
    static constexpr qsizetype PrescanBytes = 1024;

private:
    enum class Charset { Windows1252, Utf8, Utf16 };

    QString decodeHead(bool last);
    QString decodeChosen(QByteArrayView bytes, bool last);
    QString decodeUtf8(QByteArrayView bytes, bool last);
    QString decodeUtf16(QByteArrayView bytes, bool last);

    QByteArray m_contentType;
    bool m_chosen = false;
    Charset m_charset = Charset::Windows1252;
    /// The head of the body until the character set is chosen, then the bytes of a character cut
    /// off at the end of the last piece.
    QByteArray m_held;
    QStringDecoder m_utf16;
    /// The first half of a surrogate pair that the last text ended with, held for the next; or 0.
    char16_t m_heldHalf = 0;
    bool m_started = false;
};

} // namespace PageText
