// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/refusalcause.h"

#include "net/pagetransfer.h"

#include <algorithm>
#include <iterator>

namespace {

// Each non-empty line this file returns starts with this prefix, so every cause reads "Ursache:
// …".
const QString Prefix = QStringLiteral("Ursache: ");

// Four statuses get their own advice. All others fall into bands: 500 and above is a server fault,
// 400 to 499 a refusal, and anything lower an unexpected answer. For example, 503 gives "Fehler
// auf dem Server (503)" and 302 gives "Unerwartete Antwort des Servers (302)".
QString httpStatusCause(int status)
{
    const QString number = QString::number(status);
    switch (status) {
    case 401:
        return QStringLiteral("Anmeldung abgelehnt (401) – bitte Login und Passwort prüfen");
    case 403:
        return QStringLiteral("Zugriff verweigert (403) – bitte Login und Passwort prüfen");
    case 404:
        return QStringLiteral("Seite nicht gefunden (404) – bitte den Domain-Namen prüfen");
    case 407:
        return QStringLiteral("Der Proxy verlangt eine Anmeldung (407)");
    default:
        break;
    }
    // This test must come before the 400 test, because every status of 500 or more also passes ">=
    // 400".
    if (status >= 500) {
        return QStringLiteral("Fehler auf dem Server (%1)").arg(number);
    }
    if (status >= 400) {
        return QStringLiteral("Anfrage vom Server abgelehnt (%1)").arg(number);
    }
    return QStringLiteral("Unerwartete Antwort des Servers (%1)").arg(number);
}

// Maps each transfer failure to its German text. The four proxy failures share one text that
// points the user at the proxy setting, not at the server.
QString failureCause(PageTransfer::Failure failure)
{
    using Failure = PageTransfer::Failure;
    switch (failure) {
    case Failure::ConnectionRefused:
        return QStringLiteral("Server antwortet nicht (Verbindung abgelehnt)");
    case Failure::ConnectionClosed:
        return QStringLiteral("Verbindung während der Übertragung unterbrochen");
    case Failure::HostNotFound:
        return QStringLiteral("Server nicht gefunden – bitte den Domain-Namen prüfen");
    case Failure::TimedOut:
        return QStringLiteral("Server antwortet nicht (Zeitüberschreitung)");
    case Failure::SecureConnectionFailed:
        return QStringLiteral("Sichere Verbindung fehlgeschlagen");
    case Failure::NetworkUnavailable:
        return QStringLiteral("Netzwerk nicht erreichbar – bitte die Verbindung prüfen");
    case Failure::TooManyRedirects:
        return QStringLiteral("Zu viele Weiterleitungen");
    case Failure::RedirectRefused:
        return QStringLiteral("Weiterleitung abgelehnt (zu einem anderen Protokoll oder Server)");
    case Failure::ProxyRefused:
    case Failure::ProxyClosed:
    case Failure::ProxyNotFound:
    case Failure::ProxyTimedOut:
        return QStringLiteral("Proxy nicht erreichbar – bitte die Proxy-Einstellung prüfen");
    case Failure::UnsupportedScheme:
        return QStringLiteral("Protokoll nicht unterstützt");
    case Failure::ProtocolFailure:
        return QStringLiteral("Fehlerhafte Antwort des Servers");
    case Failure::ResponseTooLarge:
        return QStringLiteral("Antwort zu groß für eine Web-Statistik");
    case Failure::TransferTooLong:
        return QStringLiteral("Übertragung dauert zu lange");
    }
    // Reached only for a value that matches no case. refusalCause calls this only for codes found
    // in isFailure's list.
    return {};
}

// Tells whether a raw code is one of the listed failures, by a linear search. A failure missing
// from this list is reported by its number as a status or transfer error, even if failureCause has
// a text for it.
bool isFailure(int code)
{
    using Failure = PageTransfer::Failure;
    static constexpr Failure all[] = {
        Failure::ConnectionRefused, Failure::ConnectionClosed,       Failure::HostNotFound,
        Failure::TimedOut,          Failure::SecureConnectionFailed, Failure::NetworkUnavailable,
        Failure::TooManyRedirects,  Failure::RedirectRefused,        Failure::ProxyRefused,
        Failure::ProxyClosed,       Failure::ProxyNotFound,          Failure::ProxyTimedOut,
        Failure::UnsupportedScheme, Failure::ProtocolFailure,        Failure::ResponseTooLarge,
        Failure::TransferTooLong};
    return std::find(std::begin(all), std::end(all), Failure(code)) != std::end(all);
}

} // namespace

// Chooses in order: a listed failure (except UnsupportedScheme), then an HTTP status from 100 to
// 599, then a bare number. For example, 301 is a failure code but is excluded, so it gives
// "Unerwartete Antwort des Servers (301)". A code such as -1 that is no listed failure gives
// "Übertragungsfehler (-1)".
QString refusalCause(int code)
{
    // UnsupportedScheme shares its number with the status 301 (a redirect without a target); the
    // check reports a domain field that yields no address by refusalCauseForInvalidDomain.
    if (isFailure(code) && code != int(PageTransfer::Failure::UnsupportedScheme)) {
        return Prefix + failureCause(PageTransfer::Failure(code));
    }
    // Codes in the HTTP status range get the status wording. Any other code left over gets the
    // generic transfer error with its raw number.
    if (code >= 100 && code <= 599) {
        return Prefix + httpStatusCause(code);
    }
    return Prefix + QStringLiteral("Übertragungsfehler (%1)").arg(code);
}

QString refusalCauseForInvalidDomain()
{
    return Prefix + QStringLiteral("Domain-Name ungültig");
}

QString refusalCauseForUnreadablePage()
{
    return Prefix + QStringLiteral("Die Seite enthält keine lesbare Traffic-Tabelle");
}

// The empty result for None lets the caller leave the cause line out when nothing was wrong with
// the figures.
QString refusalCauseForFigureFault(FigureFault fault)
{
    switch (fault) {
    case FigureFault::None:
        break;
    case FigureFault::Negative:
        return Prefix + QStringLiteral("Die Traffic-Tabelle enthält einen negativen Wert");
    case FigureFault::NotFinite:
        return Prefix + QStringLiteral("Die Traffic-Tabelle enthält einen Wert, der keine endliche Zahl ist");
    case FigureFault::BeyondSingle:
        return Prefix + QStringLiteral("Die Traffic-Tabelle enthält einen unmöglich großen Wert");
    }
    return {};
}
