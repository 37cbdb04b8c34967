// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QDialog>
#include <QSize>

class DocumentOpener;
class QLabel;
class QPushButton;

/// The About window: the program's name, version and purpose, the maker's copyright and a way to
/// the maker's web site. Shown without a modal loop; it deletes itself when closed.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    /// today sets the copyright range's last year, screenSize (in pixels) the placement.
    AboutDialog(DocumentOpener& opener, const QDate& today, const QSize& screenSize, QWidget* parent = nullptr);

private:
    void setTwipsGeometry(QWidget* widget, int left, int top, int width, int height);
    void openMakerSite();

    DocumentOpener& m_opener;
    double m_dpi;
};
