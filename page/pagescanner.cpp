// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/pagescanner.h"

#include "page/htmlsplit.h"

#include <algorithm>

namespace {

const QStringView TableStart = u"<table";
const QStringView TableEnd = u"</table";
const QStringView PageMark = u"traffic-auswertung";
// A piece of text this long is read as it comes, not once it is whole.
constexpr qsizetype LongPiece = 1 << 16;

} // namespace

void PageScanner::add(QStringView block)
{
    if (isDone()) {
        return;
    }
    m_text.add(block);
    if (!findMarks()) {
        m_refused = true;
        return;
    }
    readTable();
    dropReadText();
}

std::optional<TrafficMonths> PageScanner::finish()
{
    if (m_refused || !m_tableRead || !m_markFound) {
        return std::nullopt;
    }
    return m_rows.finish();
}

// Searches the new text, and the end of the old where a mark may span two blocks. False when the
// first "</table" stands before the first "<table".
bool PageScanner::findMarks()
{
    const QStringView text = m_text.text();
    const qsizetype from = std::max<qsizetype>(0, m_searched - (PageMark.size() - 1));
    m_searched = text.size();
    m_markFound = m_markFound || text.indexOf(PageMark, from) >= 0;
    if (!m_tableOpen) {
        const qsizetype open = text.indexOf(TableStart, from);
        const qsizetype close = text.indexOf(TableEnd, from);
        if (close >= 0 && (open < 0 || close < open)) {
            return false;
        }
        m_tableOpen = open >= 0;
        m_pieceStart = open;
        m_settled = open;
    }
    if (m_tableOpen && !m_tableRead) {
        m_tableEnd = text.indexOf(TableEnd, from);
    }
    return true;
}

void PageScanner::readTable()
{
    if (!m_tableOpen || m_tableRead) {
        return;
    }
    m_tableRead = m_tableEnd >= 0;
    const qsizetype end = m_tableRead ? m_tableEnd : lastSettledOpen();
    if (end >= m_pieceStart) {
        HtmlPieceReader pieces(m_text.text().sliced(m_pieceStart, end - m_pieceStart));
        while (pieces.next()) {
            m_rows.add(pieces.text());
        }
        m_pieceStart = end + 1;
        m_pieceSearched = 0;
    }
    if (!m_tableRead) {
        readLongPiece();
    }
}

// A piece is read once the next "<" ends it. One that runs over many blocks, a label of megabytes,
// would stay in the text whole until then: once its tag has ended, its text is handed on as it
// comes. What is left of it is then marked to read on the same way: after ">" as text, after ">>"
// as text cut off by a second ">". A mark is written over text already read, and only once the
// page's mark has been found, since it might cut one that spans blocks.
void PageScanner::readLongPiece()
{
    if (!m_markFound || m_settled - m_pieceStart <= LongPiece) {
        return;
    }
    const QStringView piece = m_text.text().sliced(m_pieceStart, m_settled - m_pieceStart);
    const qsizetype tagEnd = piece.indexOf(u'>', m_pieceSearched);
    if (tagEnd < 0) {
        // All text if no ">" comes before its end, else a tag: only its end tells.
        m_pieceSearched = piece.size();
        return;
    }
    const qsizetype textEnd = piece.indexOf(u'>', tagEnd + 1);
    m_rows.add(piece.sliced(tagEnd + 1, (textEnd < 0 ? piece.size() : textEnd) - tagEnd - 1));
    m_pieceStart = m_settled - (textEnd < 0 ? 1 : 2);
    m_pieceSearched = 0;
    for (qsizetype i = m_pieceStart; i < m_settled; ++i) {
        m_text.overwrite(i, u'>');
    }
}

// A "<" ends a piece only once the characters after it show that it starts no end tag that becomes
// a tab or a carriage return. Only the text added since the last look is searched, so that a piece
// spanning many blocks is not searched again and again. Returns the last such "<", or -1.
qsizetype PageScanner::lastSettledOpen()
{
    const QStringView text = m_text.text();
    const qsizetype from = std::max(m_pieceStart, m_settled);
    m_settled = std::max<qsizetype>(from, text.size() - 4);
    const qsizetype open = text.sliced(from, m_settled - from).lastIndexOf(u'<');
    return open < 0 ? -1 : from + open;
}

// Keeps the piece not yet read, and enough of the end for a mark that spans two blocks. A piece
// that spans many blocks is moved only once: then it starts the text.
void PageScanner::dropReadText()
{
    qsizetype count = std::max<qsizetype>(0, m_text.text().size() - (PageMark.size() - 1));
    if (m_tableOpen && !m_tableRead) {
        count = std::min(count, m_pieceStart);
        m_pieceStart -= count;
        m_settled -= count;
    }
    m_text.dropFront(count);
    m_searched -= count;
}
