// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "net/deferredpagetransfer.h"

#include <functional>

class QWidget;
class TrafficChart;

/// A chart made into the window: the widget that shows it, and the chart it draws.
struct ChartPane
{
    QWidget* widget = nullptr;
    TrafficChart* chart = nullptr;
};

/// The parts of the window that it makes only when it first needs them, since each brings
/// libraries of its own: the HTTP client when the first check starts, the chart when there is
/// first something to show. Either may be missing or make nothing; the window then reports the
/// check's failure, or shows no chart.
struct WindowParts
{
    DeferredPageTransfer::Factory makeTransfer;
    /// Makes the chart as a child of parent; an empty pane where it cannot.
    std::function<ChartPane(QWidget* parent)> makeChart;
};

/// The parts made from the libraries linked into the caller (pw_window_linked): for the window's
/// module that the program loads when the first check starts, and for tests and tools.
WindowParts linkedWindowParts();
