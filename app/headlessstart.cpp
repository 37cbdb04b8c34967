// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/headlessstart.h"

#include "app/commandline.h"
#include "monitor/checkcommand.h"
#include "monitor/headlesscheck.h"
#include "settings/secretservicevault.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace HeadlessStart {

int run(int argc, char* argv[], const CheckCommand& command)
{
    // A monitoring engine runs this as often as it likes.
    QCoreApplication app(argc, argv);
    // Help, version and an invalid command line are answered before any keyring or check exists.
    if (const std::optional<CheckAnswer> answer = answerWithoutCheck(command)) {
        QTextStream(stdout) << answer->text;
        return answer->exitCode;
    }
    // Declared before check so that it is destroyed after it, since check keeps only its address.
    SecretServiceVault keyring(SecretServiceVault::Mode::Unattended);
    HeadlessCheck check(command.options, QDate::currentDate());
    check.setPasswordVault(&keyring);
    // Queued, so exit is handled inside the running loop; the code given to exit is what
    // app.exec() returns.
    QObject::connect(&check, &HeadlessCheck::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    // start runs only once app.exec() has entered the loop, so finished cannot arrive before there
    // is a loop to end.
    QTimer::singleShot(0, &check, &HeadlessCheck::start);
    return app.exec();
}

} // namespace HeadlessStart
