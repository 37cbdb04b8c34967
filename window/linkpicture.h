// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QLabel>

/// A picture that acts as a link: it shows a picture from the resources, sharp at the screen's
/// scale, and reports a click of the left mouse button.
class LinkPicture : public QLabel
{
    Q_OBJECT
public:
    explicit LinkPicture(QWidget* parent = nullptr);

    /// Shows the picture at file (its @2x and @3x variants are used on scaled screens), fitted to
    /// the widget's size.
    void setPictureFile(const QString& file);
    QString pictureFile() const { return m_file; }
    /// The picture at file together with its @2x variant, where there is one.
    static QIcon pictureIcon(const QString& file);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void renderPicture();
    QString m_file;
    /// The plain picture's size, from its header.
    QSize m_plainSize;
    /// The picture, read when first drawn; it keeps the sizes it has drawn.
    QIcon m_picture;
    /// m_picture holds the @2x variant too.
    bool m_withTwice = false;
    /// What the shown pixmap was drawn for, so that a show or resize that changes neither size nor
    /// scale draws nothing again.
    QSize m_renderedSize;
    qreal m_renderedScale = 0;
};
