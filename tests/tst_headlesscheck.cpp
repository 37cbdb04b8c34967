// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/entryhints.h"
#include "httptestserver.h"
#include "monitor/checkcommand.h"
#include "monitor/checkevaluation.h"
#include "monitor/headlesscheck.h"
#include "monitor/pluginoutput.h"
#include "monitor/prometheusoutput.h"
#include "nginxserver.h"
#include "settings/inifile.h"
#include "settings/storedtext.h"
#include "trafficpages.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace TestSupport;

// Tests the headless traffic check: how it reads its command line, how it judges a month list
// against a limit, how it writes results as Monitoring Plugins text or as Prometheus metrics, and
// how the built program behaves against local web servers with no display. The pure tests call
// parseCheckCommand, evaluateCheck, failedCheck and the two formatters directly, always for the
// same fixed day. The process tests write an encoded INI with writeIni, serve a page, start the
// program through runCheck, and then check its exit code, standard output and standard error.
// pluginGrammarError and perfData are shared by both kinds of test. m_dir is one folder for the
// whole run, so the INI and password files in it are rewritten from row to row.
Q_DECLARE_METATYPE(CheckStatus)

namespace {
// Both servers demand these credentials, and writeIni stores them by default; many tests then
// check that the password appears in no output or error stream.
const QString User = QStringLiteral("web123");
const QString Password = QStringLiteral("Ge@heim-99");

// Two rows, oldest first; the labels carry blanks at either end so that the tests see them trimmed
// in the output, and the figures are stored as float in TrafficRow.
QList<TrafficRow> months(double current)
{
    return {{QStringLiteral("  november 2026 "), 700.5f}, {QStringLiteral(" dezember 2026"), float(current)}};
}

// The performance data of a plugin's first line, label → value with its unit and thresholds.
QHash<QString, QStringList> perfData(const QString& firstLine)
{
    QHash<QString, QStringList> data;
    // section(" | ", 1) keeps everything after the first " | ", so a first line without
    // performance data gives an empty string and an empty hash.
    const QString perf = firstLine.section(QLatin1String(" | "), 1);
    // An item must have all four semicolon fields, even empty ones; an item with fewer fields is
    // not matched and not counted, which the key counts in the injection tests rely on.
    static const QRegularExpression item(QStringLiteral("'([^']+)'=([-0-9.]+)([a-zA-Z%]*);([-0-9.]*);([-0-9.]*);"
                                                        "([-0-9.]*);([-0-9.]*)"));
    for (const QRegularExpressionMatch& match : item.globalMatch(perf)) {
        // Captures 2 to 7 are value, unit, warn, crit, min and max; if a label repeats, insert
        // keeps the last item with that label.
        data.insert(match.captured(1), {match.captured(2), match.captured(3), match.captured(4), match.captured(5),
                                        match.captured(6), match.captured(7)});
    }
    return data;
}

// The Monitoring Plugins' output grammar: a first line "TEXT | PERFDATA" (the performance data
// optional), then lines of text. A "|" in any later line would start performance data of its own,
// and a line break or any other control character would make a line the engine did not get from
// us. Performance data are blank-separated items 'label'=value[UOM];[warn];[crit];[min];[max].
// Returns what breaks the grammar, or nothing.
QString pluginGrammarError(const QString& output)
{
    if (!output.endsWith(QLatin1Char('\n'))) {
        return QStringLiteral("the output does not end with a line end: ") + output.right(80);
    }
    // Tab and line feed are left out of the class: tab separates a month's label from its figure,
    // and line feed is split on below. NEL (U+0085) and U+2028/U+2029 are line breaks in Unicode,
    // so they count as control characters here.
    static const QRegularExpression control(
        QStringLiteral("[\\x{0}-\\x{8}\\x{b}-\\x{1f}\\x{7f}-\\x{9f}\\x{2028}\\x{2029}]"));
    // An optional minus, then digits with an optional fraction or a bare fraction such as ".5";
    // there is no exponent and no comma, so "41,29" is not a value.
    static const QString number = QStringLiteral("-?(?:[0-9]+(?:\\.[0-9]+)?|\\.[0-9]+)");
    // A range is an optional "@", an optional start ("~" or a number) ending in ":", and an
    // optional end, so "10", "10:", "~:20", "@5:9" and an empty field all match.
    static const QString range = QStringLiteral("@?(?:(?:~|%1)?:)?(?:%1)?").arg(number);
    // The label is either quoted, with '' for a quote inside it, or bare with no blank, quote or
    // '='. After it come a value, an optional unit from the fixed set, and up to four fields: warn
    // and crit are ranges, while min and max are plain numbers.
    static const QString item =
        QStringLiteral(
            "(?:'(?:[^'=]|'')+'|[^'= ]+)=%1(?:s|ms|us|%|B|KB|MB|TB|c)?(?:;%2(?:;%2(?:;(?:%1)?(?:;(?:%1)?)?)?)?)?")
            .arg(number, range);
    // The summary may hold no '|' at all, and the line must start with TRAFFIC and one of the four
    // status words.
    static const QRegularExpression firstLine(
        QStringLiteral("^TRAFFIC (?:OK|WARNING|CRITICAL|UNKNOWN) - [^|]+(?:\\| (%1(?: %1)*))?$").arg(item));
    // chopped(1) drops the final line end checked above, so "A\nB\n" gives two lines and no empty
    // third one.
    const QStringList lines = output.chopped(1).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.contains(control)) {
            return QStringLiteral("line %1 holds a control character: %2").arg(i + 1).arg(line.left(200));
        }
        // Only the first line is matched against the full grammar; every later line only has to
        // lack a '|'.
        if (i == 0 ? !firstLine.match(line).hasMatch() : line.contains(QLatin1Char('|'))) {
            return QStringLiteral("line %1 breaks the grammar: %2").arg(i + 1).arg(line.left(200));
        }
    }
    return {};
}
} // namespace

// The do-while(false) wrapper makes the macro a single statement, and QVERIFY2 prints the grammar
// error as the failure message.
#define VERIFY_PLUGIN_GRAMMAR(output)                                                                                  \
    do {                                                                                                               \
        const QString grammarError = pluginGrammarError(output);                                                       \
        QVERIFY2(grammarError.isEmpty(), qPrintable(grammarError));                                                    \
    } while (false)

