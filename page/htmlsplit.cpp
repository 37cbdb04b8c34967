// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/htmlsplit.h"

namespace {

// Position of the first "<" or ">" in text at or after from, or the text's size where there is none.
qsizetype nextAngleBracket(QStringView text, qsizetype from)
{
    while (from < text.size() && text[from] != u'<' && text[from] != u'>') {
        ++from;
    }
    return from;
}

} // namespace

bool HtmlPieceReader::next()
{
    const qsizetype size = m_html.size();
    if (m_next > size) {
        return false;
    }
    const qsizetype start = m_next;
    qsizetype first = -1;
    qsizetype second = -1;
    qsizetype end = nextAngleBracket(m_html, start);
    for (; end < size && m_html[end] == u'>'; end = nextAngleBracket(m_html, end + 1)) {
        if (first < 0) {
            first = end;
        } else if (second < 0) {
            second = end;
        }
    }
    m_next = end + 1;
    const qsizetype textStart = first >= 0 ? first + 1 : start;
    m_text = m_html.sliced(textStart, (second < 0 ? end : second) - textStart);
    return true;
}
