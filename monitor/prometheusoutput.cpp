// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "monitor/prometheusoutput.h"

namespace {

// The host counts its traffic in binary megabytes.
constexpr double BytesPerMB = 1024.0 * 1024.0;

// "verein:geheim@www.example.de": what stands before the host's "@" is a login and a password.
QString siteName(const QString& site)
{
    qsizetype host = 0;
    for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")}) {
        if (site.startsWith(scheme, Qt::CaseInsensitive)) {
            host = scheme.size();
        }
    }
    // The last "@" is used, so a password that itself holds "@" is dropped whole.
    const qsizetype at = site.lastIndexOf(QLatin1Char('@'));
    return at < host ? site : site.left(host) + site.mid(at + 1);
}

QString labelValue(QString text)
{
    // Backslashes are doubled first, so the backslashes added for quotes and line ends are not
    // doubled again.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return text;
}

} // namespace

QString formatPrometheus(const CheckResult& result)
{
    const QString labels = QStringLiteral("{site=\"%1\"}").arg(labelValue(siteName(result.site)));
    QString text;
    const auto gauge = [&](const char* name, const char* help, double value) {
        // Fifteen significant digits are written, with exponent notation only for very large or
        // small values.
        text += QStringLiteral("# HELP pegelwart_%1 %2\n# TYPE pegelwart_%1 gauge\npegelwart_%1%3 %4\n")
                    .arg(QLatin1String(name), QLatin1String(help), labels, QString::number(value, 'g', 15));
    };
    // The status gauge is written for every result, failed ones included. The others appear only
    // when figures are present.
    gauge("check_status", "State of the last check: 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN.", int(result.status));
    if (result.currentMB && result.limitMB) {
        gauge("traffic_bytes", "Traffic of the current month.", *result.currentMB * BytesPerMB);
        gauge("limit_bytes", "Monthly traffic limit.", *result.limitMB * BytesPerMB);
        // This is a ratio, not a percentage: 300 MB of 1000 MB gives 0.3.
        gauge("usage_ratio", "Traffic of the current month as a share of the limit.",
              *result.currentMB / *result.limitMB);
        gauge("projected_bytes", "Traffic of the current month extrapolated to its end.",
              *result.projectedMB * BytesPerMB);
    }
    return text;
}
