// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The statistics page read the literal way, each step over the whole text, for the reader's tests
// and fuzz targets to compare the program's PageReader against; and that reader given a whole body.

#include "page/trafficmonths.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace PageReference {

using Rows = QList<TrafficRow>;

/// body as text, decoded whole: in the character set of contentType, else the one the page
/// declares, else Windows-1252. A UTF-8 byte-order mark at the start chooses UTF-8 and is no text.
/// UTF-8 and UTF-16 are read as such, every other name as Windows-1252. What is no character in
/// UTF-8 or UTF-16 becomes U+FFFD.
QString decode(QByteArrayView body, QByteArrayView contentType);

/// html cut into tags and the texts between them: at every "<" into pieces, each piece at its ">".
/// A piece without ">" is all text (its "<" is lost); otherwise its tag is "<", the part before the
/// first ">", and ">", and its text the part between the first and the second ">". Both lists have
/// one entry per "<" plus one.
struct HtmlSplit
{
    QStringList tags;
    QStringList texts;
};
HtmlSplit splitHtml(const QString& html);

/// The months of a page's text, oldest first, read step by step: the text lowered, its line
/// breaks removed, the first table cut out, its end tags of rows and cells replaced, its tags
/// split off, then rows and cells cut and the figures read. std::nullopt where it is refused.
std::optional<Rows> readText(const QString& page);
/// readText() of the body decoded whole.
std::optional<Rows> readBody(QByteArrayView body, QByteArrayView contentType);

/// The program's PageReader given body in one piece, its months as a list.
std::optional<Rows> programReading(QByteArrayView body, QByteArrayView contentType);
/// The program's StreamDecoder given body in pieces of pieceBytes: the texts one after the other.
/// Where a text but the last ends in the first half of a surrogate pair, a marker says so.
QString streamDecode(QByteArrayView body, QByteArrayView contentType, qsizetype pieceBytes);

} // namespace PageReference
