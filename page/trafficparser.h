// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "page/pagescanner.h"
#include "page/pagetext.h"
#include "page/trafficmonths.h"

#include <QByteArrayView>

#include <optional>

/// Reads a received statistics page into its monthly figures as its body arrives, in pieces cut
/// anywhere. The body is decoded in the charset that its Content-Type header or the page itself
/// declares (PageText::StreamDecoder), a block at a time, and each block's text is read as it comes;
/// the reader keeps neither the body nor its text, only what is not yet read and the months found.
/// Time grows linearly with the page, and reading stops once the table and the mark have been seen.
/// Beyond the months, the reader holds little memory, also for a label or a figure of megabytes:
/// text is read as it comes once its tag has ended, and a figure is kept only as far as its number
/// needs (FigureText).
///
/// The page is read in lower case with its line breaks removed. It must hold "<table", "</table" and
/// "traffic-auswertung"; only the stretch from the first "<table" to the first "</table" is read.
/// "</tr>" ends a row and "</th>" or "</td>" a cell (so does a tab written in the page); other tags
/// are removed, and a second ">" within one tag cuts off the rest up to the next "<"
/// (HtmlPieceReader). The first two rows are headings and the text after the last "</tr>" is no row;
/// the others are data rows, the current month first. Of each data row the first cell is the label,
/// kept as it stands, blanks included, and the second the traffic in MB: "." groups thousands and ","
/// is the decimal comma.
///
/// Beyond that:
/// - A page whose first "</table" stands before its first "<table" is refused.
/// - A data row without a second cell is left out: a row without cell end, or one whose only cell
///   end is followed by nothing but blanks (an empty row, a heading spanning the whole row). An
///   empty second cell reads as 0 MB.
/// - A page that leaves no data row is refused, so a result is never empty.
/// - Each row tells its figure's kind (figureKind()); the figure itself is read as above.
/// - All data rows are returned, however many; a chart that can number fewer rows shows the
///   newest ones.
class PageReader
{
public:
    /// contentType: the response's Content-Type header, which may name the charset.
    explicit PageReader(QByteArrayView contentType);

    /// Reads the next bytes of the body.
    void addBytes(QByteArrayView bytes);
    /// True once further bytes would change nothing: the table and the mark have been seen, or the
    /// page has been refused.
    bool isDone() const { return m_scanner.isDone(); }
    /// The months, oldest first (the current month last), once the whole body has been added;
    /// std::nullopt when it is no readable statistics page.
    std::optional<TrafficMonths> finish();

private:
    PageText::StreamDecoder m_decoder;
    PageScanner m_scanner;
};
