// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/desktopnotifier.h"

#include <QRegularExpression>

DesktopNotification notificationForMessage(const QString& text, NotificationUrgency urgency)
{
    QString lines = text;
    // Carriage return plus line feed is replaced first, so that the pair becomes one break rather
    // than two, which would read as a paragraph break.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only the first blank line, which may hold spaces or tabs, splits: "Fehler:\n\nA\n\nB" gives
    // the summary "Fehler" and the body "A\n\nB".
    static const QRegularExpression paragraphBreak(QStringLiteral("\n[ \t]*\n"));
    const QRegularExpressionMatch found = paragraphBreak.match(lines);
    QString summary = found.hasMatch() ? lines.left(found.capturedStart()) : lines;
    QString body = found.hasMatch() ? lines.mid(found.capturedEnd()) : QString();
    summary = summary.simplified();
    if (summary.endsWith(QLatin1Char(':'))) {
        summary.chop(1);
    }
    return {summary, body.trimmed(), urgency};
}
