// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "util/placeholders.h"

#include <QTest>

using namespace Placeholders;

class TstPlaceholders : public QObject
{
    Q_OBJECT

private slots:
    void fillPlaceholders_data();
    void fillPlaceholders();
    void substituteLeavesEscapes();
    void expandEscapes_data();
    void expandEscapes();
};

void TstPlaceholders::fillPlaceholders_data()
{
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("request address") << "http://%2:%3@%1/logs/traffic.html"
                                     << QStringList{"example.de", "kunde", "geheim"}
                                     << "http://kunde:geheim@example.de/logs/traffic.html";
    QTest::newRow("limit warning") << "Warnung:\\n\\nDas Traffic-Limit für diese Website liegt bei %2 MB.\\n\\n"
                                      "Zurzeit sind bereits %1 MB aufgelaufen!"
                                   << QStringList{"950", "1000"}
                                   << "Warnung:\r\rDas Traffic-Limit für diese Website liegt bei 1000 MB.\r\r"
                                      "Zurzeit sind bereits 950 MB aufgelaufen!";
    QTest::newRow("template without placeholder") << "Zeile 1\\nZeile 2" << QStringList{} << "Zeile 1\rZeile 2";
    QTest::newRow("empty template") << "" << QStringList{"a"} << "";
    QTest::newRow("missing value vanishes") << "[%1|%2|%3]" << QStringList{"a", "b"} << "[a|b|]";
    QTest::newRow("repeated placeholder") << "%1-%1-%1" << QStringList{"x"} << "x-x-x";
    QTest::newRow("percent without digit and %0 stay") << "100% %a %0 %" << QStringList{"v"} << "100% %a %0 %";
    QTest::newRow("value is not searched again in its own pass") << "%1%1" << QStringList{"%1x"} << "%1x%1x";
    QTest::newRow("value carries a later placeholder") << "%1" << QStringList{"<%2>", "zwei"} << "<zwei>";
    QTest::newRow("omitted later value removes it") << "%3" << QStringList{"a", "b", "c%4d"} << "cd";
    QTest::newRow("%10 is taken by %1") << "%10" << QStringList{"eins", "2", "3", "4", "5", "6", "7", "8", "9", "zehn"}
                                        << "eins0";
    QTest::newRow("backslash n in a value becomes CR")
        << "http://%2:%3@%1/" << QStringList{"h", "u", "a\\nb"} << "http://u:a\rb@h/";
    QTest::newRow("other backslash in a value vanishes") << "%1" << QStringList{"a\\qb\\\\c"} << "aqb\\c";
    QTest::newRow("placeholder-like text after escape") << "\\%1" << QStringList{"v"} << "v";
}

void TstPlaceholders::fillPlaceholders()
{
    QFETCH(QString, tmpl);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    const QString original = tmpl;
    QCOMPARE(Placeholders::fillPlaceholders(tmpl, values), expected);
    QCOMPARE(tmpl, original);
}

void TstPlaceholders::substituteLeavesEscapes()
{
    QCOMPARE(substitutePlaceholders(QStringLiteral("%1\\n%2"), {QStringLiteral("a\\t")}), QStringLiteral("a\\t\\n"));
}

void TstPlaceholders::expandEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("table, upper case") << "\\T\\N\\L\\H"
                                       << "\t\r\n\"";
    QTest::newRow("table, lower case") << "\\t\\n\\l\\h"
                                       << "\t\r\n\"";
    QTest::newRow("two backslashes give one") << "a\\\\b"
                                              << "a\\b";
    QTest::newRow("four backslashes give two") << "\\\\\\\\"
                                               << "\\\\";
    QTest::newRow("other letter stands alone") << "\\x\\Q\\%"
                                               << "xQ%";
    QTest::newRow("trailing backslash dropped") << "ende\\"
                                                << "ende";
    QTest::newRow("escaped backslash before n") << "\\\\n"
                                                << "\\n";
    QTest::newRow("two line breaks") << "a\\n\\nb"
                                     << "a\r\rb";
    QTest::newRow("no escapes") << "Ä ö ü"
                                << "Ä ö ü";
    QTest::newRow("empty") << ""
                           << "";
}

void TstPlaceholders::expandEscapes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Placeholders::expandEscapes(text), expected);
}

QTEST_GUILESS_MAIN(TstPlaceholders)
#include "tst_placeholders.moc"
