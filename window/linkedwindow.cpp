// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// What a window made of linked parts offers beyond one made of the program's modules: a shorter
// constructor, and its chart as the widget it is.

#include "chart/chartcontrol.h"
#include "window/mainwindow.h"

MainWindow::MainWindow(StartMode mode, ConnectionProbe& probe, QString iniPath, QWidget* parent)
    : MainWindow(mode, probe, std::move(iniPath), linkedWindowParts(), parent)
{}

ChartControl& MainWindow::chartControl()
{
    m_chart.made();
    return static_cast<ChartControl&>(*m_chartPane.widget);
}
