// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/headlessstart.h"

#include "monitor/checkcommand.h"
#include "monitor/headlesscheck.h"
#include "settings/secretservicevault.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace HeadlessStart {

int run(int argc, char* argv[], const QStringList& arguments)
{
    // A monitoring engine runs this as often as it likes.
    QCoreApplication app(argc, argv);
    const CheckCommand command = parseCheckCommand(arguments);
    QTextStream out(stdout);
    switch (command.request) {
    case CheckCommand::Request::ShowHelp:
        out << checkHelpText();
        return 0;
    case CheckCommand::Request::ShowVersion:
        out << QStringLiteral("Pegelwart %1 (--check)\n").arg(QCoreApplication::applicationVersion());
        return 0;
    case CheckCommand::Request::Invalid:
        out << formatPluginOutput(failedCheck(CheckStatus::Unknown, command.error, {}));
        return int(CheckStatus::Unknown);
    case CheckCommand::Request::Run:
        break;
    }
    SecretServiceVault keyring(SecretServiceVault::Mode::Unattended);
    HeadlessCheck check(command.options, QDate::currentDate());
    check.setPasswordVault(&keyring);
    QObject::connect(&check, &HeadlessCheck::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    QTimer::singleShot(0, &check, &HeadlessCheck::start);
    return app.exec();
}

} // namespace HeadlessStart
