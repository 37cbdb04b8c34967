// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

/// Conversion between twips (1/1440 inch), in which window positions and sizes are kept, and
/// device-independent pixels at a given logical DPI (at 96 DPI one pixel is 15 twips).
namespace Twips {

constexpr double TwipsPerInch = 1440.0;

/// twips as pixels at dpi (dots per inch, greater than 0).
double toPixels(double twips, double dpi);
/// pixels as twips at dpi (dots per inch, greater than 0).
double fromPixels(double pixels, double dpi);
/// Twips per pixel at dpi (dots per inch, greater than 0).
double perPixel(double dpi);

} // namespace Twips

/// A window or control whose position and size are read and written in twips, as
/// single-precision numbers; what its Left and Top are relative to is the user's to say.
class TwipsGeometry
{
public:
    virtual ~TwipsGeometry() = default;

    virtual float left() const = 0;
    virtual float top() const = 0;
    virtual float width() const = 0;
    virtual float height() const = 0;
    virtual void setLeft(float value) = 0;
    virtual void setTop(float value) = 0;
    virtual void setWidth(float value) = 0;
    virtual void setHeight(float value) = 0;
};
