// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/trafficparser.h"

#include "page/pagescanner.h"
#include "page/pagetext.h"
#include "page/utf8repair.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace {

using PageScanning::PageScanner;
using PageScanning::RowReader;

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
    PageScanner<char16_t> scanner(RowReader<char16_t>(), yieldEvents);
    scanner.addText(PageScanning::unitView(page));
    const std::optional<TrafficMonths> months = scanner.finish();
    return months ? std::optional(months->toList()) : std::nullopt;
}

TrafficMonths::TrafficMonths()
    : m_store(new Store)
{}

TrafficRow TrafficMonths::at(qsizetype index) const
{
    const Month& kept = month(index);
    return {label(index), kept.trafficMB, kept.figure};
}

QByteArrayView TrafficMonths::labelBytes(qsizetype stored) const
{
    const LargeArray<Month>& months = m_store->months;
    const qsizetype start = stored == 0 ? 0 : months[stored - 1].labelEnd;
    return QByteArrayView(m_store->labels.data() + start, months[stored].labelEnd - start);
}

QString TrafficMonths::label(qsizetype index) const
{
    const qsizetype stored = size() - 1 - index;
    const QByteArrayView bytes = labelBytes(stored);
    return m_store->months[stored].wideLabel
               ? QString(reinterpret_cast<const QChar*>(bytes.data()), bytes.size() / qsizetype(sizeof(QChar)))
               : QString::fromLatin1(bytes);
}

std::optional<QLatin1StringView> TrafficMonths::latin1Label(qsizetype index) const
{
    const qsizetype stored = size() - 1 - index;
    if (m_store->months[stored].wideLabel) {
        return std::nullopt;
    }
    const QByteArrayView bytes = labelBytes(stored);
    return QLatin1StringView(bytes.data(), bytes.size());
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
    Store& store = *m_store;
    const bool wide = std::any_of(label.begin(), label.end(), [](QChar c) { return c.unicode() > 0xff; });
    if (wide) {
        const qsizetype bytes = label.size() * qsizetype(sizeof(QChar));
        std::memcpy(store.labels.grow(bytes), label.data(), size_t(bytes));
    } else {
        std::transform(label.begin(), label.end(), store.labels.grow(label.size()),
                       [](QChar c) { return char(c.unicode()); });
    }
    store.months.append({store.labels.size(), trafficMB, figure, wide});
}

void TrafficMonths::addOlder(QLatin1StringView label, float trafficMB, FigureKind figure)
{
    Store& store = *m_store;
    std::copy(label.begin(), label.end(), store.labels.grow(label.size()));
    store.months.append({store.labels.size(), trafficMB, figure, false});
}

// Finds the page's character set in its head, then reads the bytes of an ASCII-compatible page as
// they come, or decodes a UTF-16 one and reads its text, a block at a time so that text and bytes stay
// in the processor's cache while they are read.
class PageReader::Reading
{
public:
    explicit Reading(QByteArrayView contentType)
        : m_contentType(contentType.toByteArray())
    {}

    void addBytes(QByteArrayView bytes)
    {
        if (m_chosen) {
            read(bytes);
        } else if (m_head.isEmpty() && bytes.size() >= PageText::StreamDecoder::PrescanBytes) {
            readHead(bytes);
        } else {
            m_head.append(bytes);
            if (m_head.size() >= PageText::StreamDecoder::PrescanBytes) {
                readHead(std::exchange(m_head, QByteArray()));
            }
        }
    }

    bool isDone() const { return m_chosen && (m_bytes ? m_bytes->isDone() : m_text->isDone()); }

    std::optional<TrafficMonths> finish()
    {
        if (!m_chosen) {
            readHead(std::exchange(m_head, QByteArray()));
        }
        if (m_bytes) {
            if (m_charset == PageText::Charset::Utf8 && !m_bytes->isDone()) {
                readBytes(m_repair.repair({}, true));
            }
            return m_bytes->finish();
        }
        if (!m_text->isDone()) {
            m_decoder->finish(m_decoded);
            m_text->addText(PageScanning::unitView(m_decoded));
        }
        m_decoded = QString();
        return m_text->finish();
    }

private:
    // Where the page may still declare its character set, the bytes wait for its head.
    void readHead(QByteArrayView head)
    {
        m_chosen = true;
        const PageText::CharsetChoice choice = PageText::chooseCharset(head, m_contentType);
        m_charset = choice.charset;
        if (m_charset == PageText::Charset::Utf16) {
            m_decoder.emplace(m_contentType);
            m_text.emplace();
            read(head);
        } else {
            m_bytes.emplace(RowReader<char>(m_charset));
            read(head.sliced(choice.bomBytes));
        }
    }

    void read(QByteArrayView bytes)
    {
        while (!bytes.isEmpty() && !isDone()) {
            const qsizetype size = std::min(PageScanning::BlockSize, bytes.size());
            const QByteArrayView block = bytes.first(size);
            bytes = bytes.sliced(size);
            if (m_text) {
                m_decoder->decode(block, m_decoded);
                m_text->addText(PageScanning::unitView(m_decoded));
            } else if (m_charset == PageText::Charset::Utf8) {
                readBytes(m_repair.repair(block, false));
            } else {
                readBytes(block);
            }
        }
    }

    void readBytes(QByteArrayView bytes)
    {
        if (m_charset == PageText::Charset::Utf8 && !m_textStarted && !bytes.isEmpty()) {
            // As the decoder reads UTF-8: a byte-order mark at the start of the text is passed over,
            // also the one after the mark that chose the character set.
            m_textStarted = true;
            if (bytes.startsWith("\xEF\xBB\xBF")) {
                bytes = bytes.sliced(3);
            }
        }
        m_bytes->addText({bytes.data(), size_t(bytes.size())});
    }

    QByteArray m_contentType;
    QByteArray m_head;
    bool m_chosen = false;
    PageText::Charset m_charset = PageText::Charset::Windows1252;
    std::optional<PageScanner<char>> m_bytes;
    Utf8Repair m_repair;
    bool m_textStarted = false;
    std::optional<PageText::StreamDecoder> m_decoder;
    std::optional<PageScanner<char16_t>> m_text;
    QString m_decoded;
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