// `pegelwart --check`: the command line, the rules of the status, both output formats, and the
// real program against a real web server, without a display.
class TestHeadlessCheck : public QObject
{
    Q_OBJECT
private slots:
    void arguments_data();
    void arguments();
    void defaultWarningFollowsCritical();
    void refusedArguments_data();
    void refusedArguments();
    void status_data();
    void status();
    void pluginOutput();
    void labelsCannotInject_data();
    void labelsCannotInject();
    void summaryCannotInject();
    void prometheusOutputIsValid();
    void prometheusSite_data();
    void prometheusSite();
    void realProgram_data();
    void realProgram();
    void realProgramPages_data();
    void realProgramPages();
    void realProgramInputs_data();
    void realProgramInputs();
    void environmentPasswordIsRemoved();
    void outputFileIsNeverFollowed_data();
    void outputFileIsNeverFollowed();
    void wholeCheckIsBounded();

private:
    // Result of one program run; exitCode stays -1 when the run was killed after 30 s, and is -2
    // when the program crashed.
    struct Run
    {
        int exitCode = -1;
        QString output; ///< standard output
        QString errors; ///< standard error
    };
    // Writes the encoded INI at a fixed path in m_dir and returns that path, or an empty string
    // when a write failed.
    QString writeIni(const QString& domain, const QString& limit, const QString& password = Password);
    /// environment: "NAME=value" entries set for the run, beyond the test's own environment.
    Run runCheck(const QStringList& arguments, const QStringList& environment = {});

    // Shared by all tests and rows: it holds the INI, the password file and output files, and each
    // of these is replaced when the next row writes it.
    QTemporaryDir m_dir;
};

void TestHeadlessCheck::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("valid");
    // Each list follows the program name. "valid" means both that the request is not Invalid and
    // that there is no error text.
    QTest::newRow("defaults") << QStringList{"--check"} << true;
    QTest::newRow("thresholds") << QStringList{"--check", "-w", "80", "-c", "95"} << true;
    QTest::newRow("long thresholds") << QStringList{"--check", "--warning=80", "--critical=95"} << true;
    QTest::newRow("prometheus") << QStringList{"--check", "--format", "prometheus", "--output", "/tmp/x"} << true;
    QTest::newRow("threshold no number") << QStringList{"--check", "-w", "viel"} << false;
    QTest::newRow("unknown format") << QStringList{"--check", "--format", "json"} << false;
    QTest::newRow("zero timeout") << QStringList{"--check", "--timeout", "0"} << false;
    // 120 is accepted and 0 is refused, so the timeout's upper bound is inclusive and zero lies
    // outside the range.
    QTest::newRow("timeout at its bound") << QStringList{"--check", "--timeout", "120"} << true;
    QTest::newRow("warning equals critical") << QStringList{"--check", "-w", "95", "-c", "95"} << true;
    // "-c 80" alone is valid even though it is below the default warning of 90;
    // defaultWarningFollowsCritical shows the warning moving down with it.
    QTest::newRow("critical below the default warning") << QStringList{"--check", "-c", "80"} << true;
    QTest::newRow("unknown option") << QStringList{"--check", "--passwort", "x"} << false;
    QTest::newRow("stray word") << QStringList{"--check", "geheim"} << false;
}

void TestHeadlessCheck::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, valid);
    const CheckCommand command = parseCheckCommand(QStringList{"pegelwart"} + arguments);
    QCOMPARE(command.request != CheckCommand::Request::Invalid, valid);
    QCOMPARE(command.error.isEmpty(), valid);
    // isCheckCommand holds for every row, invalid ones too, so wrong check arguments still reach
    // the check, which answers them in plugin form (see realProgramInputs).
    QVERIFY(isCheckCommand(QStringList{"pegelwart"} + arguments));
    // A command line without --check is not a check command.
    QVERIFY(!isCheckCommand({"pegelwart", "/AUTOSTART"}));
}

// Without -w, a lower -c takes the warning threshold along: it is never above the critical one.
void TestHeadlessCheck::defaultWarningFollowsCritical()
{
    // With "-c 80" the default warning of 90 would be above critical, so the warning becomes 80.
    // "-c 95" leaves 90 in place, and an explicit "-w 70" is kept as given.
    QCOMPARE(parseCheckCommand({"pegelwart", "--check", "-c", "80"}).options.warningPercent, 80.0);
    QCOMPARE(parseCheckCommand({"pegelwart", "--check", "-c", "95"}).options.warningPercent, 90.0);
    QCOMPARE(parseCheckCommand({"pegelwart", "--check", "-w", "70", "-c", "80"}).options.warningPercent, 70.0);
}

void TestHeadlessCheck::refusedArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown option") << QStringList{"--bogus"} << "Unbekannte Option „--bogus“";
    // The message names the option without its "=1", just as the user wrote the option itself.
    QTest::newRow("unknown option with a value") << QStringList{"--bogus=1"} << "Unbekannte Option „--bogus“";
    QTest::newRow("unknown short option") << QStringList{"-x"} << "Unbekannte Option „-x“";
    QTest::newRow("unknown after a good one")
        << QStringList{"-w", "80", "--passwort", "x"} << "Unbekannte Option „--passwort“";
    QTest::newRow("missing value") << QStringList{"--ini"} << "Fehlender Wert nach „--ini“";
    QTest::newRow("missing threshold") << QStringList{"-c", "95", "-w"} << "Fehlender Wert nach „-w“";
    QTest::newRow("value for a switch") << QStringList{"--warn-projected=ja"}
                                        << "Unerwarteter Wert nach „--warn-projected“";
    QTest::newRow("timeout above its bound")
        << QStringList{"--timeout", "121"} << "Zeitgrenze „121“ zu groß: höchstens 120 Sekunden";
    // 3000000 seconds are 3e9 milliseconds, more than 2147483647; the row still expects the same
    // bound message as 121.
    QTest::newRow("timeout beyond a timer's range")
        << QStringList{"--timeout", "3000000"} << "Zeitgrenze „3000000“ zu groß: höchstens 120 Sekunden";
    QTest::newRow("warning above critical")
        << QStringList{"-w", "95", "-c", "90"} << "Warnschwelle 95 % liegt über der kritischen Schwelle 90 %";
    // With no -c, critical stays at its default of 100; the message writes 100.5 with a German
    // decimal comma.
    QTest::newRow("warning above the default critical")
        << QStringList{"--warning=100.5"} << "Warnschwelle 100,5 % liegt über der kritischen Schwelle 100 %";
}

// Every refusal is German and names the argument as written.
void TestHeadlessCheck::refusedArguments()
{
    QFETCH(QStringList, arguments);
    // "--check" is put in front here, so each row lists only what follows it.
    const CheckCommand command = parseCheckCommand(QStringList{"pegelwart", "--check"} + arguments);
    QCOMPARE(command.request, CheckCommand::Request::Invalid);
    QTEST(command.error, "error");
    // Even a refusal, written as an UNKNOWN result, must keep the plugin grammar; the messages
    // hold „“ quotes and % signs but no '|'.
    VERIFY_PLUGIN_GRAMMAR(formatPluginOutput(failedCheck(CheckStatus::Unknown, command.error, {})));
}

