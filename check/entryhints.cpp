// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/entryhints.h"

#include "util/numbers.h"

#include <QLocale>

namespace {

QString quoted(const QString& text)
{
    return QStringLiteral("\u201E%1\u201C").arg(text);
}

// "1.000" or "12.500": a German thousands point, which the reader takes as the decimal point.
bool hasThousandsPoint(QStringView number)
{
    // Each point is tested for exactly three digits after it: "12.500" counts, while "1.5" (one
    // digit) and "1.0000" (four digits) do not.
    for (qsizetype point = number.indexOf(u'.'); point >= 0; point = number.indexOf(u'.', point + 1)) {
        qsizetype digits = 0;
        while (point + 1 + digits < number.size() && number[point + 1 + digits].isDigit()) {
            ++digits;
        }
        if (digits == 3) {
            return true;
        }
    }
    return false;
}

QString advice(QStringView rest)
{
    // The rest begins where the reader stopped, so a leading point or comma means the number was
    // cut off there.
    if (rest.startsWith(u'.') || rest.startsWith(u',')) {
        // "1.000" or "1,5": a thousands point, or a decimal comma.
        return QStringLiteral(
            "Bitte ohne Tausenderpunkt eingeben, Nachkommastellen mit Punkt, z. B. 1000 oder 1000.5.");
    }
    return QStringLiteral("Bitte nur die Zahl in MB eingeben, z. B. 1000.");
}

} // namespace

std::optional<QString> limitHint(const QString& limit)
{
    // A blank limit gets its own hint before any number is read.
    if (limit.trimmed().isEmpty()) {
        return QStringLiteral(
            "Das Limit ist leer und wird als 0 MB gelesen. Bitte das Limit in MB eingeben, z. B. 1000.");
    }
    const qsizetype length = Numbers::readNumberLength(limit);
    // The limit is split at the length the reader accepts: the number part before it and the
    // trimmed rest after it.
    const QStringView rest = QStringView(limit).mid(length).trimmed();
    const QStringView number = QStringView(limit).left(length);
    // No hint is given only when a number was read, nothing but spaces follows it and no point has
    // three digits after it; "1000 MB" gets a hint for its rest, "1.000" for its point.
    if (length > 0 && rest.isEmpty() && !hasThousandsPoint(number)) {
        return std::nullopt;
    }
    // The hint names the value rounded to single precision and written in German, so the user sees
    // the number the limit turns into.
    const float read = Numbers::roundToSingle(Numbers::readNumber(limit));
    const QString reading =
        length == 0 ? QStringLiteral("Das Limit %1 ist keine Zahl und wird als 0 MB gelesen.").arg(quoted(limit))
                    : QStringLiteral("Das Limit %1 wird als %2 MB gelesen.")
                          .arg(quoted(limit), Numbers::formatSingle(read, QLocale(QLocale::German)));
    // A thousands point selects the point advice even when nothing follows the number; otherwise
    // the rest decides which advice is given.
    return reading + QLatin1Char(' ') + advice(hasThousandsPoint(number) ? QStringView(u".") : rest);
}

std::optional<QString> loginHint(const QString& login)
{
    // A colon anywhere in the login gives the hint; without one there is none.
    if (!login.contains(u':')) {
        return std::nullopt;
    }
    return QStringLiteral("Der Login enthält einen Doppelpunkt (\u201E:\u201C). Bei der Anmeldung am Server trennt der "
                          "Doppelpunkt Login und Passwort; ein Login mit Doppelpunkt kann deshalb nicht übermittelt "
                          "werden. Bitte prüfen Sie den Login.");
}
