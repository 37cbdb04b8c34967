// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "monitor/pluginoutput.h"

#include "util/numbers.h"

#include <array>

namespace {

// Room for a month's name; a page can put anything into a label, of any length.
constexpr qsizetype MaxLabelLength = 64;

QString statusWord(CheckStatus status)
{
    switch (status) {
    case CheckStatus::Ok:
        return QStringLiteral("OK");
    case CheckStatus::Warning:
        return QStringLiteral("WARNING");
    case CheckStatus::Critical:
        return QStringLiteral("CRITICAL");
    case CheckStatus::Unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

// The control characters (C0, DEL and C1: Unicode has no others) and Unicode's line and paragraph
// separators.
bool breaksPluginLine(QChar c)
{
    const char16_t code = c.unicode();
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QChar pluginTextChar(QChar c)
{
    if (c == QLatin1Char('|')) {
        return QChar(u'\u00A6');
    }
    return breaksPluginLine(c) ? QLatin1Char(' ') : c;
}

// The month line of the month at index: its label made harmless as pluginTextLine() makes it,
// without the blanks at both ends and cut at MaxLabelLength without parting a surrogate pair, a tab,
// and its figure.
void writeMonthLine(QTextStream& out, const TrafficMonths& months, qsizetype index)
{
    const QString label = pluginTextLine(months.label(index));
    QStringView text = QStringView(label).trimmed();
    const bool cut = text.size() > MaxLabelLength;
    if (cut) {
        const qsizetype length = MaxLabelLength - 1;
        text = text.first(text[length - 1].isHighSurrogate() ? length - 1 : length);
    }
    out << text;
    if (cut) {
        out << QChar(u'\u2026');
    }
    std::array<char, Numbers::MaxSingleBytes> figure{};
    const char* const figureEnd = Numbers::writeSingle(figure.data(), months.trafficMB(index));
    out << '\t' << QLatin1StringView(figure.data(), figureEnd - figure.data()) << '\n';
}

QString firstLine(const CheckResult& result)
{
    QString text = QStringLiteral("TRAFFIC %1 - %2").arg(statusWord(result.status), pluginTextLine(result.summary));
    if (result.currentMB && result.limitMB) {
        const double limit = *result.limitMB;
        const QString thresholds = QStringLiteral(";%1;%2;0;%3")
                                       .arg(plainNumber(limit * result.warningPercent / 100),
                                            plainNumber(limit * result.criticalPercent / 100), plainNumber(limit));
        text += QStringLiteral(" | 'traffic'=%1MB%2 'usage'=%3%;%4;%5;0;100 'projected'=%6MB%2")
                    .arg(plainNumber(*result.currentMB), thresholds, plainNumber(100 * *result.currentMB / limit),
                         plainNumber(result.warningPercent), plainNumber(result.criticalPercent),
                         plainNumber(*result.projectedMB));
    }
    return text;
}

} // namespace

QString pluginTextLine(QString text)
{
    for (QChar& c : text) {
        c = pluginTextChar(c);
    }
    return text;
}

QString formatPluginOutput(const CheckResult& result)
{
    QString text;
    QTextStream out(&text);
    writePluginOutput(result, out);
    out.flush();
    return text;
}

void writePluginOutput(const CheckResult& result, QTextStream& out)
{
    out << firstLine(result) << '\n';
    for (qsizetype i = 0; i < result.months.size(); ++i) {
        writeMonthLine(out, result.months, i);
    }
}
