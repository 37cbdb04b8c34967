// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/startup.h"

#include "app/programinfo.h"
#include "desktop/activationtoken.h"
#include "desktop/freedesktopnotifier.h"
#include "desktop/singleinstance.h"
#include "desktop/terminationsignal.h"
#include "net/networkmanagerprobe.h"
#include "settings/secretservicevault.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTextStream>
#include <QTranslator>

#include <memory>

namespace Startup {

void describeApplication()
{
    ProgramInfo::describe();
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

int run(int argc, char* argv[], StartMode mode)
{
    describeApplication();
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
        if (mode == StartMode::Interactive) {
            instance.askRunningToShow(activationToken);
        }
        return 0;
    }
    SystemConnectionProbe probe;
    if (!passConnectionGate(probe)) {
        return 1;
    }
    SecretServiceVault keyring(SecretServiceVault::Mode::Window);
    MainWindow window(mode, probe);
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
