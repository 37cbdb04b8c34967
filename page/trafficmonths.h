// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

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

/// The months a page reader found, oldest first (the current month last). A page may hold a
/// million of them, so they are kept compactly: a label takes one byte a character where all its
/// characters are Latin-1 (two otherwise), and a month a few bytes more. Copies share the months
/// until one of them adds one.
class TrafficMonths
{
public:
    qsizetype size() const { return m_months.size(); }
    bool isEmpty() const { return m_months.isEmpty(); }
    /// The month at index, 0 the oldest.
    TrafficRow at(qsizetype index) const;
    QString label(qsizetype index) const;
    float trafficMB(qsizetype index) const { return month(index).trafficMB; }
    FigureKind figure(qsizetype index) const { return month(index).figure; }
    /// The current month.
    TrafficRow last() const { return at(size() - 1); }
    QList<TrafficRow> toList() const;
    /// Adds a month older than all added before, as the table lists them: the current month first.
    void addOlder(QStringView label, float trafficMB, FigureKind figure);

private:
    struct Month
    {
        qsizetype labelEnd; ///< where the label ends in m_labels; it starts where the one before ends
        float trafficMB;
        FigureKind figure;
        bool wideLabel; ///< the label is kept in UTF-16, not in Latin-1
    };
    const Month& month(qsizetype index) const { return m_months[m_months.size() - 1 - index]; }

    /// The labels one after the other, in the table's order.
    QByteArray m_labels;
    /// In the table's order: the current month first.
    QList<Month> m_months;
};
