// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "util/twips.h"

#include <QString>
#include <optional>

/// A window or control whose geometry the resize layout reads and writes: Left and Top relative to
/// its container, Width and Height, all in twips as single-precision numbers.
class LayoutElement : public TwipsGeometry
{
public:
    /// Free text kept with the element for the window's lifetime, empty at first. The layout keeps
    /// the element's recorded geometry there.
    virtual QString tag() const = 0;
    virtual void setTag(const QString& text) = 0;
};

/// The window whose panels follow its right and bottom edges; itself an element (its Width and
/// Height are what the layout measures and restores).
class LayoutForm : public LayoutElement
{
public:
    /// The window's element called name, or nullptr when the window has none.
    virtual LayoutElement* element(const QString& name) = 0;
};

/// Keeps the panels "chartFrame", "settingsFrame", "controlFrame" and the chart area "chartArea" with "chart" attached
/// to the window's edges: they receive the amount by which the window is now wider and taller than
/// when their geometry was recorded. The window cannot become smaller than its recorded size.
class ResizeLayout
{
public:
    /// Records the geometry of the window and of the five elements as designed.
    void recordDesign(LayoutForm& form);
    /// Lays the elements out for the window's current size. A window narrower or lower than recorded
    /// is given back its recorded width or height (the resize that this raises lays out once more).
    /// A pass leaves alone every element without a record, and does nothing at all while the window
    /// has none.
    void arrange(LayoutForm& form);

    /// The window's Width and Height minus its recorded ones, at least 0; set by each layout pass.
    float deltaWidth() const { return m_deltaWidth; }
    float deltaHeight() const { return m_deltaHeight; }
    /// Sets the differences that the shifts and stretches below apply, as a layout pass does.
    void setDeltas(float width, float height)
    {
        m_deltaWidth = width;
        m_deltaHeight = height;
    }

    /// Writes the element's Left, Top, Width and Height into its Tag as "Left:Top:Width:Height",
    /// each number with "." as decimal point whatever the locale, so it reads back unchanged.
    static void recordGeometry(LayoutElement& element);
    /// Field 1, 2, 3 or 4 of the element's record; nothing when it has no readable record.
    static std::optional<float> recordedLeft(const LayoutElement& element);
    static std::optional<float> recordedTop(const LayoutElement& element);
    static std::optional<float> recordedWidth(const LayoutElement& element);
    static std::optional<float> recordedHeight(const LayoutElement& element);

    /// Set Left or Width to the recorded value plus share × DeltaWidth, Top or Height to the
    /// recorded value plus share × DeltaHeight; a share of 0 stands for the whole difference. An
    /// element without a record stays as it is.
    void shiftLeft(LayoutElement& element, float share) const;
    void shiftTop(LayoutElement& element, float share) const;
    void stretchWidth(LayoutElement& element, float share) const;
    void stretchHeight(LayoutElement& element, float share) const;
    /// ShiftLeft, then ShiftTop.
    void shiftBoth(LayoutElement& element, float shareLeft, float shareTop) const;
    /// StretchWidth, then StretchHeight.
    void stretchBoth(LayoutElement& element, float shareWidth, float shareHeight) const;

    /// Piece n (counted from 1) of text split at separator, or an empty text when text has fewer
    /// than n pieces. An empty separator stands for a single blank.
    static QString getField(const QString& text, int n, const QString& separator,
                            Qt::CaseSensitivity comparison = Qt::CaseSensitive);

private:
    bool measureWindow(LayoutForm& form);
    void layOutElements(LayoutForm& form) const;

    float m_deltaWidth = 0;
    float m_deltaHeight = 0;
};
