// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/linkpicture.h"

#include "resources/builtinpictures.h"

#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>

QIcon LinkPicture::pictureIcon(const QString& file)
{
    // QIcon adds the @2x file by itself only when the application starts on a scaled screen; a
    // window moved to one later would get the plain picture scaled up.
    QIcon icon;
    addPictureTo(icon, file);
    const QFileInfo info(file);
    const QString twice =
        info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
    if (QFileInfo::exists(twice)) {
        addPictureTo(icon, twice);
    }
    return icon;
}

LinkPicture::LinkPicture(QWidget* parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
}

void LinkPicture::setPictureFile(const QString& file)
{
    m_file = file;
    // Only the picture's size is needed here; the picture itself when it is first drawn.
    m_plainSize = file.isEmpty() ? QSize() : pictureSize(file);
    m_picture = QIcon();
    m_renderedSize = {};
    renderPicture();
}

void LinkPicture::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void LinkPicture::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    renderPicture();
}

void LinkPicture::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    // Only a shown widget knows the screen, and with it the scale, it is drawn at.
    renderPicture();
}

void LinkPicture::renderPicture()
{
    if (m_file.isEmpty() || size().isEmpty()) {
        return;
    }
    const qreal scale = devicePixelRatioF();
    if (size() == m_renderedSize && scale == m_renderedScale) {
        return;
    }
    m_renderedSize = size();
    m_renderedScale = scale;
    // The icon picks the smallest picture that covers the drawn area, and the plain one whenever
    // it does: the @2x file is read only where the plain one falls short.
    const QSize drawn = size() * scale;
    const bool plainCovers = m_plainSize.isValid() && qint64(m_plainSize.width()) * m_plainSize.height() >=
                                                          qint64(drawn.width()) * drawn.height();
    if (m_picture.isNull() || (!plainCovers && !m_withTwice)) {
        m_picture = QIcon();
        if (plainCovers) {
            addPictureTo(m_picture, m_file);
        } else {
            m_picture = pictureIcon(m_file);
        }
        m_withTwice = !plainCovers;
    }
    setPixmap(m_picture.pixmap(size(), scale));
}
