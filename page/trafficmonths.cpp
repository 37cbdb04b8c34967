// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/trafficmonths.h"

#include <algorithm>

// Keeps months in the table's order, current first, with all labels packed back to back in one
// byte array. Each month stores where its label ends, so a label starts where the previous one
// ends. Indexes counted from the oldest are mapped from the end.
TrafficRow TrafficMonths::at(qsizetype index) const
{
    const Month& kept = month(index);
    return {label(index), kept.trafficMB, kept.figure};
}

QString TrafficMonths::label(qsizetype index) const
{
    // Index 0 is the last stored month: with three months, index 0 maps to stored 2.
    const qsizetype stored = size() - 1 - index;
    const qsizetype start = stored == 0 ? 0 : m_months[stored - 1].labelEnd;
    const QByteArrayView bytes = QByteArrayView(m_labels).sliced(start, m_months[stored].labelEnd - start);
    if (m_months[stored].wideLabel) {
        // A wide label's bytes are UTF-16 code units, two bytes per character.
        return QString(reinterpret_cast<const QChar*>(bytes.data()), bytes.size() / qsizetype(sizeof(QChar)));
    }
    return QString::fromLatin1(bytes);
}

QList<TrafficRow> TrafficMonths::toList() const
{
    QList<TrafficRow> rows;
    rows.reserve(size());
    for (qsizetype i = 0; i < size(); ++i) {
        rows.append(at(i));
    }
    return rows;
}

void TrafficMonths::addOlder(QStringView label, float trafficMB, FigureKind figure)
{
    // Any character above 0xff makes the label wide; otherwise each character fits one Latin-1
    // byte.
    const bool wide = std::any_of(label.begin(), label.end(), [](QChar c) { return c.unicode() > 0xff; });
    if (wide) {
        m_labels.append(reinterpret_cast<const char*>(label.utf16()), label.size() * qsizetype(sizeof(QChar)));
    } else {
        const qsizetype start = m_labels.size();
        m_labels.resize(start + label.size());
        std::transform(label.begin(), label.end(), m_labels.begin() + start, [](QChar c) { return char(c.unicode()); });
    }
    // labelEnd is the array's size after appending, which is also where the next label starts.
    m_months.append({m_labels.size(), trafficMB, figure, wide});
}
