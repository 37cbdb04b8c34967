// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/normalizedtext.h"

#include <algorithm>

namespace {

bool isAscii(QChar c)
{
    return c.unicode() < 0x80;
}

// The text of size characters at out ends with "</tr>", "</th>" or "</td>".
bool endsWithEndTag(const QChar* out, qsizetype size)
{
    if (size < 5 || out[size - 5] != u'<' || out[size - 4] != u'/' || out[size - 3] != u't' || out[size - 1] != u'>') {
        return false;
    }
    const QChar kind = out[size - 2];
    return kind == u'r' || kind == u'h' || kind == u'd';
}

} // namespace

// ASCII, nearly all of a page, is lowered here: QString::toLower() looks up every character in
// Unicode's tables, and with it a million-row page took --check past a tenth of what
// `curl | xmllint` takes, its bound. The other characters go through toLower() a run at a time,
// which keeps its full case mapping (one character may become two) and gives the whole page's lower
// case: a run ends at an ASCII character, never within a surrogate pair, and no character's lower
// case depends on those around it. No character beyond ASCII becomes a line break, an angle bracket
// or a letter of an end tag in lower case.
void NormalizedText::add(QStringView block)
{
    qsizetype size = m_text.size();
    m_text.resize(size + block.size());
    QChar* out = m_text.data();
    for (qsizetype i = 0; i < block.size();) {
        if (!isAscii(block[i])) {
            const qsizetype end = std::find_if(block.begin() + i, block.end(), isAscii) - block.begin();
            const QString lower = block.sliced(i, end - i).toString().toLower();
            m_text.resize(m_text.size() + lower.size() - (end - i));
            out = m_text.data();
            size = std::copy(lower.begin(), lower.end(), out + size) - out;
            i = end;
            continue;
        }
        const QChar c = block[i++];
        if (c == u'\n' || c == u'\r') {
            continue;
        }
        out[size++] = c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 0x20) : c;
        if (c == u'>' && endsWithEndTag(out, size)) {
            out[size - 5] = out[size - 2] == u'r' ? u'\r' : u'\t';
            size -= 4;
        }
    }
    m_text.truncate(size);
}
