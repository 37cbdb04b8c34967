// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringView>

/// Walks html piece by piece, as the page reader cuts a table into tags and texts: the first piece
/// is the text before the first "<", every further piece the text after a "<" up to the next one.
/// The part of a piece before its first ">" is a tag, which is dropped; the text is the part
/// between its first and second ">". A piece without ">" is all text, and whatever follows a
/// second ">" in the same piece is lost. The reader keeps a view of html, which must outlive it.
class HtmlPieceReader
{
public:
    explicit HtmlPieceReader(QStringView html)
        : m_html(html)
    {}

    /// Moves to the next piece; false once the last piece has been read.
    bool next();
    /// The text of the current piece.
    QStringView text() const { return m_text; }

private:
    QStringView m_html;
    qsizetype m_next = 0;
    QStringView m_text;
};
