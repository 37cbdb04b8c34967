// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/linkpicture.h"

#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>

QIcon LinkPicture::pictureIcon(const QString& file)
{
    // QIcon adds the @2x file by itself only when the application starts on a scaled screen; a
    // window moved to one later would get the plain picture scaled up.
    QIcon icon(file);
    const QFileInfo info(file);
    const QString twice =
        info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("@2x.") + info.suffix();
    if (QFileInfo::exists(twice)) {
        icon.addFile(twice);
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
    m_picture = file.isEmpty() ? QIcon() : pictureIcon(file);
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
    setPixmap(m_picture.pixmap(size(), scale));
}
