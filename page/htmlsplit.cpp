// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/htmlsplit.h"

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype YieldInterval = 32;

void maybeYield(qsizetype index, const std::function<void()>& yieldEvents)
{
    if (yieldEvents && index % YieldInterval == 0) {
        yieldEvents();
    }
}

// The lists are re-created from a copy of html, so that events that run in between cannot pull the
// text from under the reader; the copy shares its data until someone writes to html.
void split(const QString& html, QStringList& tags, QStringList& texts, const std::function<void()>& yieldEvents)
{
    const qsizetype count = html.count(u'<') + 1;
    tags.clear();
    texts.clear();
    tags.reserve(count);
    texts.reserve(count);
    HtmlPieceReader reader(html);
    while (reader.next()) {
        tags.append(reader.hasTag() ? u'<' + reader.tagName().toString() + u'>' : QString());
        texts.append(reader.text().toString());
        maybeYield(reader.index(), yieldEvents);
    }
}

// A text list shorter than the tag list counts as empty where it ends; texts beyond the last tag are
// not joined.
QString join(const QStringList& tags, const QStringList& texts, const std::function<void()>& yieldEvents)
{
    QString html;
    for (qsizetype i = 0; i < tags.size(); ++i) {
        html += tags.at(i);
        if (i < texts.size()) {
            html += texts.at(i);
        }
        maybeYield(i, yieldEvents);
    }
    return html;
}

// Position of the next "<" or ">" from i on, or size when there is none. Pieces are short and a
// page has millions of them, so this looks at eight characters at a time where it can.
qsizetype nextAngleBracket(const char16_t* text, qsizetype i, qsizetype size)
{
#ifdef __SSE2__
    const __m128i open = _mm_set1_epi16('<');
    const __m128i close = _mm_set1_epi16('>');
    for (; i + 8 <= size; i += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chars, open), _mm_cmpeq_epi16(chars, close))));
        if (mask != 0) {
            return i + std::countr_zero(mask) / 2;
        }
    }
#endif
    while (i < size && text[i] != u'<' && text[i] != u'>') {
        ++i;
    }
    return i;
}

} // namespace

bool HtmlPieceReader::next()
{
    const qsizetype size = m_html.size();
    if (m_next > size) {
        return false;
    }
    const char16_t* const text = m_html.utf16();
    const qsizetype start = m_next;
    qsizetype first = -1;
    qsizetype second = -1;
    qsizetype end = nextAngleBracket(text, start, size);
    for (; end < size && text[end] == u'>'; end = nextAngleBracket(text, end + 1, size)) {
        if (first < 0) {
            first = end;
        } else if (second < 0) {
            second = end;
        }
    }
    m_next = end + 1;
    ++m_index;
    m_hasTag = first >= 0;
    m_tag = m_hasTag ? m_html.sliced(start, first - start) : QStringView();
    const qsizetype textStart = m_hasTag ? first + 1 : start;
    m_text = m_html.sliced(textStart, (second < 0 ? end : second) - textStart);
    return true;
}

bool splitUnsplitHtmlString(QString& html, QStringList& tags, QStringList& texts, int mode,
                            const std::function<void()>& yieldEvents)
{
    if (mode == 0) {
        split(QString(html), tags, texts, yieldEvents);
        return true;
    }
    if (mode == 1) {
        html = join(QStringList(tags), QStringList(texts), yieldEvents);
        return true;
    }
    return false;
}
