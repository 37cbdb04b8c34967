// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "desktop/documentopener.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AboutDialog;
class LinkPicture;
class MainView;

/// What the main window's "&Info" and "&Hilfe" buttons and its two banners do: the About window
/// (one at a time), the help in the browser, and the maker's and the magazine's web pages.
class LinkActions : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    /// Opens documents with the desktop's default handler, at the system's time.
    explicit LinkActions(MainView& view, QObject* parent = nullptr);
    ~LinkActions() override;

    /// Opens documents with opener and reads the time from now instead (both outlive this object).
    void useDesktop(DocumentOpener& opener, Clock now);

    /// Shows one of the banners, chosen by the program file's age, and wires both to their pages.
    void setUpBanners(LinkPicture* makerBanner, LinkPicture* magazineBanner);
    /// Shows the About window, or raises the one already open.
    void showInfo();
    /// Opens the help, or tells the user that there is none.
    void showHelp();
    /// The open About window, if any.
    AboutDialog* aboutDialog() const;

private:
    MainView& m_view;
    std::unique_ptr<DocumentOpener> m_desktop;
    DocumentOpener* m_opener;
    Clock m_now;
    QPointer<AboutDialog> m_about;
};
