// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/trafficparser.h"

#include "page/figuretext.h"
#include "page/htmlsplit.h"
#include "page/pagetext.h"
#include "util/numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Characters of the page normalized at a time: with their source they stay in the processor's
// cache while the block is searched and read, so a long page costs no more per character.
constexpr qsizetype BlockSize = 1 << 16;
// A piece of text this long is read as it comes, not once it is whole.
constexpr qsizetype LongText = BlockSize;
constexpr qsizetype HeadingRows = 2;
constexpr QStringView TableStart = u"<table";
constexpr QStringView TableEnd = u"</table";
constexpr QStringView PageMark = u"traffic-auswertung";

// The page in lower case and without line breaks, every "</tr>" turned into a carriage return and
// every "</th>" and "</td>" into a tab, made block by block into a window whose front the reader
// drops once done with it. One pass gives the text that these steps give one after the other: an
// end tag is recognised in the text already lowered and joined, and its replacement forms no other.
class NormalizedText
{
public:
    QStringView window() const { return QStringView(m_window.constData(), m_size); }

    // Adds the next block of the page. A block ends with a whole character: never between the
    // two halves of a surrogate pair, unless the page ends there.
    void addBlock(QStringView block)
    {
        m_page = block;
        m_pos = 0;
        const qsizetype end = block.size();
        reserve(end);
        while (m_pos < end) {
            m_pos = m_page[m_pos].unicode() < 0x80 ? copyAscii(end) : copyOther(end);
        }
    }

    void overwrite(qsizetype at, QChar c) { m_window[at] = c; }

    void discardFront(qsizetype count)
    {
        if (count > 0) {
            QChar* const data = m_window.data();
            std::copy(data + count, data + m_size, data);
            m_size -= count;
        }
    }

private:
    // Room for count more characters, and for the eight that copyPlain() may write beyond them.
    void reserve(qsizetype count)
    {
        if (m_size + count + 8 > m_window.size()) {
            m_window.resize(std::max(m_size + count + 8, m_window.size() * 2));
        }
    }

    // Works on locals: the compiler cannot keep members in registers across the stores into out.
    qsizetype copyAscii(qsizetype end)
    {
        const char16_t* const in = reinterpret_cast<const char16_t*>(m_page.data());
        char16_t* const out = reinterpret_cast<char16_t*>(m_window.data());
        qsizetype size = m_size;
        qsizetype i = m_pos;
        while (i < end) {
            i = copyPlain(in, i, end, out, size);
            if (i >= end || in[i] >= 0x80) {
                break;
            }
            const char16_t c = in[i++];
            if (c != u'\n' && c != u'\r') {
                out[size++] = (c >= u'A' && c <= u'Z') ? char16_t(c | 0x20) : c;
                if (c == u'>') {
                    size = markEndTag(out, size);
                }
            }
        }
        m_size = size;
        return i;
    }

    // Copies eight characters at a time, in lower case, up to the first one that needs a closer look
    // (a line break, a ">", anything beyond ASCII) or to the last eight of the block. It may write
    // up to eight characters past the end of the copy, which reserve() leaves room for.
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

    static qsizetype markEndTag(char16_t* out, qsizetype size)
    {
        if (size < 5 || out[size - 5] != u'<' || out[size - 4] != u'/' || out[size - 3] != u't') {
            return size;
        }
        const char16_t kind = out[size - 2];
        if (kind != u'r' && kind != u'h' && kind != u'd') {
            return size;
        }
        out[size - 5] = kind == u'r' ? u'\r' : u'\t';
        return size - 4;
    }

