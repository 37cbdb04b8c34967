// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The command line: `pegelwart --check` and its options, the program's own arguments, and the
// result of a check written with whatever options were read.
#include "fuzzcheck.h"

#include "app/commandline.h"
#include "monitor/checkcommand.h"
#include "monitor/checkevaluation.h"
#include "monitor/pluginoutput.h"
#include "monitor/prometheusoutput.h"
#include "util/numbers.h"

#include <QCoreApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>

namespace {

// Plugin output: starts with the status, ends with a line end, and holds no control character
// but line ends and tabs, nor a line break of Unicode's.
bool isPluginOutput(const QString& text)
{
    if (!text.startsWith(QStringLiteral("TRAFFIC ")) || !text.endsWith(u'\n')) {
        return false;
    }
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c.category() == QChar::Other_Control && c != u'\n' && c != u'\t') || c == QChar::LineSeparator ||
               c == QChar::ParagraphSeparator;
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The version text and the help need the application's name and version.
    static QCoreApplication application(*argc, *argv);
    QCoreApplication::setApplicationName(QStringLiteral("pegelwart"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const float current = input.ConsumeFloatingPoint<float>();
    const int day = input.ConsumeIntegralInRange(1, 28);
    // The arguments are the input cut at its zero bytes, after the program's name.
    QStringList arguments{QStringLiteral("pegelwart")};
    for (const QByteArray& argument : QByteArray::fromStdString(input.ConsumeRemainingBytesAsString()).split('\0')) {
        arguments.append(QString::fromUtf8(argument));
    }

    const CommandLine program = parseCommandLine(arguments);
    FUZZ_CHECK((program.request == CommandLine::Request::Run) == program.text.isEmpty());

    const CheckCommand command = parseCheckCommand(arguments);
    FUZZ_CHECK((command.request == CheckCommand::Request::Invalid) == !command.error.isEmpty());
    if (command.request == CheckCommand::Request::Invalid) {
        // A refusal quotes what was typed, yet stays one line without performance data.
        const QString refusal = formatPluginOutput(failedCheck(CheckStatus::Unknown, command.error, {}));
        FUZZ_CHECK(isPluginOutput(refusal) && refusal.count(u'\n') == 1 && !refusal.contains(u'|'));
    }
    if (command.request != CheckCommand::Request::Run) {
        return 0;
    }
    const CheckOptions& options = command.options;
    FUZZ_CHECK(std::isfinite(options.warningPercent) && options.warningPercent >= 0);
    FUZZ_CHECK(std::isfinite(options.criticalPercent) && options.criticalPercent >= 0);
    FUZZ_CHECK(options.warningPercent <= options.criticalPercent);
    FUZZ_CHECK(options.timeoutSeconds > 0 && options.timeoutSeconds <= MaxTimeoutSeconds);

    // The limit is read as the check reads it; the result is written in both formats.
    const double limit = Numbers::roundToSingle(Numbers::readNumber(options.limit.value_or(QString())));
    const QList<TrafficRow> months = {{QStringLiteral("  november 2026"), 1.5f},
                                      {options.login.value_or(QStringLiteral("dezember")), current}};
    const QString site = options.domain.value_or(QString()).trimmed();
    const CheckResult result = evaluateCheck(months, limit, options, QDate(2026, 12, day), site);
    const QString plugin = formatPluginOutput(result);
    FUZZ_CHECK(isPluginOutput(plugin));
    // A label (here the login) adds no line and no performance data, and fits a line.
    FUZZ_CHECK(plugin.count(u'\n') == (result.months.isEmpty() ? 1 : 3));
    FUZZ_CHECK(plugin.count(u'|') == (result.currentMB ? 1 : 0));
    FUZZ_CHECK(plugin.section(u'\n', 2, 2).section(u'\t', 0, 0).size() <= 64);
    const QString prometheus = formatPrometheus(result);
    FUZZ_CHECK(prometheus.startsWith(QStringLiteral("# HELP pegelwart_check_status ")));
    // A site's name cannot start a line of its own in the exposition.
    FUZZ_CHECK(prometheus.count(u'\n') == (result.currentMB ? 15 : 3));
    // Nor can a login and password typed in front of the host reach it.
    FUZZ_CHECK(!prometheus.contains(u'@'));
    return 0;
}
