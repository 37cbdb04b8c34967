// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "page/normalizedtext.h"
#include "page/rowreader.h"
#include "page/trafficmonths.h"

#include <QStringView>

#include <optional>

/// Reads a page's text as it is added block by block: finds the marks in the normalized text,
/// hands the texts of the table's pieces to the rows, and reads no more as soon as the table and
/// the page's mark are known. Holds only the text not yet read, also of a label of megabytes.
class PageScanner
{
public:
    /// Adds the next block of the page's text. A block ends with a whole character: never between
    /// the two halves of a surrogate pair, unless the page ends there.
    void add(QStringView block);
    /// True once more text would change nothing.
    bool isDone() const { return m_refused || (m_tableRead && m_markFound); }
    /// The months once the whole page has been added; std::nullopt when it is no readable
    /// statistics page.
    std::optional<TrafficMonths> finish();

private:
    bool findMarks();
    void readTable();
    void readLongPiece();
    qsizetype lastSettledOpen();
    void dropReadText();

    NormalizedText m_text;
    RowReader m_rows;
    /// How much of the text has been searched for the marks.
    qsizetype m_searched = 0;
    /// Where the piece not yet read starts, once the table is open.
    qsizetype m_pieceStart = -1;
    /// How much of the piece at m_pieceStart is known to hold no ">".
    qsizetype m_pieceSearched = 0;
    /// Up to where the text has been searched for the "<" that ends a piece.
    qsizetype m_settled = -1;
    qsizetype m_tableEnd = -1;
    bool m_tableOpen = false;
    bool m_tableRead = false;
    bool m_markFound = false;
    bool m_refused = false;
};
