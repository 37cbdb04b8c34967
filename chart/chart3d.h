// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class QWidget;

/// What the 3-D step chart shows: one series row per column of the grid, one bar per month.
struct Chart3DData
{
    QStringList seriesLabels;
    QList<QColor> colors;
    /// One per month; an empty label leaves that month unlabelled.
    QStringList monthLabels;
    /// The grid, column by column.
    QList<QList<double>> columns;
    double low = 0;
    double high = 1;
    int segments = 1;
    /// printf-style format of the value axis labels.
    QString labelFormat;
};

/// The 3-D graph as the chart control sees it. The graph itself lives in a module loaded on the
/// first request, so that the program does not carry the 3-D libraries at its start.
class Chart3DView
{
public:
    virtual ~Chart3DView() = default;
    /// The widget that holds the graph, owned by the parent given at creation.
    virtual QWidget* widget() = 0;
    /// The graph's own object (a Q3DBars window), for whoever knows the 3-D library.
    virtual QObject* graph() = 0;
    virtual void setData(const Chart3DData& data) = 0;
};

/// Signature of the module's entry point: a graph in a container under parent, or nullptr where
/// the graph gets no OpenGL context.
using Chart3DFactory = Chart3DView* (*)(QWidget* parent);

/// The name the module exports its factory under.
inline constexpr char kChart3DFactorySymbol[] = "pw_createChart3D";

/// Where the 3-D module is looked for, in that order: the installed program's private library folder
/// (relative to the program's folder appFolder), then beside the program, where the build tree puts
/// it. Both lie under the program's own folder, never in a path fixed at build time.
QStringList chart3DModuleCandidates(const QString& appFolder);
/// The factory of the first candidate that loads and exports it; nullptr where none does.
Chart3DFactory loadChart3DFactory(const QStringList& candidates);
/// A 3-D graph under parent, or nullptr where the module or an OpenGL context is missing.
std::unique_ptr<Chart3DView> createChart3DView(QWidget* parent);
