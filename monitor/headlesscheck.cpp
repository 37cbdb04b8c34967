// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "monitor/headlesscheck.h"

#include "check/accountfile.h"
#include "check/entryhints.h"
#include "check/refusalcause.h"
#include "check/requesturl.h"
#include "monitor/outputfile.h"
#include "monitor/passwordsource.h"
#include "monitor/pluginoutput.h"
#include "monitor/prometheusoutput.h"
#include "page/figurecheck.h"
#include "settings/inifile.h"
#include "settings/paths.h"
#include "util/numbers.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

// What the result says when it could not be written; "%1" stands for the file.
QString outputFileRefusal(OutputFileWrite write)
{
    // Written maps to an empty string, which finish() takes as "nothing to report". The "%1" is
    // filled in by finish().
    switch (write) {
    case OutputFileWrite::Written:
        break;
    case OutputFileWrite::NotRegularFile:
        return QStringLiteral("Ausgabedatei „%1“ ist keine gewöhnliche Datei und wird nicht ersetzt");
    case OutputFileWrite::Failed:
        return QStringLiteral("Ausgabedatei „%1“ lässt sich nicht schreiben");
    }
    return {};
}

} // namespace

HeadlessCheck::HeadlessCheck(CheckOptions options, const QDate& today, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_today(today)
{
    // The deadline is single-shot, so it ends the run at most once.
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HeadlessCheck::onDeadline);
    // Every signal of the fetcher leads to finish() in the end, by way of onPage, onFailure or a
    // refused page.
    connect(&m_fetcher, &PageFetcher::received, this, &HeadlessCheck::onPiece);
    connect(&m_fetcher, &PageFetcher::finished, this, &HeadlessCheck::onPage);
    connect(&m_fetcher, &PageFetcher::failed, this, &HeadlessCheck::onFailure);
}

std::optional<HeadlessCheck::Account> HeadlessCheck::readAccount(QString* error)
{
    // The password is taken first, before any refusal can return, so the variable leaves the
    // environment on every path.
    const std::optional<QString> environmentPassword = takeEnvironmentPassword();
    const QString iniPath = m_options.iniFile.isEmpty() ? Paths::getIniPath() : m_options.iniFile;
    // Only an INI file named on the command line is checked here; the default path is passed on as
    // it is.
    if (!m_options.iniFile.isEmpty() && !QFileInfo(iniPath).isReadable()) {
        *error = QStringLiteral("INI-Datei „%1“ nicht lesbar").arg(iniPath);
        return std::nullopt;
    }
    IniStore ini;
    const auto field = [&](AccountField which) { return AccountFile::read(ini, which, iniPath); };
    Account account{field(AccountField::Domain), field(AccountField::Login), field(AccountField::Password),
                    field(AccountField::Limit)};
    // A given option replaces the INI value, even when the option is an empty string.
    account.domain = m_options.domain.value_or(account.domain);
    account.login = m_options.login.value_or(account.login);
    account.limit = m_options.limit.value_or(account.limit);
    // The password never comes from the command line, where every user could read it.
    if (!m_options.passwordFile.isEmpty()) {
        // A refused password file ends the run, even when the environment holds a password.
        const PasswordFileRead file = readPasswordFile(m_options.passwordFile);
        if (!file.password) {
            *error = file.error;
            return std::nullopt;
        }
        account.password = *file.password;
        // passwordGiven makes start() skip the keyring, so these sources win over it.
        account.passwordGiven = true;
        if (!file.warning.isEmpty()) {
            m_notes << file.warning;
        }
    } else if (environmentPassword) {
        account.password = *environmentPassword;
        account.passwordGiven = true;
    }
    return account;
}

void HeadlessCheck::start()
{
    QString error;
    const std::optional<Account> account = readAccount(&error);
    if (!account) {
        // The account was not read, so the site is the domain option as typed, or empty.
        finish(failedCheck(CheckStatus::Unknown, error, m_options.domain.value_or(QString())));
        return;
    }
    m_account = *account;
    // The keyring is skipped when a password was given, when there is no vault, or when the domain
    // or login is empty. The lookup is keyed by both of these.
    if (m_account.passwordGiven || !m_vault || m_account.domain.isEmpty() || m_account.login.isEmpty()) {
        checkAccount();
        return;
    }
    // The answer arrives through the callback. checkAccount() runs only from there, not here.
    m_vault->lookup({m_account.domain, m_account.login},
                    [this](const VaultResult& result) { onKeyringAnswer(result); });
}

void HeadlessCheck::onKeyringAnswer(const VaultResult& result)
{
    // Before the INI file, which keeps a password only where no keyring took it.
    if (result.answer == VaultAnswer::Done) {
        // Any other answer keeps the password from the INI file, if there was one.
        m_account.password = result.password;
    }
    // This is remembered only to choose the message below when the password stays empty.
    m_keyringLocked = result.answer == VaultAnswer::Locked;
    checkAccount();
}

