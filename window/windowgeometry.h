// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "settings/placement.h"
#include "window/resizelayout.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <map>
#include <memory>
#include <optional>

class QWidget;

/// A widget's geometry in twips at a given DPI: the window placement's and the resize layout's
/// view of the main window and its panels.
class WidgetTwips : public LayoutElement
{
public:
    WidgetTwips(QWidget* widget, double dpi);

    float left() const override;
    float top() const override;
    float width() const override;
    float height() const override;
    void setLeft(float value) override;
    void setTop(float value) override;
    void setWidth(float value) override;
    void setHeight(float value) override;
    QString tag() const override;
    void setTag(const QString& text) override;

protected:
    QWidget* m_widget;
    double m_dpi;
};

/// The main window for the resize layout: its client area and the named panels inside it.
class WindowLayoutTwips : public LayoutForm
{
public:
    WindowLayoutTwips(QWidget* window, double dpi);

    LayoutElement* element(const QString& name) override;
    float left() const override { return m_window.left(); }
    float top() const override { return m_window.top(); }
    float width() const override { return m_window.width(); }
    float height() const override { return m_window.height(); }
    void setLeft(float value) override { m_window.setLeft(value); }
    void setTop(float value) override { m_window.setTop(value); }
    void setWidth(float value) override { m_window.setWidth(value); }
    void setHeight(float value) override { m_window.setHeight(value); }
    QString tag() const override { return m_window.tag(); }
    void setTag(const QString& text) override { m_window.setTag(text); }

private:
    QWidget* m_windowWidget;
    double m_dpi;
    WidgetTwips m_window;
    std::map<QString, std::unique_ptr<WidgetTwips>> m_elements;
};

/// False where the platform cannot tell a window's position (a native Wayland session), so that a
/// position read there would be a made-up one.
bool platformReportsWindowPosition();

/// The main window for the window placement: the outer frame on the primary screen, in twips.
/// A size set before the window manager has framed the window is kept and applied again once the
/// frame is known (applyPendingSize()), so that the outer size comes out as set.
class WindowPlacementTwips : public Placement::PlacementForm
{
public:
    /// positionKnown: whether the platform reports and applies the window's position.
    WindowPlacementTwips(QWidget* window, double dpi, bool positionKnown = platformReportsWindowPosition());

    float top() const override;
    float left() const override;
    float width() const override;
    float height() const override;
    void setTop(float value) override;
    void setLeft(float value) override;
    void setWidth(float value) override;
    void setHeight(float value) override;
    void repaint() override;
    QSizeF screenSizeTwips() const override;
    bool positionKnown() const override { return m_positionKnown; }

    /// Gives the window the outer size set before it had a frame, once it has one. Call it when the
    /// window has been moved or resized; it does nothing while the frame is unknown or nothing waits.
    /// Width and Height read the waiting size until then.
    void applyPendingSize();
    /// Forgets a size still waiting for the frame once the window has been seen framed (or shown,
    /// where the platform reports no frame) and not minimised: its present size is then the one to
    /// keep. Before, the waiting size stays.
    void settlePendingSize();

private:
    QPoint screenOrigin() const;
    QSize frameExtra() const;
    bool framed() const;
    void setOuterSize(QSize outer);

    QWidget* m_window;
    double m_dpi;
    bool m_positionKnown;
    std::optional<QSize> m_pendingOuterSize;
};
