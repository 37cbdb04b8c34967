// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The statistics page reader's inner parts, for its own source file only. They read the page either
// as text (UTF-16 code units, char16_t) or, where the character set keeps ASCII as ASCII, as its
// bytes (char): the marks, tags, rows and cells are all ASCII, so they are found on the bytes alike,
// and only the texts of the cells that become months are decoded.

#include "page/figuretext.h"
#include "page/htmlsplit.h"
#include "page/pagetext.h"
#include "page/trafficparser.h"
#include "util/cp1252.h"
#include "util/numbers.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace PageScanning {

// Characters of the page normalized at a time: with their source they stay in the processor's
// cache while the block is searched and read, so a long page costs no more per character.
constexpr qsizetype BlockSize = 1 << 16;
// A piece of text this long is read as it comes, not once it is whole.
constexpr qsizetype LongText = BlockSize;
constexpr qsizetype HeadingRows = 2;

template <typename Unit> using View = std::basic_string_view<Unit>;

template <typename Unit> constexpr View<Unit> TableStart;
template <typename Unit> constexpr View<Unit> TableEnd;
template <typename Unit> constexpr View<Unit> PageMark;
template <> constexpr View<char16_t> TableStart<char16_t> = u"<table";
template <> constexpr View<char16_t> TableEnd<char16_t> = u"</table";
template <> constexpr View<char16_t> PageMark<char16_t> = u"traffic-auswertung";
template <> constexpr View<char> TableStart<char> = "<table";
template <> constexpr View<char> TableEnd<char> = "</table";
template <> constexpr View<char> PageMark<char> = "traffic-auswertung";

inline QStringView qView(View<char16_t> text)
{
    return QStringView(text.data(), qsizetype(text.size()));
}

inline View<char16_t> unitView(QStringView text)
{
    return View<char16_t>(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// Where what first stands in text from from on, or -1.
inline qsizetype findText(View<char16_t> text, View<char16_t> what, qsizetype from)
{
    return qView(text).indexOf(qView(what), from);
}

// The marks are searched in every block of a long page: sixteen places at a time are ruled out
// where neither the mark's first nor its last byte stands where it would.
inline qsizetype findText(View<char> text, View<char> what, qsizetype from)
{
    const qsizetype size = qsizetype(text.size());
    const qsizetype length = qsizetype(what.size());
    if (from > size - length) {
        return -1;
    }
    const char* const data = text.data();
    qsizetype i = from;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi8(what.front());
    const __m128i last = _mm_set1_epi8(what.back());
    for (; i + 16 + length - 1 <= size; i += 16) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + length - 1));
        unsigned candidates =
            unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
        for (; candidates != 0; candidates &= candidates - 1) {
            const qsizetype at = i + std::countr_zero(candidates);
            if (std::memcmp(data + at, what.data(), size_t(length)) == 0) {
                return at;
            }
        }
    }
#endif
    const void* const hit = memmem(data + i, size_t(size - i), what.data(), what.size());
    return hit ? static_cast<const char*>(hit) - data : -1;
}

inline qsizetype findUnit(View<char16_t> text, char16_t what, qsizetype from)
{
    return qView(text).indexOf(QChar(what), from);
}

inline qsizetype findUnit(View<char> text, char what, qsizetype from)
{
    if (from >= qsizetype(text.size())) {
        return -1;
    }
    const void* const hit = std::memchr(text.data() + from, what, text.size() - size_t(from));
    return hit ? static_cast<const char*>(hit) - text.data() : -1;
}

inline qsizetype findLastUnit(View<char16_t> text, char16_t what)
{
    return qView(text).lastIndexOf(QChar(what));
}

inline qsizetype findLastUnit(View<char> text, char what)
{
    const void* const hit = memrchr(text.data(), what, text.size());
    return hit ? static_cast<const char*>(hit) - text.data() : -1;
}

inline bool isAscii(View<char> bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return quint8(byte) < 0x80; });
}

