// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "monitor/checkevaluation.h"

#include <QString>
#include <QTextStream>

/// text as one line of plugin output: each "|" (which would start performance data) becomes "¦",
/// each control character and line break a blank.
QString pluginTextLine(QString text);

/// The result in the Monitoring Plugins' format: a first line with status, summary and performance
/// data, then one line per month (label, a tab, the figure in MB with a point). Labels and summary
/// are written as pluginTextLine() makes them; a label is trimmed and cut to 64 characters, its last
/// one "…".
QString formatPluginOutput(const CheckResult& result);
/// formatPluginOutput() written to out line by line as it is formed, so that the text of a long
/// page's months is never whole.
void writePluginOutput(const CheckResult& result, QTextStream& out);
