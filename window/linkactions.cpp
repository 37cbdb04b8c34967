// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "window/linkactions.h"

#include "check/mainview.h"
#include "desktop/desktopopener.h"
#include "desktop/helplinks.h"
#include "settings/paths.h"
#include "window/aboutdialog.h"
#include "window/linkpicture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

// m_opener starts at the desktop opener this object owns, and m_now at the system clock;
// useDesktop may replace both.
LinkActions::LinkActions(MainView& view, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_desktop(std::make_unique<DesktopOpener>())
    , m_opener(m_desktop.get())
    , m_now([] { return QDateTime::currentDateTime(); })
{}

// m_about is a QPointer, so a window that has already closed and deleted itself reads as null
// here, and deleting null does nothing.
LinkActions::~LinkActions()
{
    // The About window has no owner; it must not outlive the opener it uses.
    delete m_about;
}

// Banner clicks read m_opener when they happen, so they follow this change. An About window that
// is already open keeps the opener it was made with.
void LinkActions::useDesktop(DocumentOpener& opener, Clock now)
{
    m_opener = &opener;
    m_now = std::move(now);
}

void LinkActions::setUpBanners(LinkPicture* makerBanner, LinkPicture* magazineBanner)
{
    makerBanner->setPictureFile(QStringLiteral(":/banner-maker.png"));
    magazineBanner->setPictureFile(QStringLiteral(":/banner-magazine.png"));
    connect(makerBanner, &LinkPicture::clicked, this, [this] { HelpLinks::openMakerSite(*m_opener); });
    connect(magazineBanner, &LinkPicture::clicked, this, [this] { HelpLinks::openMagazineSite(*m_opener); });

    const QDate fileDate = QFileInfo(Paths::getExePath()).lastModified().date();
    // The choice rests on the program file's modification date and on today's date from m_now.
    if (HelpLinks::chooseLinkImage(fileDate, m_now().date()) == HelpLinks::LinkImage::Maker) {
        magazineBanner->hide();
        return;
    }
    makerBanner->hide();
    magazineBanner->setGeometry(makerBanner->geometry());
    magazineBanner->show();
}

void LinkActions::showInfo()
{
    // Once the window has closed and deleted itself, m_about is null, so a new one is built.
    if (!m_about) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a primary screen, the empty size makes the dialog open at the top left.
        m_about = new AboutDialog(*m_opener, m_now().date(), screen ? screen->size() : QSize());
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

AboutDialog* LinkActions::aboutDialog() const
{
    return m_about;
}

void LinkActions::showHelp()
{
    const QStringList folders = HelpLinks::helpFolders(Paths::getAppFolder());
    // Only a help that cannot be found is reported; any other outcome stays silent.
    if (HelpLinks::showHelp(*m_opener, folders) == HelpLinks::HelpOutcome::NotFound) {
        m_view.messageBox(QStringLiteral("Die Online-Hilfe konnte leider nicht gefunden werden ..."),
                          MainView::Icon::Information);
    }
}
