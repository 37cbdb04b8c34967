// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The window program's help text; help for `--check` comes from checkHelpText, through
// answerWithoutCheck.
QString helpText()
{
    return QStringLiteral("Aufruf: pegelwart [/AUTOSTART]\n"
                          "        pegelwart --check [Optionen]\n"
                          "\n"
                          "Überwacht den monatlichen Traffic einer Website beim Webhoster: lädt die Statistik-Seite,\n"
                          "zeichnet die Monate neben dem Limit und warnt ab 90 % des Limits.\n"
                          "\n"
                          "  /AUTOSTART     prüft verborgen, sobald der Rechner online ist (Start mit der Sitzung)\n"
                          "  --check        prüft ohne Fenster, für Überwachungsprogramme wie Icinga, Nagios oder\n"
                          "                 Prometheus; \"pegelwart --check --help\" nennt seine Optionen\n"
                          "  -h, --help     zeigt diese Hilfe\n"
                          "  -v, --version  zeigt die Version\n");
}

} // namespace

// argv[0] stays as the first entry, and parseCommandLine skips it with mid(1); each argument is
// decoded with the locale's 8-bit codec.
QStringList commandArguments(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Each option answers to both its short and its long name, so "-h" and "--help" set the same
    // option.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);

    CommandLine result;
    // Unknown options do not stop the program: it starts as if they were not there.
    parser.parse(arguments);
    // Help is checked before version, so "-v -h" prints only the help text.
    if (parser.isSet(help)) {
        result.request = CommandLine::Request::ShowHelp;
        result.text = helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.request = CommandLine::Request::ShowVersion;
        // Uses the names and version that ProgramInfo::describe sets, which main calls before
        // this.
        result.text = QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                      QLatin1Char('\n');
        return result;
    }
    // The session starts the program with exactly this argument; the whole line is compared, so
    // that "/AUTOSTART" among other words starts the program normally.
    const QString rest = arguments.mid(1).join(QLatin1Char(' ')).trimmed();
    if (rest.compare(QStringLiteral("/AUTOSTART"), Qt::CaseInsensitive) == 0) {
        result.mode = StartMode::Autostart;
    }
    return result;
}

// Only Run returns nothing, which tells the caller to run the check. Help and version exit with 0.
// An invalid line prints its error as a failed check of status Unknown and exits with that
// status's number.
std::optional<CheckAnswer> answerWithoutCheck(const CheckCommand& command)
{
    switch (command.request) {
    case CheckCommand::Request::ShowHelp:
        return CheckAnswer{checkHelpText(), 0};
    case CheckCommand::Request::ShowVersion:
        return CheckAnswer{QStringLiteral("Pegelwart %1 (--check)\n").arg(QCoreApplication::applicationVersion()), 0};
    case CheckCommand::Request::Invalid:
        return CheckAnswer{formatPluginOutput(failedCheck(CheckStatus::Unknown, command.error, {})),
                           int(CheckStatus::Unknown)};
    case CheckCommand::Request::Run:
        break;
    }
    return std::nullopt;
}