// The page in lower case and without line breaks, every "</tr>" turned into a carriage return and
// every "</th>" and "</td>" into a tab, made block by block into a window whose front the reader
// drops once done with it. One pass gives the text that these steps give one after the other: an
// end tag is recognised in the text already lowered and joined, and its replacement forms no other.
// Read as bytes, only ASCII is lowered here; the rest is lowered where a cell's text is decoded. No
// character beyond ASCII becomes a mark's letter in lower case: of the two that become ASCII letters,
// the Kelvin sign gives a "k" and the dotted capital I an "i" followed by a combining dot.
template <typename Unit> class NormalizedText
{
public:
    View<Unit> window() const { return View<Unit>(m_window.data(), size_t(m_size)); }

    // Adds the next block of the page. A block of text ends with a whole character: never between
    // the two halves of a surrogate pair, unless the page ends there.
    void addBlock(View<Unit> block)
    {
        m_page = block;
        m_pos = 0;
        const qsizetype end = qsizetype(block.size());
        reserve(end);
        if constexpr (std::is_same_v<Unit, char>) {
            m_pos = copyAscii(end);
        } else {
            while (m_pos < end) {
                m_pos = m_page[m_pos] < 0x80 ? copyAscii(end) : copyOther(end);
            }
        }
    }

    void overwrite(qsizetype at, Unit c) { m_window[at] = c; }

    void discardFront(qsizetype count)
    {
        if (count > 0) {
            Unit* const data = m_window.data();
            std::copy(data + count, data + m_size, data);
            m_size -= count;
        }
    }

private:
    // Room for count more characters, and for the sixteen that copyPlain() may write beyond them.
    void reserve(qsizetype count)
    {
        if (m_size + count + 16 > qsizetype(m_window.size())) {
            m_window.resize(std::max<size_t>(m_size + count + 16, m_window.size() * 2));
        }
    }

    // Works on locals: the compiler cannot keep members in registers across the stores into out.
    qsizetype copyAscii(qsizetype end)
    {
        const Unit* const in = m_page.data();
        Unit* const out = m_window.data();
        qsizetype size = m_size;
        qsizetype i = m_pos;
        while (i < end) {
            i = copyPlain(in, i, end, out, size);
            // Bytes beyond ASCII are copied as they are: their characters are lowered once decoded.
            if (i >= end || (std::is_same_v<Unit, char16_t> && quint16(in[i]) >= 0x80)) {
                break;
            }
            const Unit c = in[i++];
            if (c != '\n' && c != '\r') {
                out[size++] = (c >= 'A' && c <= 'Z') ? Unit(c | 0x20) : c;
                if (c == '>') {
                    size = markEndTag(out, size);
                }
            }
        }
        m_size = size;
        return i;
    }

    // Copies eight characters (sixteen bytes) at a time, in lower case, up to the first one that
    // needs a closer look (a line break, a ">", anything beyond ASCII) or to the last few of the
    // block. It may write up to sixteen units past the end of the copy, which reserve() leaves room for.
    static qsizetype copyPlain(const char16_t* in, qsizetype i, qsizetype end, char16_t* out, qsizetype& size)
    {
#ifdef __SSE2__
        const __m128i highBits = _mm_set1_epi16(short(0xff80));
        const __m128i upperCase = _mm_set1_epi16(0x20);
        for (; i + 8 <= end; i += 8, size += 8) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(chars, _mm_set1_epi16('\n')),
                             _mm_cmpeq_epi16(chars, _mm_set1_epi16('\r'))),
                _mm_or_si128(_mm_cmpeq_epi16(chars, _mm_set1_epi16('>')),
                             _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(chars, highBits), _mm_setzero_si128()),
                                              _mm_set1_epi16(-1))));
            const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(chars, _mm_set1_epi16('A' - 1)),
                                                _mm_cmplt_epi16(chars, _mm_set1_epi16('Z' + 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size),
                             _mm_or_si128(chars, _mm_and_si128(upper, upperCase)));
            const unsigned mask = unsigned(_mm_movemask_epi8(special));
            if (mask != 0) {
                const int plain = std::countr_zero(mask) / 2;
                size += plain;
                return i + plain;
            }
        }
#else
        Q_UNUSED(in);
        Q_UNUSED(end);
        Q_UNUSED(out);
        Q_UNUSED(size);
