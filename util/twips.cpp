// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "util/twips.h"

namespace Twips {

double toPixels(double twips, double dpi)
{
    // One inch is 1440 twips, so 1440 twips at 96 DPI give 96 pixels.
    return twips * dpi / TwipsPerInch;
}

double fromPixels(double pixels, double dpi)
{
    return pixels * TwipsPerInch / dpi;
}

double perPixel(double dpi)
{
    // This gives 15 at 96 DPI.
    return TwipsPerInch / dpi;
}

} // namespace Twips
