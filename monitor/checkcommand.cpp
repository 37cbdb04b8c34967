// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "monitor/checkcommand.h"

#include "monitor/passwordsource.h"
#include "util/numbers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The host counts its traffic in binary megabytes.
constexpr double BytesPerMB = 1024.0 * 1024.0;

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

// At most two decimals, no trailing zeros, a point: what monitoring engines parse.
QString plainNumber(double value)
{
    QString text = QString::number(std::round(value * 100) / 100, 'f', 2);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString germanNumber(double value)
{
    QString text = plainNumber(value);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

// Thresholds as typed, in German notation.
QString germanPercent(double value)
{
    return QString::number(value, 'g', 12).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString percentOption(const QCommandLineParser& parser, const QCommandLineOption& option, double fallback,
                      double* value)
{
    if (!parser.isSet(option)) {
        *value = fallback;
        return {};
    }
    bool ok = false;
    *value = parser.value(option).toDouble(&ok);
    if (!ok || !std::isfinite(*value) || *value < 0) {
        return QStringLiteral("Ungültiger Schwellwert „%1“ für --%2").arg(parser.value(option), option.names().last());
    }
    return {};
}

// QCommandLineParser explains a refusal in English; this names the argument it stopped at, in
// German, reading the arguments as it does.
QString argumentError(const QStringList& arguments, const QList<QCommandLineOption>& known)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--")) {
            break;
        }
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() == 1) {
            continue;
        }
        const QString written = argument.section(QLatin1Char('='), 0, 0);
        const QString name = written.mid(written.startsWith(QLatin1String("--")) ? 2 : 1);
        const auto option = std::find_if(known.cbegin(), known.cend(), [&name](const QCommandLineOption& each) {
            return each.names().contains(name);
        });
        if (option == known.cend()) {
            return QStringLiteral("Unbekannte Option „%1“").arg(written);
        }
        const bool takesValue = !option->valueName().isEmpty();
        const bool hasValue = argument.contains(QLatin1Char('='));
        if (takesValue && !hasValue && ++i == arguments.size()) {
            return QStringLiteral("Fehlender Wert nach „%1“").arg(written);
        }
        if (!takesValue && hasValue) {
            return QStringLiteral("Unerwarteter Wert nach „%1“").arg(written);
        }
    }
    return QStringLiteral("Ungültige Argumente");
}

bool breaksPluginLine(QChar c)
{
    // Latin-1's control characters without a look into the Unicode tables: a million months'
    // labels pass through here.
    if (c.unicode() < 0x100) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
    }
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

QChar pluginTextChar(QChar c)
{
    if (c == QLatin1Char('|')) {
        return QChar(u'\u00A6');
    }
    return breaksPluginLine(c) ? QLatin1Char(' ') : c;
}

// A label beyond Latin-1 as its month line has it: made harmless as pluginTextLine() makes it,
// without the blanks at both ends, cut at MaxLabelLength without parting a surrogate pair.
QString monthLabelText(QStringView label)
{
    while (!label.isEmpty() && pluginTextChar(label.front()).isSpace()) {
        label = label.sliced(1);
    }
    while (!label.isEmpty() && pluginTextChar(label.back()).isSpace()) {
        label.chop(1);
    }
    const bool cut = label.size() > MaxLabelLength;
    if (cut) {
        const qsizetype length = MaxLabelLength - 1;
        label = label.first(label[length - 1].isHighSurrogate() ? length - 1 : length);
    }
    QString text = pluginTextLine(label.toString());
    if (cut) {
        text += QChar(u'\u2026');
    }
    return text;
}

// A Latin-1 character of a label as its month line has it: made harmless as pluginTextChar() makes
// it, in UTF-8 (one or two bytes), and whether it is a blank that the line leaves out at its ends.
struct LabelCharacter
{
    std::array<char, 2> utf8;
    quint8 length;
    bool blank;
};

