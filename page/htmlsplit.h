// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

/// Walks html piece by piece: the first piece is the text before the first "<", every further piece
/// the text after a "<" up to the next one. Each piece is cut into a tag (the part before its first
/// ">") and a text (the part between its first and second ">"); a piece without ">" is all text, and
/// whatever follows a second ">" in the same piece is lost. splitUnsplitHtmlString and the page
/// parser both cut html this way. The reader keeps a view of html, which must outlive it.
class HtmlPieceReader
{
public:
    explicit HtmlPieceReader(QStringView html)
        : m_html(html)
    {}

    /// Moves to the next piece; false once the last piece has been read.
    bool next();
    /// Number of the current piece, from 0.
    qsizetype index() const { return m_index; }
    /// The piece has a ">", so it has a tag.
    bool hasTag() const { return m_hasTag; }
    /// The tag of the current piece without its "<" and ">"; empty when the piece has none.
    QStringView tagName() const { return m_tag; }
    /// The text of the current piece.
    QStringView text() const { return m_text; }

private:
    QStringView m_html;
    qsizetype m_next = 0;
    qsizetype m_index = -1;
    bool m_hasTag = false;
    QStringView m_tag;
    QStringView m_text;
};

/// Splits html into tags and the texts between them (mode 0), or joins tags and texts back into
/// html (mode 1). Both lists are re-created with one entry per "<" plus one. yieldEvents, when
/// given, is called after entries 0, 32, 64, ... Returns false for an unknown mode, which changes
/// nothing.
bool splitUnsplitHtmlString(QString& html, QStringList& tags, QStringList& texts, int mode,
                            const std::function<void()>& yieldEvents = {});