void TestHeadlessCheck::status_data()
{
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("limit");
    QTest::addColumn<bool>("warnProjected");
    // A CheckStatus column needs the Q_DECLARE_METATYPE at the top of the file.
    QTest::addColumn<CheckStatus>("status");
    // On the 10th of a 31-day month a month's figure projects to 3.1 times itself.
    QTest::newRow("well below") << 100.0 << 1000.0 << false << CheckStatus::Ok;
    // 900 of 1000 is exactly 90 %, which is not above the default warning, so the result is Ok:
    // the comparisons are strict. In the same way, 1000 of 1000 is a Warning and not Critical.
    QTest::newRow("exactly 90 percent") << 900.0 << 1000.0 << false << CheckStatus::Ok;
    QTest::newRow("just above 90 percent") << 900.5 << 1000.0 << false << CheckStatus::Warning;
    QTest::newRow("exactly the limit") << 1000.0 << 1000.0 << false << CheckStatus::Warning;
    QTest::newRow("above the limit") << 1000.5 << 1000.0 << false << CheckStatus::Critical;
    // 400 × 3.1 = 1240 is past the limit, but the projection counts only when warnProjected is
    // set.
    QTest::newRow("projection above, not asked") << 400.0 << 1000.0 << false << CheckStatus::Ok;
    QTest::newRow("projection above, asked") << 400.0 << 1000.0 << true << CheckStatus::Warning;
    // 300 × 3.1 = 930 is above 90 % yet gives Ok, so a projection raises a Warning only once it
    // passes the limit (the default critical of 100 %).
    QTest::newRow("projection below, asked") << 300.0 << 1000.0 << true << CheckStatus::Ok;
    QTest::newRow("no limit") << 100.0 << 0.0 << false << CheckStatus::Unknown;
    QTest::newRow("negative limit") << 100.0 << -5.0 << false << CheckStatus::Unknown;
    // The output writes the limit with two decimals: one it would write as 0 is no limit.
    QTest::newRow("limit written as 0") << 100.0 << 0.004 << false << CheckStatus::Unknown;
    // 1e-40 is below the smallest normal float (about 1.18e-38), and it is refused as no limit.
    QTest::newRow("limit below single precision's normal range") << 100.0 << 1e-40 << false << CheckStatus::Unknown;
    // 0.005 rounds up to 0.01 at two decimals, so it is a real limit, and 100 MB is past it:
    // Critical.
    QTest::newRow("smallest limit written") << 100.0 << 0.005 << false << CheckStatus::Critical;
}

void TestHeadlessCheck::status()
{
    QFETCH(double, current);
    QFETCH(double, limit);
    QFETCH(bool, warnProjected);
    CheckOptions options;
    options.warnProjected = warnProjected;
    // The fixed day fixes the projection factor; the site name plays no part in the status.
    const CheckResult result = evaluateCheck(months(current), limit, options, QDate(2026, 12, 10), "x.example");
    QTEST(result.status, "status");
}

void TestHeadlessCheck::pluginOutput()
{
    CheckOptions options;
    // 412.87 of 1000 is 41.287 %, which the summary writes as "41,29 %" with a comma, while the
    // performance data use a point.
    const CheckResult result = evaluateCheck(months(412.87), 1000, options, QDate(2026, 12, 10), "x.example");
    const QStringList lines = formatPluginOutput(result).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4); // the first line, two months, and the end of the last line
    QVERIFY2(lines[0].startsWith(QStringLiteral("TRAFFIC OK - 412,87 MB von 1000 MB verbraucht (41,29 %), "
                                                "hochgerechnet 1279,9 MB bis Monatsende | ")),
             qPrintable(lines[0]));
    const QHash<QString, QStringList> perf = perfData(lines[0]);
    // The traffic warn value 900 is 90 % of 1000 and crit is 1000; min is 0 and max is the limit.
    // Usage in percent has a max of 100. The projection 412.87 × 3.1 = 1279.897 is written as
    // 1279.9.
    QCOMPARE(perf.value("traffic"), (QStringList{"412.87", "MB", "900", "1000", "0", "1000"}));
    QCOMPARE(perf.value("usage"), (QStringList{"41.29", "%", "90", "100", "0", "100"}));
    QCOMPARE(perf.value("projected"), (QStringList{"1279.9", "MB", "900", "1000", "0", "1000"}));
    // Month lines are "label<TAB>figure", with the labels trimmed and the figures written with a
    // decimal point.
    QCOMPARE(lines[1], QStringLiteral("november 2026\t700.5"));
    QCOMPARE(lines[2], QStringLiteral("dezember 2026\t412.87"));
    VERIFY_PLUGIN_GRAMMAR(formatPluginOutput(result));

    // A failed check has only its summary line: no performance data and no month lines.
    const QString failed = formatPluginOutput(failedCheck(CheckStatus::Critical, "Abruf fehlgeschlagen", "x"));
    QCOMPARE(failed, QStringLiteral("TRAFFIC CRITICAL - Abruf fehlgeschlagen\n"));
    VERIFY_PLUGIN_GRAMMAR(failed);
}