#endif
        return i;
    }

    // Sixteen bytes at a time, up to the first line break or the first ">" that ends an end tag to
    // replace; a ">" that ends no such tag is copied with the rest.
    static qsizetype copyPlain(const char* in, qsizetype i, qsizetype end, char* out, qsizetype& size)
    {
#ifdef __SSE2__
        const __m128i upperCase = _mm_set1_epi8(0x20);
        for (; i + 16 <= end; i += 16, size += 16) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(chars, _mm_set1_epi8('A' - 1)),
                                                _mm_cmplt_epi8(chars, _mm_set1_epi8('Z' + 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size),
                             _mm_or_si128(chars, _mm_and_si128(upper, upperCase)));
            unsigned stop = unsigned(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(chars, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(chars, _mm_set1_epi8('\r')))));
            // Only a ">" before the first line break stands where it is copied to.
            const unsigned before = stop == 0 ? 0xffffu : (stop & -stop) - 1;
            for (unsigned closes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8('>')))) & before;
                 closes != 0; closes &= closes - 1) {
                const int at = std::countr_zero(closes);
                if (endsEndTag(out, size + at + 1)) {
                    stop |= 1u << at;
                    break;
                }
            }
            if (stop != 0) {
                const int plain = std::countr_zero(stop);
                size += plain;
                return i + plain;
            }
        }
#else
        Q_UNUSED(in);
        Q_UNUSED(end);
        Q_UNUSED(out);
        Q_UNUSED(size);
#endif
        return i;
    }

    // The text of size units ends with "</tr>", "</th>" or "</td>".
    static bool endsEndTag(const Unit* out, qsizetype size)
    {
        if (size < 5 || out[size - 5] != '<' || out[size - 4] != '/' || out[size - 3] != 't') {
            return false;
        }
        const Unit kind = out[size - 2];
        return kind == 'r' || kind == 'h' || kind == 'd';
    }

    static qsizetype markEndTag(Unit* out, qsizetype size)
    {
        if (!endsEndTag(out, size)) {
            return size;
        }
        out[size - 5] = out[size - 2] == 'r' ? '\r' : '\t';
        return size - 4;
    }

    // Bytes beyond ASCII are copied as they are: their characters are lowered once decoded.
    qsizetype copyOther(qsizetype end)
    {
        qsizetype i = m_pos;
        if constexpr (std::is_same_v<Unit, char>) {
            while (i < end && quint8(m_page[i]) >= 0x80) {
                m_window[m_size++] = m_page[i++];
            }
        } else {
            // The letters of Latin-1 (umlauts, for one) are lowered here, the same way
            // QString::toLower() does it; the characters beyond go through it in runs, which keeps
            // its full case mapping: one character may become two.
            for (char16_t c = m_page[i]; i < end && c >= 0x80; c = i < end ? m_page[i] : 0) {
                if (c <= 0xff) {
                    m_window[m_size++] = (c >= 0xc0 && c <= 0xde && c != 0xd7) ? char16_t(c + 0x20) : c;
                    ++i;
                } else {
                    i = copyBeyondLatin1(i, end);
                }
            }
        }
        return i;
    }

    qsizetype copyBeyondLatin1(qsizetype i, qsizetype end)
    {
        qsizetype runEnd = i;
        while (runEnd < end && m_page[runEnd] > 0xff) {
            ++runEnd;
        }
        const QString lower = qView(m_page.substr(i, runEnd - i)).toString().toLower();
        reserve(lower.size() + (end - runEnd));
        std::copy(lower.utf16(), lower.utf16() + lower.size(), m_window.data() + m_size);
        m_size += lower.size();
        return runEnd;
    }

    View<Unit> m_page;
    qsizetype m_pos = 0;
    std::basic_string<Unit> m_window;
    qsizetype m_size = 0;
};

// The page's pieces as HtmlPieceReader cuts them: the text up to the first "<", then every text
// after a "<" up to the next, of which only what stands between the first and the second ">" is kept
// where there is a ">".
template <typename Unit> class Pieces;

template <> class Pieces<char16_t>
{
public:
    explicit Pieces(View<char16_t> html)
        : m_reader(qView(html))
    {}
    bool next() { return m_reader.next(); }
    View<char16_t> text() const { return unitView(m_reader.text()); }

private:
    HtmlPieceReader m_reader;
};

