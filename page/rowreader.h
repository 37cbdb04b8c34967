// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "page/figuretext.h"
#include "page/trafficmonths.h"

#include <QString>
#include <QStringView>

#include <optional>

/// Reads the months out of the table's text, its tags removed, as it is handed in part by part: cuts
/// it into rows at carriage returns and into cells at tabs, skips the two heading rows, and keeps
/// every data row that has a second cell, with its first cell as label and its second as figure.
class RowReader
{
public:
    /// Reads the next part of the table's text.
    void add(QStringView text);
    /// The months read, oldest first; std::nullopt when there is none. The text after the last row
    /// end is no row.
    std::optional<TrafficMonths> finish();

private:
    void addToCell(QStringView part);
    void endRow();
    bool hasFigure() const;
    void keepRow();

    TrafficMonths m_months;
    QString m_label;
    FigureText m_figure;
    /// The figure's cell holds more than blanks.
    bool m_figureHasText = false;
    qsizetype m_cell = 0;
    qsizetype m_row = 0;
};
