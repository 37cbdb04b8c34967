// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

/// How the headless check writes its result.
enum class CheckFormat { MonitoringPlugin, Prometheus };

/// The longest --timeout in seconds: a transfer ends after two minutes in any case.
constexpr int MaxTimeoutSeconds = 120;

/// The options of `pegelwart --check`.
struct CheckOptions
{
    QString iniFile; ///< empty: the window program's INI file
    std::optional<QString> domain;
    std::optional<QString> login;
    std::optional<QString> limit;
    QString passwordFile;
    double warningPercent = 90;
    double criticalPercent = 100;
    bool warnProjected = false;
    int timeoutSeconds = 10; ///< 1 to MaxTimeoutSeconds
    CheckFormat format = CheckFormat::MonitoringPlugin;
    QString outputFile; ///< empty: standard output
};
