// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Statistics pages for tests, in the web host's format: a title with the mark, a first table with
// two heading rows and one row per month (current month first), and a second table.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>

namespace TestSupport {

/// A page with the given months, current month first: each a label and the figure as the host
/// writes it (German notation, e.g. "1.048,30 MB").
inline QByteArray trafficPage(const QList<QPair<QByteArray, QByteArray>>& months)
{
    QByteArray page = "<HTML>\r\n<HEAD><TITLE>Traffic-Auswertung www.beispiel.de</TITLE></HEAD>\r\n<BODY>\r\n"
                      "<TABLE border=\"1\">\r\n  <TR><TH colspan=\"3\">Monatlicher Traffic</TH></TR>\r\n"
                      "  <TR><TH>Monat</TH><TH>Traffic</TH><TH>Zugriffe</TH></TR>\r\n";
    for (const auto& [label, figure] : months) {
        page += "  <TR><TD>" + label + "</TD><TD align=\"right\">" + figure + "</TD><TD>1.000</TD></TR>\r\n";
    }
    page += "</TABLE>\r\n<TABLE><TR><TD>Impressum</TD></TR></TABLE>\r\n</BODY>\r\n</HTML>\r\n";
    return page;
}

/// The sample page of the test data.
inline QByteArray samplePage()
{
    QFile file(QStringLiteral(PW_TEST_DATA "/traffic.html"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace TestSupport
