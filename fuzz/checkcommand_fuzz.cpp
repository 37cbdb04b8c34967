// The command line: `pegelwart --check` and its options, the program's own arguments, and the
// result of a check written with whatever options were read.
#include "fuzzcheck.h"

#include "app/commandline.h"
#include "monitor/checkcommand.h"
#include "util/numbers.h"

#include <QCoreApplication>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>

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
    if (command.request != CheckCommand::Request::Run) {
        return 0;
    }
    const CheckOptions& options = command.options;
    FUZZ_CHECK(std::isfinite(options.warningPercent) && options.warningPercent >= 0);
    FUZZ_CHECK(std::isfinite(options.criticalPercent) && options.criticalPercent >= 0);
    FUZZ_CHECK(options.timeoutSeconds > 0);

    // The limit is read as the check reads it; the result is written in both formats.
    const double limit = Numbers::roundToSingle(Numbers::readNumber(options.limit.value_or(QString())));
    const QList<TrafficRow> months = {{QStringLiteral("  november 2026"), 1.5f},
                                      {options.login.value_or(QStringLiteral("dezember")), current}};
    const QString site = options.domain.value_or(QString()).trimmed();
    const CheckResult result = evaluateCheck(months, limit, options, QDate(2026, 12, day), site);
    const QString plugin = formatPluginOutput(result);
    FUZZ_CHECK(plugin.startsWith(QStringLiteral("TRAFFIC ")) && plugin.endsWith(u'\n'));
    const QString prometheus = formatPrometheus(result);
    FUZZ_CHECK(prometheus.startsWith(QStringLiteral("# HELP pegelwart_check_status ")));
    // A site's name cannot start a line of its own in the exposition.
    FUZZ_CHECK(prometheus.count(u'\n') == (result.currentMB ? 15 : 3));
    return 0;
}
