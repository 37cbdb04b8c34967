// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "monitor/checkoptions.h"
#include "page/trafficmonths.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

/// The state a monitoring engine reads from the exit status.
enum class CheckStatus { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

/// The outcome of one check, ready to be written.
struct CheckResult
{
    CheckStatus status = CheckStatus::Unknown;
    /// The German summary after "TRAFFIC <STATUS> - ".
    QString summary;
    /// The site the figures are of (the domain as typed, trimmed). The metrics name it without
    /// the login and password that may be typed in front of the host.
    QString site;
    /// Present when the page was read and a limit was there.
    std::optional<double> currentMB;
    std::optional<double> limitMB;
    std::optional<double> projectedMB;
    TrafficMonths months;
    double warningPercent = 90;
    double criticalPercent = 100;
};

/// True for a limit in MB that a check can judge against: finite, and not written as 0 with the
/// output's two decimals.
bool isUsableLimit(double limitMB);

/// Judges the months of a page (oldest first, current last) against the limit in MB, as of today.
/// Critical first, then warning; both "greater than" the percentage of the limit. The current
/// month is extrapolated linearly to its end by today's day of the month. A limit that is not
/// usable gives Unknown.
CheckResult evaluateCheck(TrafficMonths months, double limitMB, const CheckOptions& options, const QDate& today,
                          const QString& site);
/// evaluateCheck() of months as a list, oldest first.
CheckResult evaluateCheck(const QList<TrafficRow>& months, double limitMB, const CheckOptions& options,
                          const QDate& today, const QString& site);
/// A check that ended without figures.
CheckResult failedCheck(CheckStatus status, const QString& summary, const QString& site);

/// value with at most two decimals, no trailing zeros and a point: what monitoring engines parse.
QString plainNumber(double value);
