// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "monitor/checkevaluation.h"

#include "util/numbers.h"

#include <QLocale>

#include <cmath>

namespace {

// Writes the value as plainNumber() does, with a decimal comma: 412.5 becomes "412,5".
// plainNumber() never writes group separators, so its single point is the only one replaced.
QString germanNumber(double value)
{
    return plainNumber(value).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

// NaN and both infinities fail isfinite. Negative limits round below 1 and are refused too. For
// example, 0.01 gives round(1) = 1 and is kept, while 0.004 gives round(0.4) = 0 and is refused.
bool isUsableLimit(double limitMB)
{
    // A limit under 0.005 MB would be written as "0 MB", and a share of it would mean nothing.
    return std::isfinite(limitMB) && std::round(limitMB * 100) >= 1;
}

CheckResult evaluateCheck(const QList<TrafficRow>& months, double limitMB, const CheckOptions& options,
                          const QDate& today, const QString& site)
{
    TrafficMonths kept;
    // The list is walked from its end to its start, and each row is handed to addOlder() in that
    // order.
    for (auto month = months.crbegin(); month != months.crend(); ++month) {
        kept.addOlder(month->label, month->trafficMB, month->figure);
    }
    return evaluateCheck(std::move(kept), limitMB, options, today, site);
}

CheckResult evaluateCheck(TrafficMonths months, double limitMB, const CheckOptions& options, const QDate& today,
                          const QString& site)
{
    CheckResult result;
    result.site = site;
    result.months = std::move(months);
    // The thresholds are copied even for an Unknown result, so the outputs always have them.
    result.warningPercent = options.warningPercent;
    result.criticalPercent = options.criticalPercent;
    if (!isUsableLimit(limitMB)) {
        // No currentMB, limitMB or projectedMB is set here, so the outputs write no performance
        // data or figures for this result.
        result.status = CheckStatus::Unknown;
        result.summary = QStringLiteral("Kein gültiges Limit (MB) angegeben; ohne Limit lässt sich kein Anteil "
                                        "berechnen");
        return result;
    }
    // The page's figures are single-precision numbers; taken at their decimal value, so that 412.87
    // is written as 412.87 everywhere.
    const double current = Numbers::formatSingle(result.months.last().trafficMB, QLocale::c()).toDouble();
    // For example, 300 MB of a 1000 MB limit gives a usage of 30.
    const double usage = 100.0 * current / limitMB;
    // This scales linearly by the share of the month that has passed. On the 10th of a 30-day
    // month, 300 MB gives 300 * 30 / 10 = 900 MB. On the month's last day the projection equals
    // the current figure.
    const double projected = current * today.daysInMonth() / today.day();
    result.currentMB = current;
    result.limitMB = limitMB;
    result.projectedMB = projected;
    // The comparison is strict. A usage of exactly 100 with a critical level of 100 is not
    // Critical; it is a Warning, since it is above 90.
    if (usage > options.criticalPercent) {
        result.status = CheckStatus::Critical;
    } else if (usage > options.warningPercent ||
               (options.warnProjected && 100.0 * projected / limitMB > options.criticalPercent)) {
        result.status = CheckStatus::Warning;
    } else {
        result.status = CheckStatus::Ok;
    }
    result.summary =
        QStringLiteral("%1 MB von %2 MB verbraucht (%3 %), hochgerechnet %4 MB bis Monatsende")
            .arg(germanNumber(current), germanNumber(limitMB), germanNumber(usage), germanNumber(projected));
    return result;
}

CheckResult failedCheck(CheckStatus status, const QString& summary, const QString& site)
{
    // Without currentMB the outputs write only the status and summary. The thresholds keep their
    // defaults of 90 and 100.
    CheckResult result;
    result.status = status;
    result.summary = summary;
    result.site = site;
    return result;
}

QString plainNumber(double value)
{
    // The 'f' format always writes two decimals after a point, so the loop below stops at the
    // point and never eats zeros of the whole part. For example, 100.00 becomes "100." and then
    // "100", and 12.50 becomes "12.5".
    QString text = QString::number(std::round(value * 100) / 100, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    // A tiny negative value such as -0.001 rounds to -0 and would read "-0". It is written as "0"
    // instead.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}
