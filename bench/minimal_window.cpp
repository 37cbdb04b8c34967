// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The yardstick of the start-up benchmark: the least a Qt Widgets program does to show a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    // A title of its own lets the benchmark tell this window apart.
    window.setWindowTitle(QStringLiteral("Minimalfenster"));
    window.show();
    return app.exec();
}
