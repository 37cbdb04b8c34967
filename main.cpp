#include "core/mainwindow.h"
#include "net/connectionprobe.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The window hides to the tray; only its unload ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    DefaultRouteProbe probe;
    MainWindow form(app.arguments().mid(1), probe);
    QObject::connect(&form, &MainWindow::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!form.Form_Load()) {
        return 1;
    }
    if (!form.core().AutoCheckMode) {
        form.show();
    }
    return app.exec();
}
