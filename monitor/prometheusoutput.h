// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "monitor/checkevaluation.h"

#include <QString>

/// The result in the Prometheus text exposition format.
QString formatPrometheus(const CheckResult& result);
