#include "system/placement.h"

#include "system/appsettings.h"

#include <QString>
#include <array>
#include <charconv>
#include <cmath>

namespace Placement {

namespace {

const QString TopKey = QStringLiteral("_Top");
const QString LeftKey = QStringLiteral("_Left");
const QString WidthKey = QStringLiteral("_Width");
const QString HeightKey = QStringLiteral("_Height");
constexpr float Absent = -1.0f;

// Shortest fixed-point text that reads back as exactly this single-precision value. Written
// without the locale so that a store written under one language reads back under any other.
QString singleText(float value)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

// A hand-edited text that is no number counts as absent, so it fails the checks like a
// missing key instead of becoming a position of 0.
float storedSingle(const QString& key)
{
    bool ok = false;
    const float value = AppSettings::GetAppSetting(key, -1).toFloat(&ok);
    return ok ? value : Absent;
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

} // namespace

bool SaveWindowPlacement(const PlacementForm& form)
{
    bool ok = AppSettings::SaveAppSetting(TopKey, singleText(form.Top()));
    ok = AppSettings::SaveAppSetting(LeftKey, singleText(form.Left())) && ok;
    ok = AppSettings::SaveAppSetting(WidthKey, singleText(form.Width())) && ok;
    ok = AppSettings::SaveAppSetting(HeightKey, singleText(form.Height())) && ok;
    return ok;
}

void RestoreWindowPlacement(PlacementForm& form)
{
    const float top = storedSingle(TopKey);
    const float left = storedSingle(LeftKey);
    const float width = storedSingle(WidthKey);
    const float height = storedSingle(HeightKey);

    if (!onScreen(top, left, form.screenSizeTwips())) {
        CenterForm(form);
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

void CenterForm(PlacementForm& form)
{
    const QSizeF screen = form.screenSizeTwips();
    form.setLeft(halfOfRounded(static_cast<float>(screen.width()) - form.Width()));
    form.setTop(halfOfRounded(static_cast<float>(screen.height()) - form.Height()));
}

} // namespace Placement
