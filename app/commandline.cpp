#include "app/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

CommandLine parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Überwacht den monatlichen Traffic einer Website beim Webhoster.\n\n"
                       "/AUTOSTART  prüft verborgen, sobald der Rechner online ist (Start mit der Sitzung)"));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("/AUTOSTART"), QStringLiteral("Start mit der Sitzung"),
                                 QStringLiteral("[/AUTOSTART]"));

    CommandLine result;
    // Unknown options do not stop the program: it starts as if they were not there.
    parser.parse(arguments);
    if (parser.isSet(help)) {
        result.request = CommandLine::Request::ShowHelp;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.request = CommandLine::Request::ShowVersion;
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
