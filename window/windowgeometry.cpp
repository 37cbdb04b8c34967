// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/windowgeometry.h"

#include "util/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <utility>

namespace {

const char* const TagProperty = "pegelwartTag";

float toTwips(int pixels, double dpi)
{
    return float(Twips::fromPixels(pixels, dpi));
}

int toPixels(float twips, double dpi)
{
    return int(std::lround(Twips::toPixels(twips, dpi)));
}

} // namespace

WidgetTwips::WidgetTwips(QWidget* widget, double dpi)
    : m_widget(widget)
    , m_dpi(dpi)
{}

float WidgetTwips::left() const
{
    return toTwips(m_widget->x(), m_dpi);
}
float WidgetTwips::top() const
{
    return toTwips(m_widget->y(), m_dpi);
}
float WidgetTwips::width() const
{
    return toTwips(m_widget->width(), m_dpi);
}
float WidgetTwips::height() const
{
    return toTwips(m_widget->height(), m_dpi);
}
void WidgetTwips::setLeft(float value)
{
    m_widget->move(toPixels(value, m_dpi), m_widget->y());
}
void WidgetTwips::setTop(float value)
{
    m_widget->move(m_widget->x(), toPixels(value, m_dpi));
}
void WidgetTwips::setWidth(float value)
{
    m_widget->resize(toPixels(value, m_dpi), m_widget->height());
}
void WidgetTwips::setHeight(float value)
{
    m_widget->resize(m_widget->width(), toPixels(value, m_dpi));
}

QString WidgetTwips::tag() const
{
    return m_widget->property(TagProperty).toString();
}

void WidgetTwips::setTag(const QString& text)
{
    m_widget->setProperty(TagProperty, text);
}

WindowLayoutTwips::WindowLayoutTwips(QWidget* window, double dpi)
    : m_windowWidget(window)
    , m_dpi(dpi)
    , m_window(window, dpi)
{}

LayoutElement* WindowLayoutTwips::element(const QString& name)
{
    auto known = m_elements.find(name);
    if (known != m_elements.end()) {
        return known->second.get();
    }
    auto* widget = m_windowWidget->findChild<QWidget*>(name);
    if (!widget) {
        return nullptr;
    }
    return m_elements.emplace(name, std::make_unique<WidgetTwips>(widget, m_dpi)).first->second.get();
}

bool platformReportsWindowPosition()
{
    // Qt's Wayland platform answers every position with 0, 0 and ignores every move ("wayland",
    // "wayland-egl" and the like); X11, XWayland included, and the offscreen platform report them.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

WindowPlacementTwips::WindowPlacementTwips(QWidget* window, double dpi, bool positionKnown)
    : m_window(window)
    , m_dpi(dpi)
    , m_positionKnown(positionKnown)
{}

QPoint WindowPlacementTwips::screenOrigin() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().topLeft() : QPoint();
}

float WindowPlacementTwips::top() const
{
    return toTwips(m_window->frameGeometry().top() - screenOrigin().y(), m_dpi);
}
float WindowPlacementTwips::left() const
{
    return toTwips(m_window->frameGeometry().left() - screenOrigin().x(), m_dpi);
}
// A size still waiting for the frame is the one the window is about to have: a window that ends
// before it was ever framed (hidden in the tray or minimised since the start) keeps it.
float WindowPlacementTwips::width() const
{
    return toTwips(m_pendingOuterSize ? m_pendingOuterSize->width() : m_window->frameGeometry().width(), m_dpi);
}
float WindowPlacementTwips::height() const
{
    return toTwips(m_pendingOuterSize ? m_pendingOuterSize->height() : m_window->frameGeometry().height(), m_dpi);
}

void WindowPlacementTwips::setTop(float value)
{
    m_window->move(m_window->pos().x(), toPixels(value, m_dpi) + screenOrigin().y());
}

void WindowPlacementTwips::setLeft(float value)
{
    m_window->move(toPixels(value, m_dpi) + screenOrigin().x(), m_window->pos().y());
}

void WindowPlacementTwips::setWidth(float value)
{
    setOuterSize({toPixels(value, m_dpi), m_window->frameGeometry().height()});
}

void WindowPlacementTwips::setHeight(float value)
{
    setOuterSize({m_window->frameGeometry().width(), toPixels(value, m_dpi)});
}

QSize WindowPlacementTwips::frameExtra() const
{
    return m_window->frameGeometry().size() - m_window->size();
}

bool WindowPlacementTwips::framed() const
{
    // A window manager frames the window only once it is shown; until then the frame reads as
    // none, whether there will be one or not.
    return m_window->isVisible() && !frameExtra().isNull();
}

void WindowPlacementTwips::setOuterSize(QSize outer)
{
    // The stored size counts the window frame; resize() takes the inner size.
    m_window->resize(outer - frameExtra());
    if (framed()) {
        m_pendingOuterSize.reset();
    } else {
        m_pendingOuterSize = outer;
    }
}

void WindowPlacementTwips::applyPendingSize()
{
    if (!m_pendingOuterSize || !framed()) {
        return;
    }
    const QSize outer = *std::exchange(m_pendingOuterSize, std::nullopt);
    m_window->resize(outer - frameExtra());
}

void WindowPlacementTwips::settlePendingSize()
{
    // Where the platform reports no position it reports no frame either (a Wayland compositor draws
    // its decorations out of the window's sight): there a shown window has had its size.
    const bool seen = framed() || (!m_positionKnown && m_window->isVisible());
    if (seen && !m_window->isMinimized()) {
        m_pendingOuterSize.reset();
    }
}

void WindowPlacementTwips::repaint()
{
    m_window->update();
}

QSizeF WindowPlacementTwips::screenSizeTwips() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->geometry().size() : QSize();
    return {Twips::fromPixels(size.width(), m_dpi), Twips::fromPixels(size.height(), m_dpi)};
}
