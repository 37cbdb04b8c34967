// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/programicon.h"

#include "resources/builtinpictures.h"

#include <QIconEngine>

#include <optional>

namespace {

// Each size is both listed by availableSizes and loaded from its own file on first use.
constexpr int IconSizes[] = {16, 32, 64, 128};

QString iconFile(int size)
{
    // Only 128 takes the file without a size suffix; 32, for instance, gives ":/pegelwart-32.png".
    return size == 128 ? QStringLiteral(":/pegelwart.png") : QStringLiteral(":/pegelwart-%1.png").arg(size);
}

// Knows the sizes without reading the files; reads all of them into a plain icon, which does the
// drawing, the first time a picture is wanted.
class DeferredIconEngine : public QIconEngine
{
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        loadedIcon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return loadedIcon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A device pixel ratio of 1.0 takes the requested size as pixels.
        return loadedIcon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        // size is in the screen's pixels already.
        return loadedIcon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // Only the Normal mode in the Off state lists sizes; every other mode and state gets an
        // empty list.
        if (mode != QIcon::Normal || state != QIcon::Off) {
            return {};
        }
        QList<QSize> sizes;
        for (const int size : IconSizes) {
            sizes.append(QSize(size, size));
        }
        return sizes;
    }
    // The icon counts as non-null without any file having been read.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("PegelwartDeferredIcon"); }
    // The copy starts with nothing loaded, so it reads the files again when it is first drawn.
    QIconEngine* clone() const override { return new DeferredIconEngine; }

private:
    const QIcon& loadedIcon()
    {
        // The first call fills the icon; every later call returns that same icon.
        if (!m_icon) {
            m_icon.emplace();
            for (const int size : IconSizes) {
                addPictureTo(*m_icon, iconFile(size));
            }
        }
        return *m_icon;
    }

    std::optional<QIcon> m_icon;
};

} // namespace

QIcon programIcon()
{
    // The returned QIcon takes ownership of the engine.
    return QIcon(new DeferredIconEngine);
}