void TestHeadlessCheck::labelsCannotInject_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("written");
    // '|' is written as the broken bar U+00A6, so it can never start performance data.
    QTest::newRow("performance data") << "Nov | 'pwned'=999;1;1;0;1"
                                      << "Nov ¦ 'pwned'=999;1;1;0;1";
    // The line feed becomes a blank, so the second status line stays inside the label.
    QTest::newRow("a status line of its own") << "Nov\nTRAFFIC OK - alles gut | 'x'=1"
                                              << "Nov TRAFFIC OK - alles gut ¦ 'x'=1";
    QTest::newRow("carriage return and tab") << "Nov\r2026\tx"
                                             << "Nov 2026 x";
    // QString(1, QChar(0)) builds a real NUL character; a string literal would end at it.
    const QString nul(1, QChar(0));
    QTest::newRow("NUL bytes") << "Nov" + nul + nul + "2026"
                               << "Nov  2026";
    // NEL, LS and PS each become one blank, which leaves three blanks between the words.
    QTest::newRow("C1 control and Unicode line breaks") << "Nov\u0085\u2028\u20292026"
                                                        << "Nov   2026";
    // Control characters at the ends become blanks, and these are trimmed away with the others.
    QTest::newRow("control characters at the ends") << "\x01 Nov 2026\x7f"
                                                    << "Nov 2026";
    QTest::newRow("64 characters stay") << QString(64, u'a') << QString(64, u'a');
    // A label may have at most 64 characters: 65 are cut to 63 plus "…", which is 64 in all.
    QTest::newRow("65 characters are cut") << QString(65, u'a') << QString(63, u'a') + u'…';
    // Even a 20 MB label gives the same 64-character result.
    QTest::newRow("20 MB") << QString(20 * 1024 * 1024, u'x') << QString(63, u'x') + u'…';
    QTest::newRow("blanks of all kinds at the ends") << "\u00A0\u3000\t Nov 2026 \u2028\u00A0"
                                                     << "Nov 2026";
    QTest::newRow("Latin-1 blanks and controls at the ends") << "\u00A0\u0085\t Nov 2026 \u009F\u00A0"
                                                             << "Nov 2026";
    // Non-breaking spaces inside the label stay as they are; inside a label only control
    // characters and '|' are replaced.
    QTest::newRow("inner blanks stay") << "Nov\u00A0\u00A0 2026"
                                       << "Nov\u00A0\u00A0 2026";
    // A label of blanks only becomes empty, so its line is just "\t700.5".
    QTest::newRow("only blanks") << " \t\u00A0 "
                                 << "";
    // U+00A6 itself passes through unchanged; only '|' is mapped to it.
    QTest::newRow("umlauts") << "M\u00E4rz 2026 \u00A6"
                             << "M\u00E4rz 2026 \u00A6";
    QTest::newRow("beyond Latin-1") << "\u0141\u00F3d\u017A | \u20AC"
                                    << "\u0141\u00F3d\u017A \u00A6 \u20AC";
    // The length is counted in characters and not in UTF-8 bytes: two-byte and three-byte
    // characters are cut at the same place.
    QTest::newRow("65 umlauts are cut") << QString(65, u'\u00E4') << QString(63, u'\u00E4') + u'…';
    QTest::newRow("65 characters beyond Latin-1 are cut") << QString(65, u'\u20AC') << QString(63, u'\u20AC') + u'…';
    // Leading blanks are trimmed before counting, so 70 b's still come out as 63 and "…".
    QTest::newRow("blanks before a long label") << "  " + QString(70, u'b') << QString(63, u'b') + u'…';
    QTest::newRow("no half character at the cut")
        << QString(62, u'a') + QStringLiteral("\U0001F600bc") << QString(62, u'a') + u'…';
}

// A month's label comes from the page, that is from whoever can write the site's statistics: it
// must never add performance data or lines of its own, nor flood the engine.
void TestHeadlessCheck::labelsCannotInject()
{
    QFETCH(QString, label);
    CheckOptions options;
    // Only the older row carries the label under test; the current month stays fixed.
    const QList<TrafficRow> rows = {{label, 700.5f}, {QStringLiteral("dezember 2026"), 412.87f}};
    const CheckResult result = evaluateCheck(rows, 1000, options, QDate(2026, 12, 10), "x.example");
    const QString output = formatPluginOutput(result);
    VERIFY_PLUGIN_GRAMMAR(output);
    const QStringList lines = output.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    // Exactly the three items traffic, usage and projected: the label added no performance data.
    QCOMPARE(perfData(lines[0]).keys().size(), 3);
    QFETCH(QString, written);
    QCOMPARE(lines[1], written + QStringLiteral("\t700.5"));
    QCOMPARE(lines[2], QStringLiteral("dezember 2026\t412.87"));
}

// A summary quotes what was typed (a limit, a file name), which cannot break the grammar either.
void TestHeadlessCheck::summaryCannotInject()
{
    // The quoted input holds a '|', a performance item and a line feed followed by a second status
    // line.
    const QString output = formatPluginOutput(failedCheck(
        CheckStatus::Unknown, QStringLiteral("Kein gültiges Limit (MB) angegeben: „1 | 'x'=1\nTRAFFIC OK“"), "x"));
    // These are replaced just as in labels: '|' becomes '¦' and the line feed becomes a blank.
    QCOMPARE(output, QStringLiteral("TRAFFIC UNKNOWN - Kein gültiges Limit (MB) angegeben: „1 ¦ 'x'=1 TRAFFIC OK“\n"));
    VERIFY_PLUGIN_GRAMMAR(output);
}

