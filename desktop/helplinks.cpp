// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/helplinks.h"

#include "desktop/documentopener.h"
#include "desktop/maker.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace HelpLinks {

namespace {

constexpr qint64 MagazineDays = 60;

} // namespace

bool fileExists(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden();
}

QStringList helpFileCandidates()
{
    QStringList candidates;
    // Folder outermost, then name, then extension: eight candidates, from "index.htm",
    // "index.html" and "hilfe.htm" to "hilfe/hilfe.html".
    for (const QString& folder : {QString(), QStringLiteral("hilfe/")}) {
        for (const QString& base : {QStringLiteral("index"), QStringLiteral("hilfe")}) {
            for (const QString& extension : {QStringLiteral(".htm"), QStringLiteral(".html")}) {
                candidates << folder + base + extension;
            }
        }
    }
    return candidates;
}

QStringList helpFolders(const QString& appFolder)
{
    // cleanPath drops any trailing slash, so one is added back; appFolder is returned as given and
    // must already end in a separator.
    const QString data = QDir::cleanPath(QDir(appFolder).filePath(QStringLiteral(PW_DATA_DIR_FROM_BINDIR)));
    return {appFolder, data + QLatin1Char('/')};
}

QString findHelpFile(const QStringList& folders)
{
    for (const QString& folder : folders) {
        // Every candidate in one folder is tried before the next folder, so a help file in the
        // program's folder wins over the data folder's.
        for (const QString& candidate : helpFileCandidates()) {
            const QString path = folder + candidate;
            if (fileExists(path)) {
                return path;
            }
        }
    }
    return {};
}

void openDocument(DocumentOpener& opener, const QString& target, ShowMode mode)
{
    // A one-letter scheme, as in "C:/hilfe/index.htm", is taken as a path too.
    const QUrl url(target);
    // A path such as "/opt/x/index.htm" parses as a URL without a scheme; only addresses carry one.
    opener.openDocument(url.scheme().size() > 1 ? url : QUrl::fromLocalFile(target), mode);
}

void openMakerSite(DocumentOpener& opener)
{
    // The home page asks for a maximized window and the magazine for a normal one; the mode
    // reaches the opener, which DesktopOpener does not pass on.
    openDocument(opener, QString::fromLatin1(Maker::HomePage), ShowMode::Maximized);
}

void openMagazineSite(DocumentOpener& opener)
{
    openDocument(opener, QString::fromLatin1(Maker::MagazinePage), ShowMode::Normal);
}

HelpOutcome showHelp(DocumentOpener& opener, const QStringList& folders)
{
    const QString path = findHelpFile(folders);
    if (path.isEmpty()) {
        return HelpOutcome::NotFound;
    }
    openDocument(opener, path, ShowMode::Normal);
    return HelpOutcome::Opened;
}

LinkImage chooseLinkImage(const QDate& programFileDate, const QDate& today)
{
    // daysTo counts calendar days and is negative for a future date: 60 days gives the magazine's
    // banner, 61 the maker's.
    return programFileDate.daysTo(today) > MagazineDays ? LinkImage::Maker : LinkImage::Magazine;
}

} // namespace HelpLinks
