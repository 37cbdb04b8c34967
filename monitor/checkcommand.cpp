// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "monitor/checkcommand.h"

#include "monitor/passwordsource.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

// The options of the headless check, as QCommandLineParser reads them.
struct OptionSet
{
    // Only a flag: its presence marks the headless run, so the parser has to accept it.
    QCommandLineOption check{QStringLiteral("check")};
    QCommandLineOption help{QStringList{"h", "help"}};
    QCommandLineOption version{QStringList{"V", "version"}};
    // A value name makes the option take a value, and argumentError tells such options apart by
    // it; the empty braces leave the description empty.
    QCommandLineOption ini{QStringLiteral("ini"), {}, QStringLiteral("file")};
    QCommandLineOption domain{QStringLiteral("domain"), {}, QStringLiteral("domain")};
    QCommandLineOption login{QStringLiteral("login"), {}, QStringLiteral("login")};
    QCommandLineOption limit{QStringLiteral("limit"), {}, QStringLiteral("mb")};
    QCommandLineOption passwordFile{QStringLiteral("password-file"), {}, QStringLiteral("file")};
    // Short and long names reach the same option, so `-w 80` and `--warning 80` give the same
    // value.
    QCommandLineOption warning{QStringList{"w", "warning"}, QString(), QStringLiteral("percent")};
    QCommandLineOption critical{QStringList{"c", "critical"}, QString(), QStringLiteral("percent")};
    QCommandLineOption warnProjected{QStringLiteral("warn-projected")};
    QCommandLineOption timeout{QStringLiteral("timeout"), {}, QStringLiteral("seconds")};
    QCommandLineOption format{QStringLiteral("format"), {}, QStringLiteral("format")};
    QCommandLineOption output{QStringLiteral("output"), {}, QStringLiteral("file")};

    // Both the parser's setup and argumentError use this one list, so an option left out here is
    // refused as unknown in both places.
    QList<QCommandLineOption> all() const
    {
        return {check,        help,    version,  ini,           domain,  login,  limit,
                passwordFile, warning, critical, warnProjected, timeout, format, output};
    }
};

// Thresholds as typed, in German notation.
QString germanPercent(double value)
{
    // Up to 12 significant digits, with the point turned into a comma: 92.5 gives "92,5" and 100
    // gives "100".
    return QString::number(value, 'g', 12).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Writes the fallback when the option is absent. Otherwise it writes the parsed number, even when
// that number is then refused. It returns an empty string on success.
QString percentOption(const QCommandLineParser& parser, const QCommandLineOption& option, double fallback,
                      double* value)
{
    if (!parser.isSet(option)) {
        *value = fallback;
        return {};
    }
    bool ok = false;
    *value = parser.value(option).toDouble(&ok);
    // A text that is not a number, a non-finite value and a negative value are all refused. 0
    // passes, and so does a value above 100.
    if (!ok || !std::isfinite(*value) || *value < 0) {
        // names().last() is the long name, so `-w x` is reported as --warning.
        return QStringLiteral("Ungültiger Schwellwert „%1“ für --%2").arg(parser.value(option), option.names().last());
    }
    return {};
}

// QCommandLineParser explains a refusal in English; this names the argument it stopped at, in
// German, reading the arguments as it does.
QString argumentError(const QStringList& arguments, const QList<QCommandLineOption>& known)
{
    // Index 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Everything after `--` is positional, so nothing there can be a bad option.
        if (argument == QLatin1String("--")) {
            break;
        }
        // Plain words and a lone dash are positional, and parseCheckCommand reports those itself.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() == 1) {
            continue;
        }
        // Only the part before the first `=` is the written option: `--limit=5` gives `--limit`.
        const QString written = argument.section(QLatin1Char('='), 0, 0);
        // One or two dashes are stripped, matching the single-dash-as-long mode: `-ini` and
        // `--ini` both look up "ini".
        const QString name = written.mid(written.startsWith(QLatin1String("--")) ? 2 : 1);
        const auto option = std::find_if(known.cbegin(), known.cend(), [&name](const QCommandLineOption& each) {
            return each.names().contains(name);
        });
        if (option == known.cend()) {
            return QStringLiteral("Unbekannte Option „%1“").arg(written);
        }
        const bool takesValue = !option->valueName().isEmpty();
        const bool hasValue = argument.contains(QLatin1Char('='));
        // The `++i` runs only for a value option written without `=`. It steps over the next
        // argument as that option's value, and it finds the missing value when there is no next
        // argument: `--timeout` at the end.
        if (takesValue && !hasValue && ++i == arguments.size()) {
            return QStringLiteral("Fehlender Wert nach „%1“").arg(written);
        }
        if (!takesValue && hasValue) {
            return QStringLiteral("Unerwarteter Wert nach „%1“").arg(written);
        }
    }
    // Used when no argument shows a reason the parser would refuse.
    return QStringLiteral("Ungültige Argumente");
}

