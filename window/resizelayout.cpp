// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/resizelayout.h"

#include <QStringList>
#include <array>
#include <charconv>

namespace {

// Records are joined and split at ":", which fixed-point number text never contains.
const QString FieldSeparator = QStringLiteral(":");
// These are the names looked up through form.element; a name the window lacks is skipped.
const QString ChartFrame = QStringLiteral("chartFrame");
const QString SettingsFrame = QStringLiteral("settingsFrame");
const QString ControlFrame = QStringLiteral("controlFrame");
const QString ChartArea = QStringLiteral("chartArea");
const QString Chart = QStringLiteral("chart");

// Shortest fixed-point text that reads back as exactly this value. A record written with the
// locale's decimal comma would not read back under another locale, so no locale is used at all.
QString singleText(float value)
{
    std::array<char, 64> buffer{};
    // Fixed format with no precision gives the shortest digits that read back exactly; 1234.5f,
    // for example, becomes "1234.5".
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

std::optional<float> recordedField(const LayoutElement& element, int field)
{
    bool ok = false;
    // QString::toFloat ignores the locale. An empty field, from a missing record or one with too
    // few pieces, fails to parse and yields nothing.
    const float value = ResizeLayout::getField(element.tag(), field, FieldSeparator).toFloat(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

float grown(float delta, float share)
{
    // With a delta of 300 twips, a share of 0.5 adds 150, and a share of 0 adds all 300.
    return share == 0 ? delta : share * delta;
}

} // namespace

void ResizeLayout::recordDesign(LayoutForm& form)
{
    // The window's own record comes first. arrange does nothing until the window has a width and
    // height record, so this must run before any layout pass.
    recordGeometry(form);
    for (const QString& name : {ChartFrame, SettingsFrame, ControlFrame, ChartArea, Chart}) {
        if (LayoutElement* element = form.element(name)) {
            recordGeometry(*element);
        }
    }
}

void ResizeLayout::arrange(LayoutForm& form)
{
    if (measureWindow(form)) {
        layOutElements(form);
    }
}

// Giving the window back its size raises a nested pass that sets both differences anew before
// this pass goes on; it reads them afterwards, so both passes end with the same layout.
bool ResizeLayout::measureWindow(LayoutForm& form)
{
    // Both deltas are reset first, so a window without a record leaves the shifts at zero.
    m_deltaWidth = 0;
    m_deltaHeight = 0;
    const auto width = recordedWidth(form);
    const auto height = recordedHeight(form);
    if (!width || !height) {
        return false;
    }
    // With 9000 twips recorded, a width of 9600 gives a delta of 600. A width of 8400 gives -600,
    // which is clamped to 0, and the width is set back to 9000.
    m_deltaWidth = form.width() - *width;
    m_deltaHeight = form.height() - *height;
    if (m_deltaWidth < 0) {
        m_deltaWidth = 0;
        form.setWidth(*width);
    }
    if (m_deltaHeight < 0) {
        m_deltaHeight = 0;
        form.setHeight(*height);
    }
    return true;
}

void ResizeLayout::layOutElements(LayoutForm& form) const
{
    // The chart frame, chart area and chart grow by the whole of both deltas. The settings frame
    // moves right by the whole width delta and grows by the whole height delta. The control frame
    // moves by both deltas, keeping its place at the bottom-right corner.
    for (const QString& name : {ChartFrame, ChartArea, Chart}) {
        if (LayoutElement* element = form.element(name)) {
            stretchBoth(*element, 0, 0);
        }
    }
    if (LayoutElement* settingsFrame = form.element(SettingsFrame)) {
        shiftLeft(*settingsFrame, 0);
        stretchHeight(*settingsFrame, 0);
    }
    if (LayoutElement* controlFrame = form.element(ControlFrame)) {
        shiftBoth(*controlFrame, 0, 0);
    }
}

void ResizeLayout::recordGeometry(LayoutElement& element)
{
    // The order Left, Top, Width, Height matches fields 1 to 4 read by the recorded* functions.
    const QStringList fields{singleText(element.left()), singleText(element.top()), singleText(element.width()),
                             singleText(element.height())};
    element.setTag(fields.join(FieldSeparator));
}

std::optional<float> ResizeLayout::recordedLeft(const LayoutElement& element)
{
    return recordedField(element, 1);
}

std::optional<float> ResizeLayout::recordedTop(const LayoutElement& element)
{
    return recordedField(element, 2);
}

std::optional<float> ResizeLayout::recordedWidth(const LayoutElement& element)
{
    return recordedField(element, 3);
}

std::optional<float> ResizeLayout::recordedHeight(const LayoutElement& element)
{
    return recordedField(element, 4);
}

void ResizeLayout::shiftLeft(LayoutElement& element, float share) const
{
    if (const auto left = recordedLeft(element)) {
        element.setLeft(*left + grown(m_deltaWidth, share));
    }
}

void ResizeLayout::shiftTop(LayoutElement& element, float share) const
{
    if (const auto top = recordedTop(element)) {
        element.setTop(*top + grown(m_deltaHeight, share));
    }
}

void ResizeLayout::stretchWidth(LayoutElement& element, float share) const
{
    if (const auto width = recordedWidth(element)) {
        element.setWidth(*width + grown(m_deltaWidth, share));
    }
}

void ResizeLayout::stretchHeight(LayoutElement& element, float share) const
{
    if (const auto height = recordedHeight(element)) {
        element.setHeight(*height + grown(m_deltaHeight, share));
    }
}

void ResizeLayout::shiftBoth(LayoutElement& element, float shareLeft, float shareTop) const
{
    shiftLeft(element, shareLeft);
    shiftTop(element, shareTop);
}

void ResizeLayout::stretchBoth(LayoutElement& element, float shareWidth, float shareHeight) const
{
    stretchWidth(element, shareWidth);
    stretchHeight(element, shareHeight);
}

QString ResizeLayout::getField(const QString& text, int n, const QString& separator, Qt::CaseSensitivity comparison)
{
    const QString sep = separator.isEmpty() ? QStringLiteral(" ") : separator;
    // A piece number below 1 has no piece.
    if (n < 1) {
        return {};
    }
    qsizetype start = 0;
    // This skips n−1 separators. For "10:20:30:40" with n = 3, start ends at 6, the next separator
    // is at 8, and the result is "30". With n = 5, the fourth search fails and the result is
    // empty.
    for (int piece = 1; piece < n; ++piece) {
        const qsizetype at = text.indexOf(sep, start, comparison);
        if (at < 0) {
            return {};
        }
        start = at + sep.size();
    }
    const qsizetype end = text.indexOf(sep, start, comparison);
    // The last piece runs to the end of the text.
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}
