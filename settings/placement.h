// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "util/twips.h"

#include <QSizeF>

namespace Placement {

/// A window as the placement functions see it: position and size in twips, in screen coordinates
/// of the primary screen (origin at its top-left corner), as single-precision numbers.
class PlacementForm : public TwipsGeometry
{
public:
    /// Redraws the window after a change of its placement.
    virtual void repaint() = 0;
    /// Width and height of the primary screen in twips, as it is at the moment of the call.
    virtual QSizeF screenSizeTwips() const = 0;
    /// True where the platform reports and applies the window's position. A Wayland compositor
    /// places its windows itself and tells no program where they are.
    virtual bool positionKnown() const = 0;
};

/// Stores the form's Top, Left, Width and Height, in this order, as decimal texts in twips under
/// the settings keys "_Top", "_Left", "_Width" and "_Height". The text uses "." as decimal point
/// whatever the locale and reads back as the same number. Returns false when a value could not be
/// written (every value is still tried), so that the caller can tell the user. Where the position
/// is not known, only the size is stored: a position stored in another session stays as it was.
bool saveWindowPlacement(const PlacementForm& form);

/// Applies the stored placement when it still fits the primary screen, otherwise centres the form
/// at its current size. The position is applied only when it lies on the screen; each stored size
/// then only when it is positive and keeps the window on the screen. A missing key, and a stored
/// text that is not a number, read as -1, which fails every check. Where the position is not
/// known, the platform places the window: each stored size is applied when it is positive and no
/// larger than the screen, and the stored position is neither applied nor checked.
void restoreWindowPlacement(PlacementForm& form);

/// Centres the form on the primary screen at its current size, Left before Top. A form larger
/// than the screen overhangs both edges equally (a negative Left or Top).
void centerForm(PlacementForm& form);

} // namespace Placement