// Reads -w and -c into options; returns why they are refused, or nothing.
QString readThresholds(const QCommandLineParser& parser, const OptionSet& set, CheckOptions& options)
{
    // The defaults are 90 for the warning and 100 for the critical threshold. The critical
    // threshold is read only when the warning threshold was accepted.
    QString error = percentOption(parser, set.warning, 90, &options.warningPercent);
    if (error.isEmpty()) {
        error = percentOption(parser, set.critical, 100, &options.criticalPercent);
    }
    if (!error.isEmpty()) {
        return error;
    }
    // Without -w a lower -c takes the warning threshold along: the statuses stay as they were, and
    // the performance data never show a warning above the critical threshold.
    if (!parser.isSet(set.warning)) {
        // For example, `-c 80` alone gives a warning threshold of 80 and a critical threshold of
        // 80. `-c 120` alone leaves the warning threshold at 90.
        options.warningPercent = std::min(options.warningPercent, options.criticalPercent);
    }
    // This is reached only with an explicit -w: `-w 95 -c 80` is refused.
    if (options.warningPercent > options.criticalPercent) {
        return QStringLiteral("Warnschwelle %1 % liegt über der kritischen Schwelle %2 %")
            .arg(germanPercent(options.warningPercent), germanPercent(options.criticalPercent));
    }
    return {};
}

// Reads --timeout into options; returns why it is refused, or nothing.
QString readTimeout(const QCommandLineParser& parser, const OptionSet& set, CheckOptions& options)
{
    if (!parser.isSet(set.timeout)) {
        return {};
    }
    bool ok = false;
    // toInt accepts whole numbers only, so "10.5" and "10s" fail.
    options.timeoutSeconds = parser.value(set.timeout).toInt(&ok);
    // Zero and negative numbers are refused as well as text that is not a number.
    if (!ok || options.timeoutSeconds <= 0) {
        return QStringLiteral("Ungültige Zeitgrenze „%1“").arg(parser.value(set.timeout));
    }
    // The timers count milliseconds in an int, and a transfer ends after two minutes anyway.
    if (options.timeoutSeconds > MaxTimeoutSeconds) {
        // The value is named as typed together with the upper bound.
        return QStringLiteral("Zeitgrenze „%1“ zu groß: höchstens %2 Sekunden")
            .arg(parser.value(set.timeout))
            .arg(MaxTimeoutSeconds);
    }
    return {};
}

// Reads --format into options; returns why it is refused, or nothing.
QString readFormat(const QCommandLineParser& parser, const OptionSet& set, CheckOptions& options)
{
    // An absent option reads as empty, and then the format in options is left unchanged. So are
    // "plugin" and an empty `--format=`.
    const QString name = parser.value(set.format);
    if (name == QLatin1String("prometheus")) {
        options.format = CheckFormat::Prometheus;
    } else if (!name.isEmpty() && name != QLatin1String("plugin")) {
        return QStringLiteral("Unbekanntes Format „%1“").arg(name);
    }
    return {};
}

// Reads the options of a run into options; returns why they are refused, or nothing.
QString readOptions(const QCommandLineParser& parser, const OptionSet& set, CheckOptions& options)
{
    // These three are taken as they are, an empty string when the option is absent.
    options.iniFile = parser.value(set.ini);
    // Domain, login and limit are overwritten only when given, so whatever options already holds
    // for them stays.
    if (parser.isSet(set.domain)) {
        options.domain = parser.value(set.domain);
    }
    if (parser.isSet(set.login)) {
        options.login = parser.value(set.login);
    }
    if (parser.isSet(set.limit)) {
        options.limit = parser.value(set.limit);
    }
    options.passwordFile = parser.value(set.passwordFile);
    options.warnProjected = parser.isSet(set.warnProjected);
    options.outputFile = parser.value(set.output);
    // The order is thresholds, then timeout, then format. The first refusal is returned and the
    // later readers are not run.
    QString error = readThresholds(parser, set, options);
    if (error.isEmpty()) {
        error = readTimeout(parser, set, options);
    }
    return error.isEmpty() ? readFormat(parser, set, options) : error;
}