    // The letters of Latin-1 (umlauts, for one) are lowered here, the same way QString::toLower()
    // does it; the characters beyond go through it in runs, which keeps its full case mapping: one
    // character may become two.
    qsizetype copyOther(qsizetype end)
    {
        qsizetype i = m_pos;
        for (char16_t c = m_page[i].unicode(); i < end && c >= 0x80; c = i < end ? m_page[i].unicode() : 0) {
            if (c <= 0xff) {
                m_window[m_size++] = (c >= 0xc0 && c <= 0xde && c != 0xd7) ? char16_t(c + 0x20) : c;
                ++i;
            } else {
                i = copyBeyondLatin1(i, end);
            }
        }
        return i;
    }

    qsizetype copyBeyondLatin1(qsizetype i, qsizetype end)
    {
        qsizetype runEnd = i;
        while (runEnd < end && m_page[runEnd].unicode() > 0xff) {
            ++runEnd;
        }
        const QString lower = m_page.sliced(i, runEnd - i).toString().toLower();
        reserve(lower.size() + (end - runEnd));
        std::copy(lower.cbegin(), lower.cend(), m_window.data() + m_size);
        m_size += lower.size();
        return runEnd;
    }

    QStringView m_page;
    qsizetype m_pos = 0;
    QString m_window;
    qsizetype m_size = 0;
};

// Cuts the table's text into rows at carriage returns and into cells at tabs, and keeps the data
// rows that have a second cell, with their first cell as label and their second as figure.
class RowReader
{
public:
    void addText(QStringView text)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == u'\t' || c == u'\r') {
                addToCell(text.sliced(start, i - start));
                start = i + 1;
                if (c == u'\t') {
                    ++m_cell;
                } else {
                    endRow();
                }
            }
        }
        addToCell(text.sliced(start));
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
    void addToCell(QStringView part)
    {
        if (m_cell == 0) {
            addToLabel(part);
        } else if (m_cell == 1) {
            addToFigure(part);
        }
    }

    // A label may run to megabytes: its room grows by an eighth at a time, not twice over.
    void addToLabel(QStringView part)
    {
        if (m_label.size() + part.size() > m_label.capacity()) {
            m_label.reserve(m_label.size() + part.size() + m_label.size() / 8);
        }
        m_label += part;
    }

    // A long label gives its room back once it is kept, so that its room is not taken twice.
    void dropLongLabel()
    {
        if (m_label.size() > LongText) {
            m_label = QString();
        }
    }

    void addToFigure(QStringView part)
    {
        m_figure.append(part);
        m_figureHasText =
            m_figureHasText || std::any_of(part.begin(), part.end(), [](QChar c) { return !c.isSpace(); });
    }

    void keepRow()
    {
        const QString figure = m_figure.text();
        const double value = Numbers::readNumber(figure);
        m_rows.addOlder(m_label, Numbers::roundToSingle(value), figureKind(figure, value));
        dropLongLabel();
    }

    // Blanks after the last cell end are the page's indentation, not a cell.
    bool hasFigure() const { return m_cell >= 2 || (m_cell == 1 && m_figureHasText); }

    void endRow()
    {
        if (m_rowNumber++ >= HeadingRows && hasFigure()) {
            keepRow();
        }
        m_label.resize(0);
        m_figure.clear();
        m_cell = 0;
        m_figureHasText = false;
    }

    TrafficMonths m_rows;
    QString m_label;
    FigureText m_figure;
    qsizetype m_cell = 0;
    qsizetype m_rowNumber = 0;
    bool m_figureHasText = false;
};

// Reads the page's text as it is added block by block: finds the marks in the normalized text,
// hands the pieces of the table to the rows, and reads no more as soon as the table and the mark
// are known.
class PageScanner
{
public:
    explicit PageScanner(std::function<void()> yieldEvents = {})
        : m_yieldEvents(std::move(yieldEvents))
    {}

    // True once more text would change nothing.
    bool isDone() const { return m_refused || (m_tableRead && m_markFound); }

