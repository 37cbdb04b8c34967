// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class DocumentOpener;
enum class ShowMode;

/// The help command, the web links and the choice of banner.
namespace HelpLinks {

/// True when path names an ordinary file that is not hidden; an empty path, a folder, a missing
/// file or one whose name starts with a dot give false.
bool fileExists(const QString& path);

/// The help file's names relative to a help folder, in the order they are tried.
QStringList helpFileCandidates();

/// The folders the help is looked for in, each with a trailing separator: the program's folder,
/// then the installed program's data folder.
QStringList helpFolders(const QString& appFolder);

/// The full path of the first existing help candidate, folder by folder; empty when none exists.
QString findHelpFile(const QStringList& folders);

/// Opens a file path or a web address (anything with a scheme such as "https:") with the desktop.
void openDocument(DocumentOpener& opener, const QString& target, ShowMode mode);
void openMakerSite(DocumentOpener& opener);
void openMagazineSite(DocumentOpener& opener);

enum class HelpOutcome {
    Opened,
    NotFound,
};
/// Opens the help found in folders; the caller tells the user when none was found.
HelpOutcome showHelp(DocumentOpener& opener, const QStringList& folders);

/// Which of the two banners the main window shows.
enum class LinkImage {
    Maker,
    Magazine,
};
/// The maker's banner once the program file is more than 60 calendar days old, the magazine's
/// before that (also for a file date in the future).
LinkImage chooseLinkImage(const QDate& programFileDate, const QDate& today);

} // namespace HelpLinks
