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