void TestHeadlessCheck::prometheusOutputIsValid()
{
    CheckOptions options;
    const CheckResult result =
        evaluateCheck(months(412.87), 1000, options, QDate(2026, 12, 10), QStringLiteral("we\"b\\site.de"));
    const QString text = formatPrometheus(result);
    QVERIFY(text.contains(QStringLiteral("pegelwart_usage_ratio{site=\"we\\\"b\\\\site.de\"} 0.41287")));
    // 1000 MB × 1048576 = 1048576000 bytes, so an MB here is 2^20 bytes.
    QVERIFY(text.contains(QStringLiteral("pegelwart_limit_bytes{site=\"we\\\"b\\\\site.de\"} 1048576000\n")));
    // Both a measured result and a failed one must pass promtool.
    for (const QString& metrics : {text, formatPrometheus(failedCheck(CheckStatus::Unknown, "x", "site"))}) {
        QProcess promtool;
        promtool.start(QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
        // promtool has to be on the PATH; without it the test fails rather than being skipped.
        QVERIFY2(promtool.waitForStarted(), "promtool is missing (Debian: prometheus)");
        promtool.write(metrics.toUtf8());
        promtool.closeWriteChannel();
        QVERIFY(promtool.waitForFinished(30000));
        QVERIFY2(promtool.exitCode() == 0, promtool.readAll().constData());
    }
    // The checker is strict: a malformed line fails it.
    QProcess promtool;
    promtool.start(QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
    QVERIFY(promtool.waitForStarted());
    // An unclosed quote in a label; this shows that the checks above can fail at all.
    promtool.write("pegelwart_traffic_bytes{site=\"x} 1\n");
    promtool.closeWriteChannel();
    QVERIFY(promtool.waitForFinished(30000));
    QVERIFY(promtool.exitCode() != 0);
}

void TestHeadlessCheck::prometheusSite_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("label"); // as written between the quotes
    QTest::newRow("host and port") << "127.0.0.1:8080"
                                   << "127.0.0.1:8080";
    // The login and password before '@' are dropped from the label.
    QTest::newRow("login and password") << "verein:geheim@www.example.de"
                                        << "www.example.de";
    // The scheme and the port stay. The password itself holds an '@', and the label still starts
    // at the host after the last '@'.
    QTest::newRow("https with login and password") << "https://verein:ge@heim@www.example.de:8443"
                                                   << "https://www.example.de:8443";
    // The "://" after the colon belongs to the password; the label gets no scheme from it.
    QTest::newRow("password with a scheme in it") << "verein:x://geheim@www.example.de"
                                                  << "www.example.de";
    QTest::newRow("quote and backslash") << "we\"b\\site.de"
                                         << "we\\\"b\\\\site.de";
    // The line feed is written as backslash-n, so the domain cannot start a metrics line of its
    // own.
    QTest::newRow("line feed") << "www.example.de\n# TYPE x gauge"
                               << "www.example.de\\n# TYPE x gauge";
}

// The site label names the host; a login and password typed into the domain stay out of metrics
// that every reader of the collector's folder can see.
void TestHeadlessCheck::prometheusSite()
{
    QFETCH(QString, domain);
    QFETCH(QString, label);
    CheckOptions options;
    // The same site rules hold for a measured result and for a failed one.
    for (const CheckResult& result : {evaluateCheck(months(412.87), 1000, options, QDate(2026, 12, 10), domain),
                                      failedCheck(CheckStatus::Unknown, "Domain-Name ungültig", domain)}) {
        const QString text = formatPrometheus(result);
        QVERIFY2(text.contains(QStringLiteral("pegelwart_check_status{site=\"%1\"} ").arg(label)), qPrintable(text));
        // Neither part of the credentials may appear anywhere in the text.
        QVERIFY(!text.contains(QStringLiteral("geheim")));
        QVERIFY(!text.contains(QStringLiteral("verein")));
        QProcess promtool;
        promtool.start(QStringLiteral("promtool"), {QStringLiteral("check"), QStringLiteral("metrics")});
        QVERIFY2(promtool.waitForStarted(), "promtool is missing (Debian: prometheus)");
        promtool.write(text.toUtf8());
        promtool.closeWriteChannel();
        QVERIFY(promtool.waitForFinished(30000));
        QVERIFY2(promtool.exitCode() == 0, promtool.readAll().constData());
    }

    // The real program, where the domain with its login was refused before any request.
    const Run run = runCheck({"--domain", domain, "--login", User, "--limit", "1000", "--format", "prometheus", "--ini",
                              m_dir.filePath(QStringLiteral("fehlt.ini"))},
                             {"PEGELWART_PASSWORD=" + Password});
    // Even a refusal is written as Prometheus metrics when that format is asked for.
    QVERIFY2(run.output.startsWith(QStringLiteral("# HELP pegelwart_check_status ")), qPrintable(run.output));
    QVERIFY(!run.output.contains(QStringLiteral("geheim")));
    QVERIFY(!run.output.contains(QStringLiteral("verein")));
}

QString TestHeadlessCheck::writeIni(const QString& domain, const QString& limit, const QString& password)
{
    // The name is fixed, so every call replaces the same file.
    const QString path = m_dir.filePath(QStringLiteral("Pegelwart.INI"));
    // Removed first, so that keys from an earlier row cannot stay in the file.
    QFile::remove(path);
    SystemStoredTextRandom random;
    IniStore ini;
    // Keys "0" to "3" in [common] hold the domain, limit, login and password in this order, each
    // encoded by encodeStoredText.
    const QString values[] = {domain, limit, User, password};
    for (int i = 0; i < 4; ++i) {
        if (!ini.writeIniValue(QStringLiteral("common"), QString::number(i),
                               *StoredText::encodeStoredText(values[i], random), path)) {
            return {};
        }
    }
    return path;
}

TestHeadlessCheck::Run TestHeadlessCheck::runCheck(const QStringList& arguments, const QStringList& environment)
{
    QProcess process;
    // Starts from the test's own environment and then takes out what the check must not rely on or
    // inherit.
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    // No display at all: the check must not need one.
    processEnvironment.remove(QStringLiteral("DISPLAY"));
    processEnvironment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    processEnvironment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Removed, so that a password in the test's environment cannot reach the program; rows add it
    // back through the environment parameter.
    processEnvironment.remove(QStringLiteral("PEGELWART_PASSWORD"));
    for (const QString& entry : environment) {
        // Split at the first '=': the name comes before it and everything after is the value, so
        // "PEGELWART_PASSWORD=" sets an empty value rather than leaving the variable out.
        processEnvironment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    }
    process.setProcessEnvironment(processEnvironment);
    // The macro PW_PEGELWART names the program to start; "--check" always comes first.
    process.start(QStringLiteral(PW_PEGELWART), QStringList{"--check"} + arguments);
    Run run;
    // qWaitFor runs the event loop for up to 30 s. On timeout the process is killed, and the Run
    // keeps exitCode -1 with empty texts.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash gives -2, so it never equals one of the expected plugin codes 0 to 3.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.output = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void TestHeadlessCheck::realProgram_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("password"); // in the INI; the real one is Password
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLineStart");
    const QByteArray sample = samplePage();
    // Exit codes follow the Monitoring Plugins convention: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.
    QTest::newRow("ok") << sample << "1000" << Password << QStringList{} << 0 << "TRAFFIC OK - 412,87 MB von 1000 MB";
    // 412.87 of 450 is 91.7 %, above 90, which gives a Warning; of 400 it is 103.2 %, which is
    // Critical.
    QTest::newRow("warning") << sample << "450" << Password << QStringList{} << 1 << "TRAFFIC WARNING - ";
    QTest::newRow("critical") << sample << "400" << Password << QStringList{} << 2 << "TRAFFIC CRITICAL - ";
    // 412.87 of 1000 is 41.3 %, which is above "-c 40": Critical.
    QTest::newRow("own thresholds") << sample << "1000" << Password << QStringList{"-w", "30", "-c", "40"} << 2
                                    << "TRAFFIC CRITICAL - ";
    // The INI has an empty limit, so the command line's 2000 is used.
    QTest::newRow("limit from the command line")
        << sample << "" << Password << QStringList{"--limit", "2000"} << 0 << "TRAFFIC OK - 412,87 MB von 2000 MB";
    QTest::newRow("no limit") << sample << "" << Password << QStringList{} << 3 << "TRAFFIC UNKNOWN - ";
    QTest::newRow("limit no number") << sample << "viel" << Password << QStringList{} << 3 << "TRAFFIC UNKNOWN - ";
    // With a wrong password the fetch fails; that is Critical, not Unknown.
    QTest::newRow("wrong password") << sample << "1000"
                                    << "falsch" << QStringList{} << 2 << "TRAFFIC CRITICAL - Abruf fehlgeschlagen";
    // "env" and "file" are markers that realProgram turns into the environment variable or a
    // password file holding the real password. Either source must win over the wrong one in the
    // INI.
    QTest::newRow("password from the environment") << sample << "1000"
                                                   << "falsch" << QStringList{"env"} << 0 << "TRAFFIC OK - ";
    QTest::newRow("password from a file") << sample << "1000"
                                          << "falsch" << QStringList{"file"} << 0 << "TRAFFIC OK - ";
    // A page without a traffic table gives Unknown.
    QTest::newRow("no statistics page") << QByteArray("<html><p>Wartung</p></html>") << "1000" << Password
                                        << QStringList{} << 3 << "TRAFFIC UNKNOWN - ";
    QTest::newRow("bad argument") << sample << "1000" << Password << QStringList{"--format", "xml"} << 3
                                  << "TRAFFIC UNKNOWN - ";
    const auto months = [](const QByteArray& current) {
        return trafficPage({{"Dezember 2026", current}, {"November 2026", "702 MB"}});
    };
    // "-1.000,5" in German grouping is -1000.5, a negative figure.
    QTest::newRow("negative figure") << months("-1.000,5 MB") << "1000" << Password << QStringList{} << 3
                                     << "TRAFFIC UNKNOWN - Ursache: Die Traffic-Tabelle enthält einen negativen Wert";
    QTest::newRow("figure not a number")
        << months("nan MB") << "1000" << Password << QStringList{} << 3
        << "TRAFFIC UNKNOWN - Ursache: Die Traffic-Tabelle enthält einen Wert, der keine endliche Zahl ist";
    // 1e308 fits in a double but not in a float, whose maximum is about 3.4e38.
    QTest::newRow("figure beyond single precision")
        << months("1e308") << "1000" << Password << QStringList{} << 3
        << "TRAFFIC UNKNOWN - Ursache: Die Traffic-Tabelle enthält einen unmöglich großen Wert";
}

void TestHeadlessCheck::realProgram()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, limit);
    QFETCH(QString, password);
    QFETCH(QStringList, arguments);
    // A real web server that asks for User and Password.
    NginxServer nginx(User, Password);
    QVERIFY(nginx.putFile(QStringLiteral("logs/traffic.html"), page));
    QVERIFY2(nginx.start(), qPrintable(nginx.errorString()));
    // The domain is the local server's host and port.
    const QString ini = writeIni(QStringLiteral("127.0.0.1:%1").arg(nginx.port()), limit, password);
    QVERIFY(!ini.isEmpty());
    QStringList environment;
    // Replaces the marker rows with the real password source before the run.
    if (arguments == QStringList{"env"}) {
        arguments.clear();
        environment = QStringList{"PEGELWART_PASSWORD=" + Password};
    } else if (arguments == QStringList{"file"}) {
        QFile file(m_dir.filePath(QStringLiteral("passwort")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file ends with a line end, which has to be stripped from the password.
        file.write(Password.toUtf8() + "\n");
        file.close();
        arguments = QStringList{"--password-file", file.fileName()};
    }
    const Run run = runCheck(QStringList{"--ini", ini} + arguments, environment);
    QFETCH(QString, firstLineStart);
    QVERIFY2(run.output.startsWith(firstLineStart), qPrintable(run.output));
    QTEST(run.exitCode, "exitCode");
    // An engine that reads standard error with the output sees it after the result.
    VERIFY_PLUGIN_GRAMMAR(run.output + run.errors);
    // Neither the real password nor the wrong one may appear in either stream.
    for (const QString& secret : {Password, QStringLiteral("falsch")}) {
        QVERIFY(!run.output.contains(secret));
        QVERIFY(!run.errors.contains(secret));
    }
    // Only results that carry performance data have month lines.
    if (run.exitCode <= 2 && run.output.contains(QStringLiteral(" | "))) {
        // One line per month after the first, oldest first.
        const QStringList lines = run.output.trimmed().split(QLatin1Char('\n'));
        // The first line plus six month lines from the sample page.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.constLast(), QStringLiteral("dezember 2026\t412.87"));
    }
}

void TestHeadlessCheck::realProgramPages_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QString>("written");
    // Through the real program, labels from the page come out in lower case ("Nov" becomes "nov");
    // evaluateCheck fed directly keeps the case.
    QTest::newRow("performance data") << QByteArray("Nov | 'pwned'=999;1;1;0;1") << "nov ¦ 'pwned'=999;1;1;0;1";
    // The page holds raw NUL bytes inside the month's name.
    QTest::newRow("NUL bytes") << QByteArray("Nov") + '\0' + '\0' + "2026"
                               << "nov  2026";
    // A 20 MB label goes through HTTP and page parsing and still gets the same cut.
    QTest::newRow("20 MB") << QByteArray(20 * 1024 * 1024, 'x') << QString(63, u'x') + u'…';
}

