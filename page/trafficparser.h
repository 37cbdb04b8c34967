// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

/// What a month's figure was written as, beyond the value it reads as.
enum class FigureKind {
    Number,       ///< a number, or no number at all, which reads as 0
    NotFinite,    ///< a value that is no finite number: "nan", "inf" or "infinity", which read as 0
    BeyondSingle, ///< a number beyond the largest single-precision figure, which reads as that figure
};

/// One month of the statistics table.
struct TrafficRow
{
    QString label;
    float trafficMB = 0.0f;
    FigureKind figure = FigureKind::Number;
    bool operator==(const TrafficRow&) const = default;
};
Q_DECLARE_TYPEINFO(TrafficRow, Q_RELOCATABLE_TYPE);

/// The kind of a figure whose text, with "." as decimal point, the number reader reads as value
/// (before rounding to single precision). A text that starts, after blanks and a sign, with the
/// word "nan", "inf" or "infinity" (in any case) is NotFinite.
FigureKind figureKind(QStringView text, double value);

/// Reads a statistics page into its monthly figures, oldest month first (the current month is the
/// last entry). Returns std::nullopt when the text is not a readable statistics page.
/// yieldEvents, when given, is called after every few ten thousand characters read, so a caller can
/// keep its window responsive; it must leave the page's text alone. Time grows linearly with the
/// page, and reading stops once the table and the mark have been seen. Beyond the rows it returns,
/// the reader holds little memory, also for a label or a figure of megabytes: text is read as it
/// comes once its tag has ended, and a figure is kept only as far as its number needs (FigureText).
///
/// The page is read in lower case with its line breaks removed. It must hold "<table", "</table" and
/// "traffic-auswertung"; only the stretch from the first "<table" to the first "</table" is read.
/// "</tr>" ends a row and "</th>" or "</td>" a cell (so does a tab written in the page); other tags
/// are removed, and a second ">" within one tag cuts off the rest up to the next "<". The first two
/// rows are headings and the text after the last "</tr>" is no row; the others are data rows, the
/// current month first. Of each data row the first cell is the label, kept as it stands, blanks
/// included, and the second the traffic in MB: "." groups thousands and "," is the decimal comma.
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
std::optional<QList<TrafficRow>> parseTrafficPage(QStringView page, const std::function<void()>& yieldEvents = {});

/// parseTrafficPage of a received body, decoded in the charset its Content-Type header or the page
/// itself declares (Windows-1252 where none is declared). The body is decoded block by block as the
/// reading goes, so its text never exists all at once.
std::optional<QList<TrafficRow>> readStatisticsPage(QByteArrayView body, QByteArrayView contentType);