template <> class Pieces<char>
{
public:
    explicit Pieces(View<char> html)
        : m_html(html)
    {}

    bool next()
    {
        const qsizetype size = qsizetype(m_html.size());
        if (m_next > size) {
            return false;
        }
        const qsizetype start = m_next;
        qsizetype first = -1;
        qsizetype second = -1;
        qsizetype end = nextAngleBracket(start);
        for (; end < size && m_html[end] == '>'; end = nextAngleBracket(end + 1)) {
            if (first < 0) {
                first = end;
            } else if (second < 0) {
                second = end;
            }
        }
        m_next = end + 1;
        const qsizetype textStart = first >= 0 ? first + 1 : start;
        m_text = m_html.substr(textStart, (second < 0 ? end : second) - textStart);
        return true;
    }

    View<char> text() const { return m_text; }

private:
    // Position of the next "<" or ">" from i on, or the end. Pieces are short and a page has
    // millions of them, so this looks at sixteen bytes at a time where it can.
    qsizetype nextAngleBracket(qsizetype i) const
    {
        const char* const text = m_html.data();
        const qsizetype size = qsizetype(m_html.size());
#ifdef __SSE2__
        const __m128i open = _mm_set1_epi8('<');
        const __m128i close = _mm_set1_epi8('>');
        for (; i + 16 <= size; i += 16) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const unsigned mask =
                unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chars, open), _mm_cmpeq_epi8(chars, close))));
            if (mask != 0) {
                return i + std::countr_zero(mask);
            }
        }
#endif
        while (i < size && text[i] != '<' && text[i] != '>') {
            ++i;
        }
        return i;
    }

    View<char> m_html;
    qsizetype m_next = 0;
    View<char> m_text;
};

// The text of a cell's bytes as the page's text has it: decoded, then in lower case. The bytes are
// whole characters, ASCII among them already lowered.
class CellDecoder
{
public:
    explicit CellDecoder(PageText::Charset charset)
        : m_charset(charset)
    {}

    bool isUtf8() const { return m_charset == PageText::Charset::Utf8; }

    void decode(View<char> bytes, QString& text) const
    {
        if (isAscii(bytes)) {
            text.resize(qsizetype(bytes.size()));
            std::transform(bytes.begin(), bytes.end(), text.data(), [](char byte) { return QChar(byte); });
            return;
        }
        if (isUtf8()) {
            // A byte-order mark within the page is a character, also at the start of a cell.
            using Flag = QStringConverter::Flag;
            QStringDecoder decoder(QStringConverter::Utf8, Flag::Stateless | Flag::ConvertInitialBom);
            text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
        } else {
            static const std::array<char16_t, 256> table = [] {
                std::array<char16_t, 256> characters{};
                for (int byte = 0; byte < 256; ++byte) {
                    characters[byte] = Cp1252::toUnicode(quint8(byte)).unicode();
                }
                return characters;
            }();
            text.resize(qsizetype(bytes.size()));
            std::transform(bytes.begin(), bytes.end(), reinterpret_cast<char16_t*>(text.data()),
                           [](char byte) { return table[quint8(byte)]; });
        }
        text = std::move(text).toLower();
    }

    // How much of bytes, valid UTF-8 cut anywhere, is whole characters.
    static qsizetype wholeCharacters(View<char> bytes)
    {
        const qsizetype size = qsizetype(bytes.size());
        for (qsizetype at = size - 1; at >= 0 && at >= size - 3; --at) {
            const quint8 byte = quint8(bytes[at]);
            if ((byte & 0xC0) != 0x80) {
                const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
                return at + length > size ? at : size;
            }
        }
        return size;
    }

private:
    PageText::Charset m_charset;
};