// What a page's labels could do to the engine, through the real program.
void TestHeadlessCheck::realProgramPages()
{
    QFETCH(QByteArray, label);
    HttpTestServer server;
    // The page lists the current month first, but the output lists the label's month first, so
    // months come out oldest first whatever the page order.
    server.setRoute("/logs/traffic.html",
                    HttpTestServer::page(trafficPage({{"Dezember 2026", "412,87 MB"}, {label, "700,5 MB"}}),
                                         User.toUtf8(), Password.toUtf8()));
    const QString ini = writeIni(QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("1000"));
    const Run run = runCheck({"--ini", ini});
    // 412.87 of 1000 is OK.
    QCOMPARE(run.exitCode, 0);
    VERIFY_PLUGIN_GRAMMAR(run.output + run.errors);
    QFETCH(QString, written);
    // Everything after the first line: the two month lines with their line ends.
    QCOMPARE(run.output.section(QLatin1Char('\n'), 1), written + QStringLiteral("\t700.5\ndezember 2026\t412.87\n"));
    QCOMPARE(perfData(run.output.section(QLatin1Char('\n'), 0, 0)).keys().size(), 3);
}

void TestHeadlessCheck::realProgramInputs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("iniPassword");     // the real one is Password
    QTest::addColumn<QByteArray>("passwordFile"); // empty: none, else passed with --password-file
    QTest::addColumn<int>("passwordFileMode");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLineStart");
    QTest::addColumn<QString>("errors"); // all of standard error; %1 stands for the password file
    const QStringList none;
    // Options that were read wrongly or in English.
    QTest::newRow("timeout beyond a timer's range")
        << QStringList{"--timeout", "3000000"} << none << Password << QByteArray() << 0 << 3
        << "TRAFFIC UNKNOWN - Zeitgrenze „3000000“ zu groß: höchstens 120 Sekunden\n"
        << QString();
    QTest::newRow("warning above critical") << QStringList{"-w", "95", "-c", "90"} << none << Password << QByteArray()
                                            << 0 << 3 << "TRAFFIC UNKNOWN - Warnschwelle 95 %" << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << none << Password << QByteArray() << 0 << 3
                                    << "TRAFFIC UNKNOWN - Unbekannte Option „--bogus“\n"
                                    << QString();
    // The limit: read as the window reads it, with the window's hint.
    QTest::newRow("limit with a thousands point")
        << QStringList{"--limit", "1.000"} << none << Password << QByteArray() << 0 << 2
        << "TRAFFIC CRITICAL - 412,87 MB von 1 MB" << *limitHint(QStringLiteral("1.000")) + u'\n';
    QTest::newRow("limit read whole") << QStringList{"--limit", "2000"} << none << Password << QByteArray() << 0 << 0
                                      << "TRAFFIC OK - 412,87 MB von 2000 MB" << QString();
    // As in status(), 1e-40 is refused as no valid limit.
    QTest::newRow("limit written as 0") << QStringList{"--limit", "1e-40"} << none << Password << QByteArray() << 0 << 3
                                        << "TRAFFIC UNKNOWN - Kein gültiges Limit (MB) angegeben: „1e-40“" << QString();
    const QString falsch = QStringLiteral("falsch");
    const QByteArray line = Password.toUtf8() + "\n";
    // The warning that is expected on standard error; %1 stands for the password file's path.
    const QString exposed = QStringLiteral(
        "Warnung: Die Passwortdatei „%1“ ist nicht nur für ihren Eigentümer lesbar; bitte mit „chmod 600“ schützen.\n");
    // The password from the environment.
    QTest::newRow("empty password in the environment") << none << QStringList{"PEGELWART_PASSWORD="} << Password
                                                       << QByteArray() << 0 << 0 << "TRAFFIC OK - " << QString();
    // A password in the environment wins over a wrong one in the INI.
    QTest::newRow("password in the environment") << none << QStringList{"PEGELWART_PASSWORD=" + Password} << falsch
                                                 << QByteArray() << 0 << 0 << "TRAFFIC OK - " << QString();
    // The password file: one line from a regular file, with a warning where others may read it.
    QTest::newRow("password file of the owner only")
        << none << none << falsch << line << 0600 << 0 << "TRAFFIC OK - " << QString();
    // Only the first line of the file is the password.
    QTest::newRow("password file, first line only") << none << none << falsch << line + "zweite Zeile\n"
                                                    << 0600 << 0 << "TRAFFIC OK - " << QString();
    // A carriage return before the line end is stripped too, and 0400 (read-only for the owner)
    // gives no warning.
    QTest::newRow("password file with Windows line end") << none << none << falsch << Password.toUtf8() + "\r\n"
                                                         << 0400 << 0 << "TRAFFIC OK - " << QString();
    // A read bit for group or others gives the warning on standard error, yet the check still runs
    // and succeeds.
    QTest::newRow("password file readable by others")
        << none << none << falsch << line << 0644 << 0 << "TRAFFIC OK - " << exposed;
    QTest::newRow("password file readable by the group")
        << none << none << falsch << line << 0640 << 0 << "TRAFFIC OK - " << exposed;
    // 5000 bytes without any line end exceed the 4096-byte limit for the first line: Unknown.
    QTest::newRow("password file with a line too long")
        << none << none << falsch << QByteArray(5000, 'x') << 0600 << 3
        << "TRAFFIC UNKNOWN - Passwortdatei „%1“: die erste Zeile ist länger als 4096 Bytes" << QString();
    // /dev/zero never ends; it is refused as not a regular file, so it is never read.
    QTest::newRow("password file that never ends")
        << QStringList{"--password-file", "/dev/zero"} << none << falsch << QByteArray() << 0 << 3
        << "TRAFFIC UNKNOWN - Passwortdatei „/dev/zero“ ist keine gewöhnliche Datei\n"
        << QString();
    QTest::newRow("password file that is a folder")
        << QStringList{"--password-file", "/"} << none << falsch << QByteArray() << 0 << 3
        << "TRAFFIC UNKNOWN - Passwortdatei „/“ ist keine gewöhnliche Datei\n"
        << QString();
    QTest::newRow("password file missing")
        << QStringList{"--password-file", "/nicht/da"} << none << falsch << QByteArray() << 0 << 3
        << "TRAFFIC UNKNOWN - Passwortdatei „/nicht/da“ nicht lesbar\n"
        << QString();
}

