#include "core/startup.h"

#include "core/commandline.h"
#include "core/mainwindow.h"
#include "net/networkmanagerprobe.h"
#include "system/singleinstance.h"
#include "system/terminationsignal.h"

#include <QApplication>
#include <QMessageBox>
#include <QTextStream>

namespace Startup {

void describeApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Korvex Software"));
    QCoreApplication::setApplicationName(QStringLiteral("Pegelwart"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PEGELWART_VERSION));
}

bool passConnectionGate(ConnectionProbe& probe)
{
    if (probe.DetectConnectionApi() != ConnectionApi::None) {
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

int run(int argc, char* argv[])
{
    describeApplication();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    const CommandLine commandLine = ParseCommandLine(arguments);
    if (commandLine.request != CommandLine::Request::Run) {
        // Answered without a display, so it works on a terminal of its own.
        QTextStream(stdout) << commandLine.text;
        return 0;
    }

    QApplication app(argc, argv);
    // The window hides to the tray; only its unload ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Claim::AlreadyRunning) {
        // A start with the session leaves the running program alone; the user's start fetches its window.
        if (commandLine.mode == StartMode::Interactive) {
            instance.askRunningToShow();
        }
        return 0;
    }
    SystemConnectionProbe probe;
    if (!passConnectionGate(probe)) {
        return 1;
    }
    MainWindow window(commandLine.mode, probe);
    QObject::connect(&window, &MainWindow::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    TerminationSignal termination;
    QObject::connect(&termination, &TerminationSignal::terminationRequested, &window,
                     [&window] { window.requestUnload(UnloadReason::SessionEnd); });
    QObject::connect(&instance, &SingleInstance::showRequested, &window,
                     [&window] { window.check().ShowMainWindow(); });
    window.load();
    if (!window.startsHidden()) {
        window.show();
    }
    return app.exec();
}

} // namespace Startup