const std::array<LabelCharacter, 256>& labelCharacters()
{
    static const std::array<LabelCharacter, 256> table = [] {
        std::array<LabelCharacter, 256> characters{};
        for (int byte = 0; byte < 256; ++byte) {
            const QChar c = pluginTextChar(QChar(char16_t(byte)));
            const QByteArray utf8 = QString(c).toUtf8();
            characters[size_t(byte)] = {{utf8[0], utf8.size() > 1 ? utf8[1] : '\0'}, quint8(utf8.size()), c.isSpace()};
        }
        return characters;
    }();
    return table;
}

// The most bytes a month line takes: a label of MaxLabelLength characters of three UTF-8 bytes
// (the "…" among them; a surrogate pair is two characters of four), a tab, the figure and the
// line's end, and one byte that a Latin-1 character's two-byte store may write beyond.
constexpr size_t MaxMonthLineBytes = 3 * MaxLabelLength + 1 + Numbers::MaxSingleBytes + 1 + 1;

// Writes a Latin-1 label as monthLabelText() makes a label, in UTF-8, at out; returns the end. A page
// may list a million months: each character is one look into a table.
char* writeLatin1Label(char* out, QLatin1StringView label)
{
    const std::array<LabelCharacter, 256>& characters = labelCharacters();
    const char* first = label.data();
    const char* last = first + label.size();
    while (first != last && characters[uchar(*first)].blank) {
        ++first;
    }
    while (last != first && characters[uchar(*(last - 1))].blank) {
        --last;
    }
    const bool cut = last - first > MaxLabelLength;
    if (cut) {
        last = first + MaxLabelLength - 1;
    }
    for (; first != last; ++first) {
        const LabelCharacter& c = characters[uchar(*first)];
        std::memcpy(out, c.utf8.data(), c.utf8.size());
        out += c.length;
    }
    // "…" in UTF-8.
    return cut ? std::copy_n("\xe2\x80\xa6", 3, out) : out;
}

// The output in pieces of about PieceSize bytes, each handed on as it fills, so that the text of a
// long listing is never whole.
class OutputPieces
{
public:
    explicit OutputPieces(const std::function<void(QByteArrayView)>& write)
        : m_write(write)
        , m_buffer(PieceSize + MaxMonthLineBytes)
    {}

    void append(QByteArrayView bytes)
    {
        if (m_used + size_t(bytes.size()) > m_buffer.size()) {
            flush();
        }
        if (size_t(bytes.size()) > m_buffer.size()) {
            m_write(bytes);
            return;
        }
        std::memcpy(m_buffer.data() + m_used, bytes.data(), size_t(bytes.size()));
        m_used += size_t(bytes.size());
    }

    // Room for a month line; advance() takes where it ends.
    char* lineRoom()
    {
        if (m_used + MaxMonthLineBytes > m_buffer.size()) {
            flush();
        }
        return m_buffer.data() + m_used;
    }

    void advance(const char* end)
    {
        m_used = size_t(end - m_buffer.data());
        if (m_used >= PieceSize) {
            flush();
        }
    }

    void flush()
    {
        if (m_used > 0) {
            m_write(QByteArrayView(m_buffer.data(), qsizetype(m_used)));
            m_used = 0;
        }
    }

private:
    static constexpr size_t PieceSize = size_t(1) << 15;

    const std::function<void(QByteArrayView)>& m_write;
    std::vector<char> m_buffer;
    size_t m_used = 0;
};

// Writes the month line of the month at index: its label as monthLabelText() makes it, a tab and
// its figure.
void writeMonthLine(OutputPieces& output, const TrafficMonths& months, qsizetype index)
{
    char* out = output.lineRoom();
    if (const std::optional<QLatin1StringView> latin1 = months.latin1Label(index)) {
        out = writeLatin1Label(out, *latin1);
    } else {
        const QByteArray utf8 = monthLabelText(months.label(index)).toUtf8();
        out = std::copy(utf8.begin(), utf8.end(), out);
    }
    *out++ = '\t';
    out = Numbers::writeSingle(out, months.trafficMB(index));
    *out++ = '\n';
    output.advance(out);
}

