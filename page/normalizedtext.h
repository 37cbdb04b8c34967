// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringView>

/// The page's text as the reader searches it, made block by block: in lower case, without line
/// breaks, every "</tr>" turned into a carriage return and every "</th>" and "</td>" into a tab.
/// Made in one pass, it is the text that these steps give one after the other over the whole page:
/// an end tag is recognised in the text already lowered and joined, and its replacement forms no
/// other. The reader drops the front of the text once it is done with it.
class NormalizedText
{
public:
    QStringView text() const { return m_text; }
    /// Adds the next block of the page. A block ends with a whole character: never between the two
    /// halves of a surrogate pair, unless the page ends there.
    void add(QStringView block);
    /// Writes c over the character at position at.
    void overwrite(qsizetype at, QChar c) { m_text[at] = c; }
    /// Drops the first count characters.
    void dropFront(qsizetype count) { m_text.remove(0, count); }

private:
    QString m_text;
};
