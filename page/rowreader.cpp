// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/rowreader.h"

#include "util/numbers.h"

#include <algorithm>

namespace {

constexpr qsizetype HeadingRows = 2;
// A label longer than this gives its memory back once its row has been read.
constexpr qsizetype LongLabel = 1 << 16;

} // namespace

void RowReader::add(QStringView text)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\t' || text[i] == u'\r') {
            addToCell(text.sliced(start, i - start));
            start = i + 1;
            if (text[i] == u'\t') {
                ++m_cell;
            } else {
                endRow();
            }
        }
    }
    addToCell(text.sliced(start));
}

std::optional<TrafficMonths> RowReader::finish()
{
    if (m_months.isEmpty()) {
        return std::nullopt;
    }
    return std::move(m_months);
}

void RowReader::addToCell(QStringView part)
{
    if (m_cell == 0) {
        // A label may run to megabytes: its room grows by an eighth at a time, not twice over.
        if (m_label.size() + part.size() > m_label.capacity()) {
            m_label.reserve(m_label.size() + part.size() + m_label.size() / 8);
        }
        m_label.append(part);
    } else if (m_cell == 1) {
        m_figure.append(part);
        m_figureHasText =
            m_figureHasText || std::any_of(part.begin(), part.end(), [](QChar c) { return !c.isSpace(); });
    }
}

void RowReader::endRow()
{
    if (m_row++ >= HeadingRows && hasFigure()) {
        keepRow();
    }
    if (m_label.capacity() > LongLabel) {
        m_label = QString();
    } else {
        m_label.resize(0);
    }
    m_figure.clear();
    m_figureHasText = false;
    m_cell = 0;
}

// Blanks after the last cell end are the page's indentation, not a cell.
bool RowReader::hasFigure() const
{
    return m_cell >= 2 || (m_cell == 1 && m_figureHasText);
}

void RowReader::keepRow()
{
    const QString figure = m_figure.text();
    const double value = Numbers::readNumber(figure);
    m_months.addOlder(m_label, Numbers::roundToSingle(value), figureKind(figure, value));
}
