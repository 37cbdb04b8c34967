#include "window/resizelayout.h"

#include <QStringList>
#include <array>
#include <charconv>

namespace {

const QString FieldSeparator = QStringLiteral(":");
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
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

std::optional<float> recordedField(const LayoutElement& element, int field)
{
    bool ok = false;
    const float value = ResizeLayout::GetField(element.Tag(), field, FieldSeparator).toFloat(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

float grown(float delta, float share)
{
    return share == 0 ? delta : share * delta;
}

} // namespace

void ResizeLayout::recordDesign(LayoutForm& form)
{
    RecordGeometry(form);
    for (const QString& name : {ChartFrame, SettingsFrame, ControlFrame, ChartArea, Chart}) {
        if (LayoutElement* element = form.element(name)) {
            RecordGeometry(*element);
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
    m_deltaWidth = 0;
    m_deltaHeight = 0;
    const auto width = RecordedWidth(form);
    const auto height = RecordedHeight(form);
    if (!width || !height) {
        return false;
    }
    m_deltaWidth = form.Width() - *width;
    m_deltaHeight = form.Height() - *height;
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
    for (const QString& name : {ChartFrame, ChartArea, Chart}) {
        if (LayoutElement* element = form.element(name)) {
            StretchBoth(*element, 0, 0);
        }
    }
    if (LayoutElement* settingsFrame = form.element(SettingsFrame)) {
        ShiftLeft(*settingsFrame, 0);
        StretchHeight(*settingsFrame, 0);
    }
    if (LayoutElement* controlFrame = form.element(ControlFrame)) {
        ShiftBoth(*controlFrame, 0, 0);
    }
}

void ResizeLayout::RecordGeometry(LayoutElement& element)
{
    const QStringList fields{singleText(element.Left()), singleText(element.Top()), singleText(element.Width()),
                             singleText(element.Height())};
    element.setTag(fields.join(FieldSeparator));
}

std::optional<float> ResizeLayout::RecordedLeft(const LayoutElement& element)
{
    return recordedField(element, 1);
}

std::optional<float> ResizeLayout::RecordedTop(const LayoutElement& element)
{
    return recordedField(element, 2);
}

std::optional<float> ResizeLayout::RecordedWidth(const LayoutElement& element)
{
    return recordedField(element, 3);
}

std::optional<float> ResizeLayout::RecordedHeight(const LayoutElement& element)
{
    return recordedField(element, 4);
}

void ResizeLayout::ShiftLeft(LayoutElement& element, float share) const
{
    if (const auto left = RecordedLeft(element)) {
        element.setLeft(*left + grown(m_deltaWidth, share));
    }
}

void ResizeLayout::ShiftTop(LayoutElement& element, float share) const
{
    if (const auto top = RecordedTop(element)) {
        element.setTop(*top + grown(m_deltaHeight, share));
    }
}

void ResizeLayout::StretchWidth(LayoutElement& element, float share) const
{
    if (const auto width = RecordedWidth(element)) {
        element.setWidth(*width + grown(m_deltaWidth, share));
    }
}

void ResizeLayout::StretchHeight(LayoutElement& element, float share) const
{
    if (const auto height = RecordedHeight(element)) {
        element.setHeight(*height + grown(m_deltaHeight, share));
    }
}

void ResizeLayout::ShiftBoth(LayoutElement& element, float shareLeft, float shareTop) const
{
    ShiftLeft(element, shareLeft);
    ShiftTop(element, shareTop);
}

void ResizeLayout::StretchBoth(LayoutElement& element, float shareWidth, float shareHeight) const
{
    StretchWidth(element, shareWidth);
    StretchHeight(element, shareHeight);
}

QString ResizeLayout::GetField(const QString& text, int n, const QString& separator, Qt::CaseSensitivity comparison)
{
    const QString sep = separator.isEmpty() ? QStringLiteral(" ") : separator;
    if (n < 1) {
        return {};
    }
    qsizetype start = 0;
    for (int piece = 1; piece < n; ++piece) {
        const qsizetype at = text.indexOf(sep, start, comparison);
        if (at < 0) {
            return {};
        }
        start = at + sep.size();
    }
    const qsizetype end = text.indexOf(sep, start, comparison);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}