// The real program's command line and password sources, each as an engine runs it.
void TestHeadlessCheck::realProgramInputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, passwordFile);
    QFETCH(int, passwordFileMode);
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage(), User.toUtf8(), Password.toUtf8()));
    QFETCH(QString, iniPassword);
    const QString ini =
        writeIni(QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("1000"), iniPassword);
    QVERIFY(!ini.isEmpty());
    const QString passwordPath = m_dir.filePath(QStringLiteral("passwort"));
    QFile::remove(passwordPath);
    // An empty column means there is no file and no --password-file option.
    if (!passwordFile.isEmpty()) {
        QFile file(passwordPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(passwordFile);
        file.close();
        // chmod after writing sets exactly the row's mode, whatever the umask.
        QVERIFY(::chmod(QFile::encodeName(passwordPath).constData(), mode_t(passwordFileMode)) == 0);
        // arguments is this row's own copy from QFETCH, so appending to it affects no other row.
        arguments << QStringLiteral("--password-file") << passwordPath;
    }
    QFETCH(QStringList, environment);
    const Run run = runCheck(QStringList{"--ini", ini} + arguments, environment);
    QFETCH(QString, firstLineStart);
    // %1 stands for the password file's path in m_dir, which is only known at run time.
    firstLineStart.replace(QLatin1String("%1"), passwordPath);
    QVERIFY2(run.output.startsWith(firstLineStart), qPrintable(run.output + run.errors));
    QTEST(run.exitCode, "exitCode");
    QFETCH(QString, errors);
    // Standard error is compared as a whole, so an empty expectation means nothing at all was
    // written there.
    QCOMPARE(run.errors, errors.replace(QLatin1String("%1"), passwordPath));
    VERIFY_PLUGIN_GRAMMAR(run.output + run.errors);
    QVERIFY(!(run.output + run.errors).contains(Password));
}

// Nothing the check starts could inherit the password from the environment.
void TestHeadlessCheck::environmentPasswordIsRemoved()
{
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage(), User.toUtf8(), Password.toUtf8()));
    // Set in this process, because HeadlessCheck runs in the test process here.
    qputenv("PEGELWART_PASSWORD", Password.toUtf8());
    CheckOptions options;
    // An INI with empty values, so the domain, login and limit come from options and the password
    // only from the environment.
    options.iniFile = writeIni(QString(), QString(), QString());
    options.domain = QStringLiteral("127.0.0.1:%1").arg(server.port());
    options.login = User;
    options.limit = QStringLiteral("1000");
    options.outputFile = m_dir.filePath(QStringLiteral("ergebnis.txt"));
    HeadlessCheck check(options, QDate(2026, 12, 10));
    QSignalSpy finished(&check, &HeadlessCheck::finished);
    check.start();
    // Checked right after start() returns, before any turn of the event loop, so start() itself
    // removes the variable.
    QVERIFY(!qEnvironmentVariableIsSet("PEGELWART_PASSWORD"));
    // QTRY runs the event loop until finished has been emitted once.
    QTRY_COMPARE(finished.size(), 1);
    // The first argument of finished is the status, compared as an int.
    QCOMPARE(finished.first().first().toInt(), int(CheckStatus::Ok));
    // Checked again after the check is done, through a fresh copy of the process environment.
    QVERIFY(!QProcessEnvironment::systemEnvironment().contains(QStringLiteral("PEGELWART_PASSWORD")));
}