// Only the request kind and the reason are set; the options stay as a default CheckCommand has
// them.
CheckCommand invalidCommand(const QString& why)
{
    CheckCommand command;
    command.request = CheckCommand::Request::Invalid;
    command.error = why;
    return command;
}

} // namespace

// Looks for an exact `--check` after the program name. `--check=x` or `-check` do not count here,
// although the parser would take `-check` as the same option.
bool isCheckCommand(const QStringList& arguments)
{
    return arguments.mid(1).contains(QStringLiteral("--check"));
}

// The placeholders are filled in order: %1 with the application version, %2 with MaxTimeoutSeconds
// and %3 with MaxPasswordFileLine.
QString checkHelpText()
{
    return QStringLiteral(
               "Pegelwart %1 – Prüfung des Monats-Traffics für Überwachungssysteme\n\n"
               "Aufruf: pegelwart --check [--ini DATEI] [--domain DOMAIN] [--login LOGIN] [--limit MB]\n"
               "                  [--password-file DATEI] [-w PROZENT] [-c PROZENT] [--warn-projected]\n"
               "                  [--timeout SEKUNDEN] [--format plugin|prometheus] [--output DATEI]\n\n"
               "Die Zugangsdaten kommen aus derselben INI-Datei wie im Fenster (oder --ini); --domain, --login\n"
               "und --limit ersetzen sie. Das Passwort kommt aus der INI-Datei, aus der Umgebungsvariablen\n"
               "PEGELWART_PASSWORD oder aus --password-file, nie von der Kommandozeile.\n\n"
               "  -w, --warning PROZENT   WARNING über diesem Anteil am Limit (Vorgabe 90)\n"
               "  -c, --critical PROZENT  CRITICAL über diesem Anteil am Limit (Vorgabe 100)\n"
               "  --warn-projected        WARNING, wenn die Hochrechnung zum Monatsende über -c liegt\n"
               "  --timeout SEKUNDEN      Höchstdauer der ganzen Prüfung (Vorgabe 10, höchstens %2)\n"
               "  --format FORMAT         plugin (Vorgabe) oder prometheus\n"
               "  --output DATEI          schreibt das Ergebnis atomar in DATEI statt auf die Standardausgabe\n"
               "  -h, --help              diese Hilfe\n"
               "  -V, --version           die Version\n\n"
               "-w darf nicht über -c liegen; ohne -w gilt 90 oder -c, wenn das kleiner ist. Das Limit wird wie\n"
               "im Fenster gelesen (z. B. „1.000“ als 1 MB, mit Hinweis); unter 0,005 MB gilt es als fehlend.\n"
               "Aus --password-file zählt nur die erste Zeile (höchstens %3 Bytes) einer gewöhnlichen Datei; ist\n"
               "sie für andere lesbar, folgt eine Warnung. Ein leeres PEGELWART_PASSWORD zählt als nicht gesetzt\n"
               "und wird nach dem Lesen aus der Umgebung entfernt. --output ersetzt nur eine gewöhnliche Datei,\n"
               "nie einen symbolischen Link. Hinweise und Warnungen stehen nach dem Ergebnis auf der\n"
               "Standardfehlerausgabe.\n\n"
               "Exit-Status: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.\n")
        .arg(QCoreApplication::applicationVersion())
        .arg(MaxTimeoutSeconds)
        .arg(MaxPasswordFileLine);
}

CheckCommand parseCheckCommand(const QStringList& arguments)
{
    const OptionSet set;
    QCommandLineParser parser;
    // In this mode a single dash before a word names a long option: `-timeout` means `--timeout`,
    // not the letters t, i, m and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(set.all());
    // If the parser refuses the arguments, argumentError reads them again to give the reason in
    // German.
    if (!parser.parse(arguments)) {
        return invalidCommand(argumentError(arguments, set.all()));
    }
    CheckCommand command;
    // Help goes before version, and version before everything else. With either one, stray
    // arguments and bad values are not checked at all.
    if (parser.isSet(set.help)) {
        command.request = CheckCommand::Request::ShowHelp;
    } else if (parser.isSet(set.version)) {
        command.request = CheckCommand::Request::ShowVersion;
    } else if (!parser.positionalArguments().isEmpty()) {
        // Only the first stray argument is named.
        return invalidCommand(QStringLiteral("Unerwartetes Argument „%1“").arg(parser.positionalArguments().first()));
    } else if (const QString error = readOptions(parser, set, command.options); !error.isEmpty()) {
        return invalidCommand(error);
    }
    // Here the request is whatever a default CheckCommand holds, or help or version. The options
    // are filled only when neither help nor version was asked for.
    return command;
}
