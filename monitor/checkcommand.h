// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "page/trafficparser.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

/// The state a monitoring engine reads from the exit status.
enum class CheckStatus { Ok = 0, Warning = 1, Critical = 2, Unknown = 3 };

/// How the headless check writes its result.
enum class CheckFormat { MonitoringPlugin, Prometheus };

/// The longest --timeout in seconds: a transfer ends after two minutes in any case.
constexpr int MaxTimeoutSeconds = 120;

/// The options of `pegelwart --check`.
struct CheckOptions
{
    QString iniFile; ///< empty: the window program's INI file
    std::optional<QString> domain;
    std::optional<QString> login;
    std::optional<QString> limit;
    QString passwordFile;
    double warningPercent = 90;
    double criticalPercent = 100;
    bool warnProjected = false;
    int timeoutSeconds = 10; ///< 1 to MaxTimeoutSeconds
    CheckFormat format = CheckFormat::MonitoringPlugin;
    QString outputFile; ///< empty: standard output
};

/// What the command line of the headless check asks for.
struct CheckCommand
{
    enum class Request { Run, ShowHelp, ShowVersion, Invalid };
    Request request = Request::Run;
    CheckOptions options;
    /// Why the arguments are invalid, for Invalid.
    QString error;
};

/// True when the arguments (the program's name first) ask for the headless check.
bool isCheckCommand(const QStringList& arguments);
/// Reads the arguments of the headless check (the program's name first). Every refusal is in
/// German. The warning threshold is never above the critical one: a -w above -c is refused, and
/// without -w it is 90 or -c, whichever is lower.
CheckCommand parseCheckCommand(const QStringList& arguments);
/// The help text of the headless check.
QString checkHelpText();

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

/// text as one line of plugin output: each "|" (which would start performance data) becomes "¦",
/// each control character and line break a blank.
QString pluginTextLine(QString text);

/// The result in the plugin format: a first line with status, summary and performance data, then
/// one line per month (label, a tab, the figure in MB with a point). Labels and summary are
/// written as pluginTextLine() makes them; a label is trimmed and cut to 64 characters, its last
/// one "…".
QString formatPluginOutput(const CheckResult& result);
/// formatPluginOutput() in UTF-8, handed to write piece by piece as it is formed, whole lines at a
/// time.
void writePluginOutput(const CheckResult& result, const std::function<void(QByteArrayView)>& write);
/// The result in the Prometheus text exposition format.
QString formatPrometheus(const CheckResult& result);