void TestHeadlessCheck::outputFileIsNeverFollowed_data()
{
    QTest::addColumn<QString>("existing"); // what is at the output path before the check
    QTest::addColumn<int>("exitCode");
    QTest::newRow("nothing") << "nothing" << 0;
    QTest::newRow("a file of the owner") << "file 0600" << 0;
    QTest::newRow("a file for every reader") << "file 0644" << 0;
    // Links, dangling links and folders are refused with Unknown; plain files are replaced.
    QTest::newRow("a link to another file") << "link" << 3;
    QTest::newRow("a link to nothing") << "dangling link" << 3;
    QTest::newRow("a folder") << "folder" << 3;
}

// --output in a folder that others may write (a collector's folder, a root cron job): the result
// replaces a file there as a whole, and never goes through a link to somewhere else.
void TestHeadlessCheck::outputFileIsNeverFollowed()
{
    QFETCH(QString, existing);
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage(), User.toUtf8(), Password.toUtf8()));
    const QString ini = writeIni(QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("1000"));
    QTemporaryDir place;
    // collector receives the output; etc holds a file that a link may point to.
    QVERIFY(QDir(place.path()).mkpath(QStringLiteral("collector")) && QDir(place.path()).mkpath(QStringLiteral("etc")));
    const QString output = place.filePath(QStringLiteral("collector/pegelwart.prom"));
    const QString victim = place.filePath(QStringLiteral("etc/shadow"));
    QFile victimFile(victim);
    // Known content, so it can be checked later that the file stayed untouched.
    QVERIFY(victimFile.open(QIODevice::WriteOnly) && victimFile.write("root:x:1::::::\n") > 0);
    victimFile.close();
    int mode = 0;
    if (existing.startsWith(QLatin1String("file"))) {
        // The mode comes from the row text and is read as octal: "file 0644" gives 0644.
        mode = existing.section(QLatin1Char(' '), 1).toInt(nullptr, 8);
        QFile old(output);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("alt\n") > 0);
        old.close();
        QVERIFY(::chmod(QFile::encodeName(output).constData(), mode_t(mode)) == 0);
    } else if (existing == QLatin1String("link")) {
        // QFile::link(target, link): output becomes a link to the file in etc.
        QVERIFY(QFile::link(victim, output));
    } else if (existing == QLatin1String("dangling link")) {
        // A link to a name that does not exist; the check must not create that file.
        QVERIFY(QFile::link(place.filePath(QStringLiteral("etc/neu")), output));
    } else if (existing == QLatin1String("folder")) {
        // The output path itself becomes a folder.
        QVERIFY(QDir().mkpath(output));
    }

    const Run run = runCheck({"--ini", ini, "--format", "prometheus", "--output", output});
    QTEST(run.exitCode, "exitCode");
    QFile victimAfter(victim);
    QVERIFY(victimAfter.open(QIODevice::ReadOnly));
    // The file the link pointed to keeps its content.
    QCOMPARE(victimAfter.readAll(), QByteArray("root:x:1::::::\n"));
    QVERIFY(!QFileInfo::exists(place.filePath(QStringLiteral("etc/neu"))));
    // etc holds only its original file, so nothing was created through the dangling link.
    QCOMPARE(QDir(place.filePath(QStringLiteral("etc")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{"shadow"});
    // No temporary file stays behind, whatever happened.
    QCOMPARE(QDir(place.filePath(QStringLiteral("collector")))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList{"pegelwart.prom"});
    const QFileInfo written(output);
    if (run.exitCode != 0) {
        QCOMPARE(
            run.output,
            QStringLiteral("TRAFFIC UNKNOWN - Ausgabedatei „%1“ ist keine gewöhnliche Datei und wird nicht ersetzt\n")
                .arg(output));
        // The link or folder is left in place: isSymLink is true for both link rows and false for
        // the folder.
        QCOMPARE(written.isSymLink(), existing.contains(QLatin1String("link")));
        return;
    }
    // With --output, a successful run writes nothing to standard output.
    QVERIFY(run.output.isEmpty());
    // The result is now a regular file, no longer a link.
    QVERIFY(written.isFile() && !written.isSymLink());
    QFile result(output);
    QVERIFY(result.open(QIODevice::ReadOnly));
    QVERIFY(result.readAll().startsWith("# HELP pegelwart_check_status "));
    // A file that was there keeps who may read it; a new one is made as any other file.
    if (mode == 0) {
        // The umask can only be read by setting it, so it is set back at once. With a mask of 022,
        // for example, the expected mode is 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~int(mask);
    }
    struct stat status = {};
    QVERIFY(::stat(QFile::encodeName(output).constData(), &status) == 0);
    // All 12 permission bits are compared, including setuid, setgid and sticky.
    QCOMPARE(int(status.st_mode & 07777), mode);
}

void TestHeadlessCheck::wholeCheckIsBounded()
{
    HttpTestServer server;
    // This page asks for no login, so the INI password plays no part.
    HttpTestServer::Route drip = HttpTestServer::page(samplePage());
    // One byte every 400 ms keeps the connection active the whole time.
    drip.pieceSize = 1;
    drip.pieceDelay = 400; // far slower than any inactivity time-out would notice
    server.setRoute("/logs/traffic.html", drip);
    const QString ini = writeIni(QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("1000"));
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    // Built by hand rather than through runCheck; only DISPLAY and QT_QPA_PLATFORM are removed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    // "--timeout 2" bounds the whole check, not just a pause between bytes.
    process.start(QStringLiteral(PW_PEGELWART), {"--check", "--ini", ini, "--timeout", "2"});
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 15000);
    // A check that runs out of time is Critical (2), like a failed fetch.
    QCOMPARE(process.exitCode(), 2);
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY(output.startsWith(QStringLiteral("TRAFFIC CRITICAL - ")));
    VERIFY_PLUGIN_GRAMMAR(output);
    // 8 s leaves room for start and shutdown around the 2-second bound.
    QVERIFY(clock.elapsed() < 8000);

    // Written atomically where a collector reads it, here the failure's status.
    const QString prom = m_dir.filePath(QStringLiteral("pegelwart.prom"));
    // The same QProcess is started again now that the first run has finished, this time with a
    // 1-second bound.
    process.start(QStringLiteral(PW_PEGELWART),
                  {"--check", "--ini", ini, "--timeout", "1", "--format", "prometheus", "--output", prom});
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 15000);
    QCOMPARE(process.exitCode(), 2);
    QFile file(prom);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file holds the failure's status line labelled with the local server's site.
    QVERIFY(file.readAll().contains("pegelwart_check_status{site=\"127.0.0.1:"));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestHeadlessCheck)
#include "tst_headlesscheck.moc"