    // Text of any length; it ends with a whole character, never between the two halves of a
    // surrogate pair unless the page ends there.
    void addText(QStringView text)
    {
        while (!text.isEmpty() && !isDone()) {
            qsizetype end = std::min(BlockSize, text.size());
            if (end < text.size() && text[end - 1].isHighSurrogate()) {
                ++end;
            }
            addBlock(text.first(end));
            text = text.sliced(end);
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
    void addBlock(QStringView block)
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
        const QStringView window = m_text.window();
        const qsizetype from = std::max<qsizetype>(0, m_searched - (PageMark.size() - 1));
        m_searched = window.size();
        m_markFound = m_markFound || window.indexOf(PageMark, from) >= 0;
        if (!m_tableOpen) {
            const qsizetype open = window.indexOf(TableStart, from);
            const qsizetype close = window.indexOf(TableEnd, from);
            if (close >= 0 && (open < 0 || close < open)) {
                return false;
            }
            m_tableOpen = open >= 0;
            m_pieceStart = open;
            m_settled = open;
        }
        if (m_tableOpen && !m_tableRead) {
            m_tableEnd = window.indexOf(TableEnd, from);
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
            HtmlPieceReader pieces(m_text.window().sliced(m_pieceStart, end - m_pieceStart));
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
        const QStringView piece = m_text.window().sliced(m_pieceStart, m_settled - m_pieceStart);
        const qsizetype tagEnd = piece.indexOf(u'>', m_pieceSearched);
        if (tagEnd < 0) {
            // All text if no ">" comes before its end, else a tag: only its end tells.
            m_pieceSearched = piece.size();
            return;
        }
        const qsizetype textEnd = piece.indexOf(u'>', tagEnd + 1);
        m_rows.addText(piece.sliced(tagEnd + 1, (textEnd < 0 ? piece.size() : textEnd) - tagEnd - 1));
        m_pieceStart = m_settled - (textEnd < 0 ? 1 : 2);
        m_pieceSearched = 0;
        for (qsizetype i = m_pieceStart; i < m_settled; ++i) {
            m_text.overwrite(i, u'>');
        }
    }

    // A "<" ends a piece only once the characters after it show that it starts no end tag that
    // becomes a tab or a carriage return. Only the text added since the last look is searched, so
    // that a piece spanning many blocks is not searched again and again.
    qsizetype lastSettledOpen()
    {
        const QStringView window = m_text.window();
        const qsizetype from = std::max(m_pieceStart, m_settled);
        m_settled = std::max(from, window.size() - 4);
        const qsizetype open = window.sliced(from, m_settled - from).lastIndexOf(u'<');
        return open < 0 ? -1 : from + open;
    }

    // Keeps the piece not yet read, and enough of the end for a mark that spans two blocks. A
    // piece that spans many blocks is moved only once: then it starts the window.
    void discardReadText()
    {
        qsizetype count = std::max<qsizetype>(0, m_text.window().size() - (PageMark.size() - 1));
        if (m_tableOpen && !m_tableRead) {
            count = std::min(count, m_pieceStart);
            m_pieceStart -= count;
            m_settled -= count;
        }
        m_text.discardFront(count);
        m_searched -= count;
    }

    std::function<void()> m_yieldEvents;
    NormalizedText m_text;
    RowReader m_rows;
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

// The words a number that is not finite is written as, as C's printf and strtod know them.
bool namesNonFinite(QStringView word)
{
    return word.compare(u"nan", Qt::CaseInsensitive) == 0 || word.compare(u"inf", Qt::CaseInsensitive) == 0 ||
           word.compare(u"infinity", Qt::CaseInsensitive) == 0;
}

} // namespace

FigureKind figureKind(QStringView text, double value)
{
    if (std::abs(value) > double(std::numeric_limits<float>::max())) {
        return FigureKind::BeyondSingle;
    }
    // Blanks, tabs and line feeds are skipped as the number reader skips them.
    qsizetype start = 0;
    const auto skipBlanks = [&] {
        while (start < text.size() && (text[start] == u' ' || text[start] == u'\t' || text[start] == u'\n')) {
            ++start;
        }
    };
    skipBlanks();
    if (start < text.size() && (text[start] == u'-' || text[start] == u'+')) {
        ++start;
        skipBlanks();
    }
    qsizetype end = start;
    while (end < text.size() && text[end].isLetter()) {
        ++end;
    }
    return namesNonFinite(text.sliced(start, end - start)) ? FigureKind::NotFinite : FigureKind::Number;
}

std::optional<QList<TrafficRow>> parseTrafficPage(QStringView page, const std::function<void()>& yieldEvents)
{
    PageScanner scanner(yieldEvents);
    scanner.addText(page);
    const std::optional<TrafficMonths> months = scanner.finish();
    return months ? std::optional(months->toList()) : std::nullopt;
}

TrafficRow TrafficMonths::at(qsizetype index) const
{
    const Month& kept = month(index);
    return {label(index), kept.trafficMB, kept.figure};
}

QString TrafficMonths::label(qsizetype index) const
{
    const qsizetype stored = m_months.size() - 1 - index;
    const Month& kept = m_months.at(stored);
    const qsizetype start = stored == 0 ? 0 : m_months.at(stored - 1).labelEnd;
    const QByteArrayView bytes = QByteArrayView(m_labels).sliced(start, kept.labelEnd - start);
    return kept.wideLabel
               ? QString(reinterpret_cast<const QChar*>(bytes.data()), bytes.size() / qsizetype(sizeof(QChar)))
               : QString::fromLatin1(bytes);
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
    const bool wide = std::any_of(label.begin(), label.end(), [](QChar c) { return c.unicode() > 0xff; });
    if (wide) {
        m_labels.append(reinterpret_cast<const char*>(label.data()), label.size() * qsizetype(sizeof(QChar)));
    } else {
        const qsizetype start = m_labels.size();
        m_labels.resize(start + label.size());
        std::transform(label.begin(), label.end(), m_labels.data() + start, [](QChar c) { return char(c.unicode()); });
    }
    m_months.append({m_labels.size(), trafficMB, figure, wide});
}

// Decodes the bytes as they come and hands their text to the scanner, a block at a time so that
// text and bytes stay in the processor's cache while they are read.
class PageReader::Reading
{
public:
    explicit Reading(QByteArrayView contentType)
        : m_decoder(contentType)
    {}

    void addBytes(QByteArrayView bytes)
    {
        while (!bytes.isEmpty() && !m_scanner.isDone()) {
            const qsizetype size = std::min(BlockSize, bytes.size());
            m_decoder.decode(bytes.first(size), m_text);
            m_scanner.addText(m_text);
            bytes = bytes.sliced(size);
        }
    }

    bool isDone() const { return m_scanner.isDone(); }

    std::optional<TrafficMonths> finish()
    {
        if (!m_scanner.isDone()) {
            m_decoder.finish(m_text);
            m_scanner.addText(m_text);
        }
        m_text = QString();
        return m_scanner.finish();
    }

private:
    PageText::StreamDecoder m_decoder;
    PageScanner m_scanner;
    QString m_text;
};

PageReader::PageReader(QByteArrayView contentType)
    : m_reading(std::make_unique<Reading>(contentType))
{}

PageReader::~PageReader() = default;

void PageReader::addBytes(QByteArrayView bytes)
{
    m_reading->addBytes(bytes);
}

bool PageReader::isDone() const
{
    return m_reading->isDone();
}

std::optional<TrafficMonths> PageReader::finish()
{
    return m_reading->finish();
}

std::optional<QList<TrafficRow>> readStatisticsPage(QByteArrayView body, QByteArrayView contentType)
{
    PageReader reader(contentType);
    reader.addBytes(body);
    const std::optional<TrafficMonths> months = reader.finish();
    return months ? std::optional(months->toList()) : std::nullopt;
}
