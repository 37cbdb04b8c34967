// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/startup.h"

#include "app/commandline.h"
#include "app/processhardening.h"
#include "desktop/activationtoken.h"
#include "desktop/freedesktopnotifier.h"
#include "desktop/singleinstance.h"
#include "desktop/terminationsignal.h"
#include "monitor/checkcommand.h"
#include "monitor/headlesscheck.h"
#include "net/networkmanagerprobe.h"
#include "settings/secretservicevault.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

namespace Startup {

void describeApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvex Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Pegelwart"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PEGELWART_VERSION));
    // The menu entry's name: task bars, the compositor and the notification service look the
    // program's name and icon up by it.
    QGuiApplication::setDesktopFileName(QStringLiteral(PEGELWART_APP_ID));
}

bool loadQtTranslations(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

bool passConnectionGate(ConnectionProbe& probe)
{
    if (probe.detectConnectionApi() != ConnectionApi::None) {
        return true;
    }
    // Before the window exists nothing else runs yet, so the box may wait for its answer here.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pegelwart"),
                    QStringLiteral("Ihr System ist nicht aktuell genug:\n\nSie müssen zumindest den Internet "
                                   "Explorer V4.0 installiert haben!"),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
    return false;
}

static int runHeadlessCheck(int argc, char* argv[], const QStringList& arguments)
{
    // No window, tray, session or instance guard: a monitoring engine runs this as often as it likes.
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

int run(int argc, char* argv[])
{
    // Before anything holds a password: the typed one in the window, the headless check's from
    // its file or the environment.
    ProcessHardening::disableCoreDumps();
    describeApplication();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (isCheckCommand(arguments)) {
        return runHeadlessCheck(argc, argv, arguments);
    }
    // The window never reads the headless check's password; a program it starts must not see it.
    ProcessHardening::forgetPasswordVariable();
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.request != CommandLine::Request::Run) {
        // Answered without a display, so it works on a terminal of its own.
        QTextStream(stdout) << commandLine.text;
        return 0;
    }

    // Qt takes the X11 start-up id out of the environment as it connects to the display.
    const QByteArray activationToken = ActivationToken::fromEnvironment();
    QApplication app(argc, argv);
    // The window hides to the tray; only its unload ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    loadQtTranslations(app);
    const QString socketPath = SingleInstance::defaultSocketPath();
    if (socketPath.isEmpty()) {
        QTextStream(stderr) << QStringLiteral("Pegelwart: Der Laufzeit-Ordner gehört nicht Ihnen; ein zweiter Start "
                                              "des Programms wird daher nicht erkannt.\n");
    }
    SingleInstance instance(socketPath);
    if (instance.claim() == SingleInstance::Claim::AlreadyRunning) {
        // A start with the session leaves the running program alone; the user's start fetches its window.
        if (commandLine.mode == StartMode::Interactive) {
            instance.askRunningToShow(activationToken);
        }
        return 0;
    }
    SystemConnectionProbe probe;
    if (!passConnectionGate(probe)) {
        return 1;
    }
    SecretServiceVault keyring(SecretServiceVault::Mode::Window);
    MainWindow window(commandLine.mode, probe);
    window.setDesktopNotifier(
        std::make_unique<FreedesktopNotifier>(QCoreApplication::applicationName(), QGuiApplication::desktopFileName()));
    window.panel().setPasswordVault(&keyring);
    QObject::connect(&window, &MainWindow::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::terminationRequested, &window,
                     [&window] { window.requestUnload(UnloadReason::SessionEnd); });
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &MainWindow::bringToFront);
    window.load();
    if (!window.startsHidden()) {
        window.show();
    }
    return app.exec();
}

} // namespace Startup
