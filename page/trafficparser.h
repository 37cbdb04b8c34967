// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "page/largearray.h"

/// What a month's figure was written as, beyond the value it reads as.
enum class FigureKind : quint8 {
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

/// The months a page reader found, oldest first (the current month last), kept compactly: a page may
/// hold millions of them. Each month takes its label's characters, one byte each where they are all
/// Latin-1, and a few bytes more. Copies share the months until one of them adds one.
class TrafficMonths
{
public:
    TrafficMonths();
    qsizetype size() const { return m_store->months.size(); }
    bool isEmpty() const { return m_store->months.isEmpty(); }
    /// The month at index, 0 the oldest.
    TrafficRow at(qsizetype index) const;
    QString label(qsizetype index) const;
    /// The label at index as its Latin-1 characters, without a copy, where they are all Latin-1;
    /// otherwise std::nullopt, and label() gives it.
    std::optional<QLatin1StringView> latin1Label(qsizetype index) const;
    float trafficMB(qsizetype index) const { return month(index).trafficMB; }
    FigureKind figure(qsizetype index) const { return month(index).figure; }
    /// The current month.
    TrafficRow last() const { return at(size() - 1); }
    QList<TrafficRow> toList() const;
    /// Adds a month older than all added before, as the table lists them: the current month first.
    void addOlder(QStringView label, float trafficMB, FigureKind figure);
    void addOlder(QLatin1StringView label, float trafficMB, FigureKind figure);

private:
    struct Month
    {
        qsizetype labelEnd; ///< where the label's bytes end in m_labels; they start at the previous one's end
        float trafficMB;
        FigureKind figure;
        bool wideLabel; ///< the label is kept in UTF-16, not in Latin-1
    };
    struct Store : QSharedData
    {
        LargeArray<char> labels;
        /// In the table's order: the current month first.
        LargeArray<Month> months;
    };
    const Month& month(qsizetype index) const { return m_store->months[m_store->months.size() - 1 - index]; }
    /// The label's bytes of the month stored at stored, counted in the table's order.
    QByteArrayView labelBytes(qsizetype stored) const;

    QSharedDataPointer<Store> m_store;
};

/// Reads a received statistics page as its body arrives, in pieces cut anywhere: the result is
/// readStatisticsPage() of the whole body. Keeps neither the body nor its text, only what is not yet
/// read of the last piece and the months found.
class PageReader
{
public:
    /// contentType: the response's Content-Type header, which may name the charset.
    explicit PageReader(QByteArrayView contentType);
    ~PageReader();
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    /// Reads the next bytes of the body.
    void addBytes(QByteArrayView bytes);
    /// True once further bytes would change nothing: the table and the mark have been seen, or the
    /// page has been refused.
    bool isDone() const;
    /// The months once the whole body has been added; std::nullopt when it is no readable
    /// statistics page.
    std::optional<TrafficMonths> finish();

private:
    class Reading;
    std::unique_ptr<Reading> m_reading;
};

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
/// itself declares (Windows-1252 where none is declared): a PageReader given the whole body.
std::optional<QList<TrafficRow>> readStatisticsPage(QByteArrayView body, QByteArrayView contentType);