// "verein:geheim@www.example.de": what stands before the host's "@" is a login and a password.
QString siteName(const QString& site)
{
    qsizetype host = 0;
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")}) {
        if (site.startsWith(scheme, Qt::CaseInsensitive)) {
            host = scheme.size();
        }
    }
    const qsizetype at = site.lastIndexOf(QLatin1Char('@'));
    return at < host ? site : site.left(host) + site.mid(at + 1);
}

QString labelValue(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return text;
}

} // namespace

bool isCheckCommand(const QStringList& arguments)
{
    return arguments.mid(1).contains(QStringLiteral("--check"));
}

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
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption check(QStringLiteral("check"));
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version(QStringList{"V", "version"});
    const QCommandLineOption ini(QStringLiteral("ini"), {}, QStringLiteral("file"));
    const QCommandLineOption domain(QStringLiteral("domain"), {}, QStringLiteral("domain"));
    const QCommandLineOption login(QStringLiteral("login"), {}, QStringLiteral("login"));
    const QCommandLineOption limit(QStringLiteral("limit"), {}, QStringLiteral("mb"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"), {}, QStringLiteral("file"));
    const QCommandLineOption warning(QStringList{"w", "warning"}, QString(), QStringLiteral("percent"));
    const QCommandLineOption critical(QStringList{"c", "critical"}, QString(), QStringLiteral("percent"));
    const QCommandLineOption warnProjected(QStringLiteral("warn-projected"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), {}, QStringLiteral("seconds"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("format"));
    const QCommandLineOption output(QStringLiteral("output"), {}, QStringLiteral("file"));
    const QList<QCommandLineOption> known{check,        help,    version,  ini,           domain,  login,  limit,
                                          passwordFile, warning, critical, warnProjected, timeout, format, output};
    parser.addOptions(known);

    CheckCommand command;
    const auto invalid = [&command](const QString& why) {
        command.request = CheckCommand::Request::Invalid;
        command.error = why;
        return command;
    };
    if (!parser.parse(arguments)) {
        return invalid(argumentError(arguments, known));
    }
    if (parser.isSet(help)) {
        command.request = CheckCommand::Request::ShowHelp;
        return command;
    }
    if (parser.isSet(version)) {
        command.request = CheckCommand::Request::ShowVersion;
        return command;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return invalid(QStringLiteral("Unerwartetes Argument „%1“").arg(parser.positionalArguments().first()));
    }
    CheckOptions& options = command.options;
    options.iniFile = parser.value(ini);
    if (parser.isSet(domain)) {
        options.domain = parser.value(domain);
    }
    if (parser.isSet(login)) {
        options.login = parser.value(login);
    }
    if (parser.isSet(limit)) {
        options.limit = parser.value(limit);
    }
    options.passwordFile = parser.value(passwordFile);
    QString error = percentOption(parser, warning, 90, &options.warningPercent);
    if (error.isEmpty()) {
        error = percentOption(parser, critical, 100, &options.criticalPercent);
    }
    if (!error.isEmpty()) {
        return invalid(error);
    }
    // Without -w a lower -c takes the warning threshold along: the statuses stay as they were, and
    // the performance data never show a warning above the critical threshold.
    if (!parser.isSet(warning)) {
        options.warningPercent = std::min(options.warningPercent, options.criticalPercent);
    }
    if (options.warningPercent > options.criticalPercent) {
        return invalid(QStringLiteral("Warnschwelle %1 % liegt über der kritischen Schwelle %2 %")
                           .arg(germanPercent(options.warningPercent), germanPercent(options.criticalPercent)));
    }
    options.warnProjected = parser.isSet(warnProjected);
    if (parser.isSet(timeout)) {
        bool ok = false;
        options.timeoutSeconds = parser.value(timeout).toInt(&ok);
        if (!ok || options.timeoutSeconds <= 0) {
            return invalid(QStringLiteral("Ungültige Zeitgrenze „%1“").arg(parser.value(timeout)));
        }
        // The timers count milliseconds in an int, and a transfer ends after two minutes anyway.
        if (options.timeoutSeconds > MaxTimeoutSeconds) {
            return invalid(QStringLiteral("Zeitgrenze „%1“ zu groß: höchstens %2 Sekunden")
                               .arg(parser.value(timeout))
                               .arg(MaxTimeoutSeconds));
        }
    }
    const QString formatName = parser.value(format);
    if (formatName == QLatin1String("prometheus")) {
        options.format = CheckFormat::Prometheus;
    } else if (!formatName.isEmpty() && formatName != QLatin1String("plugin")) {
        return invalid(QStringLiteral("Unbekanntes Format „%1“").arg(formatName));
    }
    options.outputFile = parser.value(output);
    return command;
}

bool isUsableLimit(double limitMB)
{
    // A limit under 0.005 MB would be written as "0 MB", and a share of it would mean nothing.
    return std::isfinite(limitMB) && std::round(limitMB * 100) >= 1;
}

CheckResult evaluateCheck(const QList<TrafficRow>& months, double limitMB, const CheckOptions& options,
                          const QDate& today, const QString& site)
{
    TrafficMonths kept;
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
    result.warningPercent = options.warningPercent;
    result.criticalPercent = options.criticalPercent;
    if (!isUsableLimit(limitMB)) {
        result.status = CheckStatus::Unknown;
        result.summary = QStringLiteral("Kein gültiges Limit (MB) angegeben; ohne Limit lässt sich kein Anteil "
                                        "berechnen");
        return result;
    }
    // The page's figures are single-precision numbers; taken at their decimal value, so that 412.87
    // is written as 412.87 everywhere.
    const double current = Numbers::formatSingle(result.months.last().trafficMB, QLocale::c()).toDouble();
    const double usage = 100.0 * current / limitMB;
    const double projected = current * today.daysInMonth() / today.day();
    result.currentMB = current;
    result.limitMB = limitMB;
    result.projectedMB = projected;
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
    CheckResult result;
    result.status = status;
    result.summary = summary;
    result.site = site;
    return result;
}

QString pluginTextLine(QString text)
{
    for (QChar& c : text) {
        c = pluginTextChar(c);
    }
    return text;
}

QString formatPluginOutput(const CheckResult& result)
{
    QByteArray bytes;
    writePluginOutput(result, [&bytes](QByteArrayView piece) { bytes += piece; });
    return QString::fromUtf8(bytes);
}

void writePluginOutput(const CheckResult& result, const std::function<void(QByteArrayView)>& write)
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
    text += QLatin1Char('\n');
    OutputPieces output(write);
    output.append(text.toUtf8());
    for (qsizetype i = 0; i < result.months.size(); ++i) {
        writeMonthLine(output, result.months, i);
    }
    output.flush();
}

QString formatPrometheus(const CheckResult& result)
{
    const QString labels = QStringLiteral("{site=\"%1\"}").arg(labelValue(siteName(result.site)));
    QString text;
    const auto gauge = [&](const char* name, const char* help, double value) {
        text += QStringLiteral("# HELP pegelwart_%1 %2\n# TYPE pegelwart_%1 gauge\npegelwart_%1%3 %4\n")
                    .arg(QLatin1String(name), QLatin1String(help), labels, QString::number(value, 'g', 15));
    };
    gauge("check_status", "State of the last check: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.", int(result.status));
    if (result.currentMB && result.limitMB) {
        gauge("traffic_bytes", "Traffic of the current month.", *result.currentMB * BytesPerMB);
        gauge("limit_bytes", "Monthly traffic limit.", *result.limitMB * BytesPerMB);
        gauge("usage_ratio", "Traffic of the current month as a share of the limit.",
              *result.currentMB / *result.limitMB);
        gauge("projected_bytes", "Traffic of the current month extrapolated to its end.",
              *result.projectedMB * BytesPerMB);
    }
    return text;
}
