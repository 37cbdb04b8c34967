// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settings/placement.h"

#include "settings/settingsregistry.h"

#include <QString>
#include <array>
#include <charconv>
#include <cmath>

namespace Placement {

namespace {

// Shortest fixed-point text that reads back as exactly this single-precision value. Written
// without the locale so that a store written under one language reads back under any other.
QString singleText(float value)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

float storedSingle(Setting setting)
{
    return SettingsRegistry::read(setting).toFloat();
}

// Whole twips with halves to the even neighbour, then half of it truncated toward zero: a window
// wider than the screen overhangs both edges by the same amount.
float halfOfRounded(float difference)
{
    const auto whole = static_cast<long long>(std::nearbyint(difference));
    return static_cast<float>(whole / 2);
}

bool onScreen(float top, float left, QSizeF screen)
{
    return top >= 0 && top < static_cast<float>(screen.height()) && left >= 0 &&
           left < static_cast<float>(screen.width());
}

// The sum is taken in single precision on purpose: the stored numbers are single-precision values.
bool fitsFrom(float position, float size, double screenExtent)
{
    const float farEdge = position + size;
    return size > 0 && farEdge <= static_cast<float>(screenExtent);
}

// Where the platform places the window, only its size is ours: it fits when the screen could hold
// it at all.
void restoreSizeOnly(PlacementForm& form, float width, float height)
{
    if (fitsFrom(0, height, form.screenSizeTwips().height())) {
        form.setHeight(height);
        form.repaint();
    }
    if (fitsFrom(0, width, form.screenSizeTwips().width())) {
        form.setWidth(width);
        form.repaint();
    }
}

} // namespace

bool saveWindowPlacement(const PlacementForm& form)
{
    bool ok = true;
    if (form.positionKnown()) {
        ok = SettingsRegistry::store(Setting::WindowTop, singleText(form.top()));
        ok = SettingsRegistry::store(Setting::WindowLeft, singleText(form.left())) && ok;
    }
    ok = SettingsRegistry::store(Setting::WindowWidth, singleText(form.width())) && ok;
    ok = SettingsRegistry::store(Setting::WindowHeight, singleText(form.height())) && ok;
    return ok;
}

void restoreWindowPlacement(PlacementForm& form)
{
    const float top = storedSingle(Setting::WindowTop);
    const float left = storedSingle(Setting::WindowLeft);
    const float width = storedSingle(Setting::WindowWidth);
    const float height = storedSingle(Setting::WindowHeight);

    if (!form.positionKnown()) {
        restoreSizeOnly(form, width, height);
        return;
    }
    if (!onScreen(top, left, form.screenSizeTwips())) {
        centerForm(form);
        form.repaint();
        return;
    }
    form.setTop(top);
    form.setLeft(left);
    form.repaint();
    if (fitsFrom(top, height, form.screenSizeTwips().height())) {
        form.setHeight(height);
        form.repaint();
    }
    if (fitsFrom(left, width, form.screenSizeTwips().width())) {
        form.setWidth(width);
        form.repaint();
    }
}

void centerForm(PlacementForm& form)
{
    const QSizeF screen = form.screenSizeTwips();
    form.setLeft(halfOfRounded(static_cast<float>(screen.width()) - form.width()));
    form.setTop(halfOfRounded(static_cast<float>(screen.height()) - form.height()));
}

} // namespace Placement
