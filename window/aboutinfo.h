// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QPoint>
#include <QSize>
#include <QString>

/// The program's version as major, minor and revision.
struct ProgramVersion
{
    int major = 0;
    int minor = 0;
    int revision = 0;
};

/// This program's version, as the build gives it.
ProgramVersion programVersion();

/// The bits GetVersionText reads. The low byte chooses the frame, the bit ShortRevision the tail.
enum VersionFlag : int {
    InParentheses = 0x00, ///< " (V1.1)", with the leading blank
    Bare = 0x01,          ///< "1.1.1"
    ShortRevision = 0x100 ///< the revision as a letter (from 100 on), otherwise left out
};

/// The version as text: major "." minor and a tail, framed as the flags say.
QString getVersionText(int flags, const ProgramVersion& version);

/// The About dialog's text: three paragraphs separated by two line breaks, as it is shown.
/// today gives the last year of the copyright range.
QString aboutText(const ProgramVersion& version, const QDate& today);

/// Where the About dialog's frame goes on a screen of screenSize pixels: the top left corner on
/// a screen of 640 × 480 or less in either direction, centred otherwise (overhanging both edges
/// equally when it is larger than the screen).
QPoint aboutDialogPosition(const QSize& screenSize, const QSize& dialogSize);