// Cuts the table's text into rows at carriage returns and into cells at tabs, and keeps the data
// rows that have a second cell, with their first cell as label and their second as figure.
template <typename Unit> class RowReader
{
public:
    RowReader()
        : m_cells(PageText::Charset::Utf16)
    {}
    explicit RowReader(PageText::Charset charset)
        : m_cells(charset)
    {}

    void addText(View<Unit> text)
    {
        qsizetype start = 0;
        const qsizetype size = qsizetype(text.size());
        for (qsizetype i = 0; i < size; ++i) {
            const Unit c = text[i];
            if (c == '\t' || c == '\r') {
                addToCell(text.substr(start, i - start));
                start = i + 1;
                if (c == '\t') {
                    ++m_cell;
                } else {
                    endRow();
                }
            }
        }
        addToCell(text.substr(start));
    }

    // The text after the last row end is no row: it never reaches endRow().
    std::optional<TrafficMonths> finish()
    {
        if (m_rows.isEmpty()) {
            return std::nullopt;
        }
        return std::move(m_rows);
    }

private:
    void addToCell(View<Unit> part)
    {
        if (part.empty()) {
            return;
        }
        if (m_cell == 0) {
            addToLabel(part);
        } else if (m_cell == 1) {
            addToFigure(part);
        }
    }

    // A label may run to megabytes: its room grows by an eighth at a time, not twice over.
    void addToLabel(View<Unit> part)
    {
        if (m_label.size() + part.size() > m_label.capacity()) {
            m_label.reserve(m_label.size() + part.size() + m_label.size() / 8);
        }
        m_label += part;
    }

    // A long label gives its room back once it is kept, so that its room is not taken twice.
    void dropLongLabel()
    {
        if (qsizetype(m_label.size()) > LongText) {
            m_label = {};
            m_labelText = QString();
        }
    }

    // A figure's bytes are kept as they come while they are as short as FigureText keeps a figure
    // whole; a longer one is read on as FigureText reads it.
    void addToFigure(View<Unit> part)
    {
        if constexpr (std::is_same_v<Unit, char16_t>) {
            addFigureText(qView(part));
        } else {
            if (!m_figureStreamed) {
                if (qsizetype(m_figureBytes.size() + part.size()) <= FigureText::MaxKeptLength) {
                    m_figureBytes += part;
                    return;
                }
                m_figureStreamed = true;
                const std::string kept = std::exchange(m_figureBytes, std::string());
                streamFigure(kept);
            }
            streamFigure(part);
        }
    }

    void streamFigure(View<char> part)
    {
        // A piece of a long figure may end within a character: its first bytes wait for the rest.
        if (!m_figureCut.empty()) {
            m_figureJoined.assign(m_figureCut).append(part);
            m_figureCut.clear();
            part = m_figureJoined;
        }
        if (m_cells.isUtf8()) {
            const qsizetype whole = CellDecoder::wholeCharacters(part);
            m_figureCut.assign(part.substr(whole));
            part = part.substr(0, whole);
        }
        m_cells.decode(part, m_figurePart);
        addFigureText(m_figurePart);
    }

    // The figure's text as the number reader takes it, as FigureText keeps a short one.
    QStringView keptFigure()
    {
        if (isAscii(m_figureBytes)) {
            m_figurePart.resize(qsizetype(m_figureBytes.size()));
            char16_t* out = reinterpret_cast<char16_t*>(m_figurePart.data());
            for (const char byte : m_figureBytes) {
                if (byte != '.') {
                    *out++ = byte == ',' ? u'.' : char16_t(byte);
                }
            }
            m_figurePart.truncate(out - reinterpret_cast<char16_t*>(m_figurePart.data()));
        } else {
            m_cells.decode(m_figureBytes, m_figurePart);
            m_figurePart.remove(u'.').replace(u',', u'.');
        }
        return m_figurePart;
    }

    bool keptFigureHasText()
    {
        if (isAscii(m_figureBytes)) {
            return std::any_of(m_figureBytes.begin(), m_figureBytes.end(),
                               [](char byte) { return !QChar::isSpace(char32_t(byte)); });
        }
        m_cells.decode(m_figureBytes, m_figurePart);
        return std::any_of(m_figurePart.begin(), m_figurePart.end(), [](QChar c) { return !c.isSpace(); });
    }

    void addFigureText(QStringView part)
    {
        m_figure.append(part);
        m_figureHasText =
            m_figureHasText || std::any_of(part.begin(), part.end(), [](QChar c) { return !c.isSpace(); });
    }

    void keepRow()
    {
        const auto [trafficMB, kind] = readFigure();
        if constexpr (std::is_same_v<Unit, char16_t>) {
            m_rows.addOlder(qView(m_label), trafficMB, kind);
        } else if (isAscii(m_label)) {
            m_rows.addOlder(QLatin1StringView(m_label.data(), qsizetype(m_label.size())), trafficMB, kind);
        } else {
            m_cells.decode(m_label, m_labelText);
            m_rows.addOlder(m_labelText, trafficMB, kind);
        }
        dropLongLabel();
    }

    // A figure of digits, points and a comma, as nearly all are, is read from its bytes: such a
    // text names no word and is never beyond a single's range.
    std::pair<float, FigureKind> readFigure()
    {
        if constexpr (std::is_same_v<Unit, char>) {
            if (!m_figureStreamed) {
                if (const std::optional<double> plain = Numbers::readPlainFigure(m_figureBytes)) {
                    return {Numbers::roundToSingle(*plain), FigureKind::Number};
                }
            }
        }
        QString streamed;
        QStringView figure;
        if (std::is_same_v<Unit, char> && !m_figureStreamed) {
            figure = keptFigure();
        } else {
            streamed = m_figure.text();
            figure = streamed;
        }
        const double value = Numbers::readNumber(figure);
        return {Numbers::roundToSingle(value), figureKind(figure, value)};
    }

    // Blanks after the last cell end are the page's indentation, not a cell.
    bool hasFigure()
    {
        if (m_cell != 1) {
            return m_cell >= 2;
        }
        return std::is_same_v<Unit, char> && !m_figureStreamed ? keptFigureHasText() : m_figureHasText;
    }

    void endRow()
    {
        if (m_rowNumber++ >= HeadingRows && hasFigure()) {
            keepRow();
        }
        m_label.resize(0);
        // Bytes reach the figure's text only once they are streamed.
        if (std::is_same_v<Unit, char16_t> || m_figureStreamed) {
            m_figure.clear();
        }
        m_figureBytes.resize(0);
        m_figureStreamed = false;
        m_figureCut.clear();
        m_cell = 0;
        m_figureHasText = false;
    }

    CellDecoder m_cells;
    TrafficMonths m_rows;
    std::basic_string<Unit> m_label;
    QString m_labelText;
    FigureText m_figure;
    QString m_figurePart;
    std::string m_figureBytes;
    bool m_figureStreamed = false;
    std::string m_figureCut;
    std::string m_figureJoined;
    qsizetype m_cell = 0;
    qsizetype m_rowNumber = 0;
    bool m_figureHasText = false;
};

