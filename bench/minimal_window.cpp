// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The yardstick of the start-up benchmark: a window with the same kinds of controls and captions as
// Pegelwart's main window, in the same places, and no logic behind them. Three frames with bold
// captions, four captioned input boxes, five check boxes, five bold buttons, a red label where the
// chart stands and a status bar: what any program that shows such a form pays to show it.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>

namespace {

// Positions are given in twips, as in the main window: 1440 to the inch.
int px(double twips, double dpi)
{
    return qRound(twips * dpi / 1440);
}

void setBold(QWidget* widget, bool bold)
{
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    // A title of its own lets the benchmark tell this window apart.
    window.setWindowTitle(QStringLiteral("Minimalfenster"));
    const double dpi = window.logicalDpiX();
    const auto place = [dpi](QWidget* widget, double left, double top, double width, double height) {
        widget->setGeometry(px(left, dpi), px(top, dpi), px(width, dpi), px(height, dpi));
    };
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);

    auto* chartFrame = new QGroupBox(QStringLiteral("Monatlicher Traffic in MB"), central);
    setBold(chartFrame, true);
    place(chartFrame, 60, 60, 4755, 5895);
    auto* chartArea = new QWidget(chartFrame);
    setBold(chartArea, false);
    place(chartArea, 120, 300, 4515, 5415);
    auto* noData = new QLabel(QStringLiteral("Es liegen noch noch keine Daten zur Auswertung vor ..."), chartArea);
    noData->setStyleSheet(QStringLiteral("color: #d00000;"));
    noData->setAlignment(Qt::AlignCenter);
    noData->setWordWrap(true);
    place(noData, 240, 600, 4035, 400);

    auto* settings = new QGroupBox(QStringLiteral("Einstellungen"), central);
    setBold(settings, true);
    place(settings, 4920, 60, 3375, 3735);
    const char* captions[] = {"Domain-Name", "Login", "Passwort", "Limit in MB"};
    int top = 360;
    for (const char* text : captions) {
        auto* caption = new QLabel(QString::fromUtf8(text), settings);
        setBold(caption, false);
        caption->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        caption->setAutoFillBackground(true);
        caption->setBackgroundRole(QPalette::Button);
        place(caption, 180, top, 1515, 315);
        auto* input = new QLineEdit(settings);
        setBold(input, false);
        place(input, 1680, top, 1515, 315);
        top += 360;
    }
    const char* options[] = {"Benutze &LAN", "Benutze Prox&y", "Auto&start", "Autosto&p", "3D-Darstelllung"};
    for (const char* text : options) {
        auto* box = new QCheckBox(QString::fromUtf8(text), settings);
        setBold(box, false);
        place(box, 180, top, 2295, 375);
        top += 360;
    }

    auto* control = new QGroupBox(QStringLiteral("Steuerung"), central);
    setBold(control, true);
    place(control, 4920, 3900, 3375, 2055);
    const struct
    {
        const char* text;
        int left;
        int top;
        int width;
    } buttons[] = {{"&Prüfen", 180, 360, 1305},
                   {"&Ausblenden", 1560, 360, 1635},
                   {"&Info", 180, 840, 915},
                   {"&Hilfe", 1140, 840, 1035},
                   {"&Ende", 2220, 840, 975}};
    for (const auto& button : buttons) {
        auto* push = new QPushButton(QString::fromUtf8(button.text), control);
        setBold(push, true);
        place(push, button.left, button.top, button.width, 375);
    }

    auto* status = new QLabel(QStringLiteral(" "), &window);
    window.statusBar()->addPermanentWidget(status, 1);
    window.statusBar()->setSizeGripEnabled(true);
    window.resize(px(8370, dpi), px(6030, dpi) + window.statusBar()->sizeHint().height());
    window.show();
    return app.exec();
}
