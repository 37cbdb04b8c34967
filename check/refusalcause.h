// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "page/figurecheck.h"

#include <QString>

/// The line below the refusal that tells the user, in German, why the check was refused. code is
/// what the page fetcher reported: an HTTP error status or a PageTransfer::Failure.
QString refusalCause(int code);

/// The same line for a domain field from which no request address can be built.
QString refusalCauseForInvalidDomain();

/// The same line for a page that arrived whole but holds no readable traffic table.
QString refusalCauseForUnreadablePage();

/// The same line for a page refused for a figure that cannot be traffic; empty for FigureFault::None.
QString refusalCauseForFigureFault(FigureFault fault);