// Reads the page's text as it is added block by block: finds the marks in the normalized text,
// hands the pieces of the table to the rows, and reads no more as soon as the table and the mark
// are known.
template <typename Unit> class PageScanner
{
public:
    explicit PageScanner(RowReader<Unit> rows = RowReader<Unit>(), std::function<void()> yieldEvents = {})
        : m_rows(std::move(rows))
        , m_yieldEvents(std::move(yieldEvents))
    {}

    // True once more text would change nothing.
    bool isDone() const { return m_refused || (m_tableRead && m_markFound); }

    // Text of any length; text ends with a whole character, never between the two halves of a
    // surrogate pair unless the page ends there. Bytes may end anywhere.
    void addText(View<Unit> text)
    {
        while (!text.empty() && !isDone()) {
            qsizetype end = std::min<qsizetype>(BlockSize, text.size());
            if constexpr (std::is_same_v<Unit, char16_t>) {
                if (end < qsizetype(text.size()) && QChar::isHighSurrogate(text[end - 1])) {
                    ++end;
                }
            }
            addBlock(text.substr(0, end));
            text = text.substr(end);
        }
    }

    std::optional<TrafficMonths> finish()
    {
        if (m_refused || !m_tableRead || !m_markFound) {
            return std::nullopt;
        }
        return m_rows.finish();
    }

private:
    void addBlock(View<Unit> block)
    {
        m_text.addBlock(block);
        if (!findMarks()) {
            m_refused = true;
            return;
        }
        readTable();
        discardReadText();
        if (m_yieldEvents) {
            m_yieldEvents();
        }
    }

    // Searches the new text, and the end of the old where a mark may span two blocks. False when
    // the first "</table" stands before the first "<table".
    bool findMarks()
    {
        const View<Unit> window = m_text.window();
        const qsizetype from = std::max<qsizetype>(0, m_searched - (PageMark<Unit>.size() - 1));
        m_searched = qsizetype(window.size());
        m_markFound = m_markFound || findText(window, PageMark<Unit>, from) >= 0;
        if (!m_tableOpen) {
            const qsizetype open = findText(window, TableStart<Unit>, from);
            const qsizetype close = findText(window, TableEnd<Unit>, from);
            if (close >= 0 && (open < 0 || close < open)) {
                return false;
            }
            m_tableOpen = open >= 0;
            m_pieceStart = open;
            m_settled = open;
        }
        if (m_tableOpen && !m_tableRead) {
            m_tableEnd = findText(window, TableEnd<Unit>, from);
        }
        return true;
    }

    void readTable()
    {
        if (!m_tableOpen || m_tableRead) {
            return;
        }
        m_tableRead = m_tableEnd >= 0;
        const qsizetype end = m_tableRead ? m_tableEnd : lastSettledOpen();
        if (end >= m_pieceStart) {
            Pieces<Unit> pieces(m_text.window().substr(m_pieceStart, end - m_pieceStart));
            while (pieces.next()) {
                m_rows.addText(pieces.text());
            }
            m_pieceStart = end + 1;
            m_pieceSearched = 0;
        }
        if (!m_tableRead) {
            readLongPiece();
        }
    }

    // A piece is read once the next "<" ends it. One that runs over many blocks, a label of
    // megabytes, would stay in the window whole until then: once its tag has ended, its text is
    // handed on as it comes. What is left of it is then marked to read on the same way: after
    // ">" as text, after ">>" as text cut off by a second ">". A mark is written over text already
    // read, and only once the page's mark has been found, since it might cut one that spans blocks.
    void readLongPiece()
    {
        if (!m_markFound || m_settled - m_pieceStart <= LongText) {
            return;
        }
        const View<Unit> piece = m_text.window().substr(m_pieceStart, m_settled - m_pieceStart);
        const qsizetype tagEnd = findUnit(piece, '>', m_pieceSearched);
        if (tagEnd < 0) {
            // All text if no ">" comes before its end, else a tag: only its end tells.
            m_pieceSearched = qsizetype(piece.size());
            return;
        }
        const qsizetype textEnd = findUnit(piece, '>', tagEnd + 1);
        const qsizetype pieceSize = qsizetype(piece.size());
        m_rows.addText(piece.substr(tagEnd + 1, (textEnd < 0 ? pieceSize : textEnd) - tagEnd - 1));
        m_pieceStart = m_settled - (textEnd < 0 ? 1 : 2);
        m_pieceSearched = 0;
        for (qsizetype i = m_pieceStart; i < m_settled; ++i) {
            m_text.overwrite(i, '>');
        }
    }

    // A "<" ends a piece only once the characters after it show that it starts no end tag that
    // becomes a tab or a carriage return. Only the text added since the last look is searched, so
    // that a piece spanning many blocks is not searched again and again.
    qsizetype lastSettledOpen()
    {
        const View<Unit> window = m_text.window();
        const qsizetype from = std::max(m_pieceStart, m_settled);
        m_settled = std::max<qsizetype>(from, qsizetype(window.size()) - 4);
        const qsizetype open = findLastUnit(window.substr(from, m_settled - from), '<');
        return open < 0 ? -1 : from + open;
    }

    // Keeps the piece not yet read, and enough of the end for a mark that spans two blocks. A
    // piece that spans many blocks is moved only once: then it starts the window.
    void discardReadText()
    {
        qsizetype count =
            std::max<qsizetype>(0, qsizetype(m_text.window().size()) - qsizetype(PageMark<Unit>.size() - 1));
        if (m_tableOpen && !m_tableRead) {
            count = std::min(count, m_pieceStart);
            m_pieceStart -= count;
            m_settled -= count;
        }
        m_text.discardFront(count);
        m_searched -= count;
    }

    RowReader<Unit> m_rows;
    std::function<void()> m_yieldEvents;
    NormalizedText<Unit> m_text;
    qsizetype m_searched = 0;
    qsizetype m_pieceStart = -1;
    // How much of the piece at m_pieceStart is known to hold no ">".
    qsizetype m_pieceSearched = 0;
    qsizetype m_settled = -1;
    qsizetype m_tableEnd = -1;
    bool m_tableOpen = false;
    bool m_tableRead = false;
    bool m_markFound = false;
    bool m_refused = false;
};

} // namespace PageScanning