void HeadlessCheck::checkAccount()
{
    const Account* account = &m_account;
    // The password may still be empty after every source has been tried, and that is refused here
    // as well.
    if (account->domain.isEmpty() || account->login.isEmpty() || account->password.isEmpty()) {
        finish(failedCheck(
            CheckStatus::Unknown,
            m_keyringLocked && account->password.isEmpty()
                ? QStringLiteral("Zugangsdaten unvollständig: Das Passwort liegt im Schlüsselbund des Desktops, und "
                                 "der ist gesperrt; bitte entsperren oder --password-file bzw. PEGELWART_PASSWORD "
                                 "angeben")
                : QStringLiteral("Zugangsdaten unvollständig: Domain-Name, Login und Passwort werden gebraucht"),
            m_options.domain.value_or(QString())));
        return;
    }
    // Every result from here on names this trimmed domain.
    m_site = account->domain.trimmed();
    // Read as the window reads it, with the window's hint where that is not what was meant.
    if (const std::optional<QString> hint = limitHint(account->limit)) {
        // A hint only adds a note; the check goes on.
        m_notes << *hint;
    }
    // The limit is rounded to single precision, as the page's figures are, before it is judged
    // usable.
    m_limitMB = Numbers::roundToSingle(Numbers::readNumber(account->limit));
    if (!isUsableLimit(m_limitMB)) {
        finish(failedCheck(CheckStatus::Unknown,
                           QStringLiteral("Kein gültiges Limit (MB) angegeben: „%1“").arg(account->limit), m_site));
        return;
    }
    // The login and password go into the URL itself. A domain that makes it invalid ends the run
    // as Unknown.
    const QUrl url = buildRequestUrl(account->domain, account->login, account->password);
    if (!url.isValid()) {
        finish(failedCheck(CheckStatus::Unknown, refusalCauseForInvalidDomain(), m_site));
        return;
    }
    m_fetcher.setTimeout(m_options.timeoutSeconds * 1000);
    // The fetcher gets its own timeout, and this deadline of the same length ends the run even if
    // the fetcher never reports.
    m_deadline.start(m_options.timeoutSeconds * 1000);
    m_fetcher.start(url);
}

void HeadlessCheck::onPiece(const QByteArray& piece)
{
    if (!m_reader) {
        // The reader is created at the first piece, with the content type the fetcher has at that
        // moment.
        m_reader = std::make_unique<PageReader>(m_fetcher.contentType());
    }
    m_reader->addBytes(piece);
}

void HeadlessCheck::onPage()
{
    if (!m_reader) {
        // An empty body.
        m_reader = std::make_unique<PageReader>(m_fetcher.contentType());
    }
    // std::exchange leaves m_reader empty while the reader it held gives its months.
    std::optional<TrafficMonths> months = std::exchange(m_reader, nullptr)->finish();
    if (!months) {
        // Months that cannot be read at all count as Unknown, not Critical.
        finish(failedCheck(CheckStatus::Unknown, refusalCauseForUnreadablePage(), m_site));
        return;
    }
    if (const FigureFault fault = findFigureFault(*months); fault != FigureFault::None) {
        // A figure fault also gives Unknown. Only a page that passes this check is evaluated.
        finish(failedCheck(CheckStatus::Unknown, refusalCauseForFigureFault(fault), m_site));
        return;
    }
    finish(evaluateCheck(std::move(*months), m_limitMB, m_options, m_today, m_site));
}

void HeadlessCheck::onFailure(int code, const QString& info)
{
    Q_UNUSED(info) // the cause names what the report's words say, in German
    finish(failedCheck(CheckStatus::Critical, QStringLiteral("Abruf fehlgeschlagen. ") + refusalCause(code), m_site));
}

void HeadlessCheck::onDeadline()
{
    // The fetcher is cancelled first, so no further piece or page arrives for this run. finish()
    // would ignore one in any case.
    m_fetcher.cancel();
    finish(failedCheck(
        CheckStatus::Critical,
        QStringLiteral("Abruf fehlgeschlagen: keine vollständige Antwort nach %1 s").arg(m_options.timeoutSeconds),
        m_site));
}

void HeadlessCheck::finish(const CheckResult& result)
{
    // The deadline, the fetcher's signals and a refusal may all lead here. Only the first result
    // is written, and finished() is emitted once.
    if (m_done) {
        return;
    }
    m_done = true;
    m_deadline.stop();
    // The exit code is the status number, from 0 for OK to 3 for Unknown.
    int exitCode = int(result.status);
    if (m_options.outputFile.isEmpty()) {
        writeResult(result);
    } else {
        // Written whole or not at all, so a collector never reads half a file; gathered as UTF-8
        // as it is formed, so that the text of a long page's months is never held as well.
        QByteArray contents;
        if (m_options.format == CheckFormat::Prometheus) {
            contents = formatPrometheus(result).toUtf8();
        } else {
            // The stream flushes into contents when it is destroyed at the end of this block,
            // which comes before the file is replaced.
            QTextStream out(&contents);
            writePluginOutput(result, out);
        }
        const QString refusal = outputFileRefusal(replaceOutputFile(m_options.outputFile, contents));
        if (!refusal.isEmpty()) {
            // The refusal goes to standard output in the plugin format, even when Prometheus was
            // asked for. The exit code then becomes Unknown.
            QTextStream(stdout) << formatPluginOutput(
                failedCheck(CheckStatus::Unknown, refusal.arg(m_options.outputFile), m_site));
            exitCode = int(CheckStatus::Unknown);
        }
    }
    QTextStream errors(stderr);
    // The notes are written after the result, so that the status stays in the first line.
    for (const QString& note : std::as_const(m_notes)) {
        errors << pluginTextLine(note) << QLatin1Char('\n');
    }
    emit finished(exitCode);
}

// To standard output as the lines are formed: the months of a long page never stand there as one text.
void HeadlessCheck::writeResult(const CheckResult& result)
{
    if (m_options.format == CheckFormat::Prometheus) {
        // Prometheus text is formed whole and then written; only the plugin format is streamed.
        QTextStream(stdout) << formatPrometheus(result);
        return;
    }
    QTextStream out(stdout);
    writePluginOutput(result, out);
}
