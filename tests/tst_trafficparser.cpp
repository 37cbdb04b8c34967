// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "page/backgroundreader.h"
#include "page/figurecheck.h"
#include "page/figuretext.h"
#include "page/htmlsplit.h"
#include "page/trafficparser.h"
#include "pagereference.h"
#include "util/numbers.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>

#include <bit>
#include <limits>

using PageReference::programReading;
using Rows = QList<TrafficRow>;

// QTest prints a TrafficRow with this overload when a comparison fails: label, figure to nine
// significant digits, which is enough to tell any two floats apart, and a suffix from the kind's
// numeric value, empty for the first kind.
char* toString(const TrafficRow& row)
{
    static const char* const kinds[] = {"", ", NotFinite", ", BeyondSingle"};
    return QTest::toString(QStringLiteral("{\"%1\", %2%3}")
                               .arg(row.label)
                               .arg(double(row.trafficMB), 0, 'g', 9)
                               .arg(QLatin1String(kinds[int(row.figure)])));
}

// Checks the page reader against a step-by-step reference reading, over fixed, random and
// block-straddling pages, in every charset and every way a network could cut the body.
class TestTrafficParser : public QObject
{
    Q_OBJECT

private slots:
    void samplePage();
    void readsTable_data();
    void readsTable();
    void refuses_data();
    void refuses();
    void tellsFiguresThatCannotBeTraffic();
    void findsFigureFault_data();
    void findsFigureFault();
    void returnsRowsBeyondChartLimit();
    void matchesStepByStepReading();
    void matchesStepByStepAcrossBlocks_data();
    void matchesStepByStepAcrossBlocks();
    void readsPieceSpanningBlocks();
    void readsLongPiecesAsTheyCome_data();
    void readsLongPiecesAsTheyCome();
    void keepsLongFiguresShort_data();
    void keepsLongFiguresShort();
    void keepsRandomLongFiguresShort();
    void readsBodyDecodedInBlocks_data();
    void readsBodyDecodedInBlocks();
    void readsBodyInPieces_data();
    void readsBodyInPieces();
    void readsEveryCharsetAsItsText_data();
    void readsEveryCharsetAsItsText();
    void keepsMonthsCompactly();
    void copiesOfMonthsStayApart_data();
    void copiesOfMonthsStayApart();
    void readsInTheBackground();

    void split_data();
    void split();
};

namespace {

// Bytes the reader decodes and reads at a time; the tests move the places where a block ends.
constexpr qsizetype BlockSize = 65536;

// The page's mark sits in the title, and two heading rows precede the data rows, which the reader
// is expected to skip.
QString statisticsPage(const QString& dataRows)
{
    return QStringLiteral("<html><head><title>Traffic-Auswertung</title></head><body>\n<table border=\"1\">\n"
                          "<tr><th colspan=\"3\">Monatlicher Traffic</th></tr>\n"
                          "<tr><th>Monat</th><th>Traffic</th><th>Zugriffe</th></tr>\n") +
           dataRows + QStringLiteral("</table>\n</body></html>\n");
}

// Row i reads as i + 0.5 MB: for i = 2 the figure "2,5 MB" becomes 2.5, since the comma is the
// decimal sign.
QString monthRows(int count)
{
    QString rows;
    for (int i = 0; i < count; ++i) {
        rows += QStringLiteral("<tr><td>Monat %1</td><td>%1,5 MB</td><td>1</td></tr>\n").arg(i);
    }
    return rows;
}

// The page read by the program's reader, sent in UTF-8.
std::optional<Rows> readPage(const QString& page)
{
    // The charset is named in the header, so these pages never depend on a guessed encoding.
    return programReading(page.toUtf8(), "text/html; charset=utf-8");
}

// The reading done step by step, each step over the whole text: the reader must give the same.
std::optional<Rows> stepByStepReading(const QString& page)
{
    return PageReference::readText(page);
}

// Pages made of rows of random pieces, most rows closed with a row end, so that many are read.
QString randomPage(QRandomGenerator& random)
{
    static const QStringList pieces =
        QStringLiteral("<table>|</TABLE|<TABLE border=1>|Traffic-Auswertung|<tr>|</TR>|<td>|</td>|</td>|</TD>|"
                       "</th>|<th colspan=2>|\t|\n|\r|\r\n| |   |>|<|<b>|Juli|2026|1|2,5|1.234,56|.|,|Ä|İ|&nbsp;|"
                       "e|-|</t|r>|d>|<td|/|MB|\u0178\u00c0\u00de\u00d7\u00df\u00b5|\U00010400")
            .split(u'|');
    // Three pages in four get the mark and a table start, four rows in five a row end, three pages
    // in four a table end.
    QString page = random.bounded(4) ? QStringLiteral("Traffic-Auswertung<table>") : QString();
    const int rows = random.bounded(10);
    for (int r = 0; r < rows; ++r) {
        const int count = random.bounded(7);
        for (int i = 0; i < count; ++i) {
            page += pieces.at(random.bounded(int(pieces.size())));
        }
        page += random.bounded(5) ? QStringLiteral("</tr>") : QString();
    }
    return page + (random.bounded(4) ? QStringLiteral("</table>") : QString());
}

} // namespace

// Read from the test data file with no charset in the header.
void TestTrafficParser::samplePage()
{
    QFile file(QStringLiteral(PW_TEST_DATA "/traffic.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray page = file.readAll();
    // The page lists the current month first, and the reader returns months oldest first, so
    // December ends the list; labels keep six leading blanks and are lower case.
    const Rows expected = {
        {"      juli 2026", 702.0f},     {"      august 2026", 655.4f},    {"      september 2026", 1120.0f},
        {"      oktober 2026", 987.05f}, {"      november 2026", 1048.3f}, {"      dezember 2026", 412.87f},
    };
    QCOMPARE(programReading(page, "text/html"), std::optional<Rows>(expected));
}

void TestTrafficParser::readsTable_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<Rows>("expected");

    // The mark and tags are matched in any case; labels come out in lower case.
    QTest::newRow("upper and mixed case")
        << "<HTML><TITLE>TRAFFIC-AUSWERTUNG</TITLE><TABLE><TR><TH>A</TH></TR><TR><TH>B</TH></TR>"
           "<TR><TD>JuLi 2026</TD><TD>12,5 MB</TD></TR></TABLE>"
        << Rows{{"juli 2026", 12.5f}};
    QTest::newRow("letters beyond ASCII in lower case")
        << statisticsPage("<tr><td>MÄRZ İ</td><td>3</td></tr>") << Rows{{QStringLiteral("märz i\u0307"), 3.0f}};
    // Line breaks are dropped, not turned into blanks: "Ju\nli" joins to "juli" and "1\r\n2" reads
    // 12.
    QTest::newRow("line breaks join words")
        << statisticsPage("<tr><td>Ju\nli\r\n2026\n</td><td>1\r\n2</td></tr>") << Rows{{"juli2026", 12.0f}};
    QTest::newRow("line breaks inside marks and tags")
        << "Traffic-\r\nAuswertung<TA\nBLE><tr></tr><tr></tr><tr><td>a</t\nd><td>1</td></t\r\nr></table>"
        << Rows{{"a", 1.0f}};
    // The mark may stand anywhere in the page, after the table too.
    QTest::newRow("mark after the table")
        << "<table><tr></tr><tr></tr><tr><td>a</td><td>1</td></tr></table><p>traffic-auswertung</p>"
        << Rows{{"a", 1.0f}};
    QTest::newRow("three rows give one data row")
        << "traffic-auswertung<table><tr><td>h</td></tr><tr><td>h</td></tr><tr><td>a</td><td>7</td></tr></table>"
        << Rows{{"a", 7.0f}};
    // Page order Monat 0, 1, 2 comes out reversed, the last of the page first.
    QTest::newRow("current month last") << statisticsPage(monthRows(3))
                                        << Rows{{"monat 2", 2.5f}, {"monat 1", 1.5f}, {"monat 0", 0.5f}};
    QTest::newRow("only the first table") << statisticsPage("<tr><td>a</td><td>1</td></tr>") +
                                                 "<table><tr></tr><tr></tr><tr><td>b</td><td>2</td></tr></table>"
                                          << Rows{{"a", 1.0f}};
    // Tables are not nested: the inner row is read, and the first table end stops the reading,
    // losing the row after it.
    QTest::newRow("nested table ends the read")
        << statisticsPage("<tr><td>a</td><td>1</td></tr>\n"
                          "<tr><td><table><tr><td>inner</td><td>9</td></tr></table></td></tr>\n"
                          "<tr><td>lost</td><td>3</td></tr>")
        << Rows{{"inner", 9.0f}, {"a", 1.0f}};
    QTest::newRow("text after the last row end is no row")
        << statisticsPage("<tr><td>a</td><td>1</td></tr><tr><td>open</td><td>2</td>") << Rows{{"a", 1.0f}};
    // Points separate thousands and the comma is the decimal sign, so 1.234,56 is 1234.56; MB in
    // any case and blanks among the digits are passed over.
    QTest::newRow("thousands point and decimal comma")
        << statisticsPage("<tr><td>a</td><td>1.234,56</td></tr><tr><td>b</td><td>702</td></tr>"
                          "<tr><td>c</td><td>1.048.576 MB</td></tr><tr><td>d</td><td> 12 , 5 mb</td></tr>")
        << Rows{{"d", 12.5f}, {"c", 1048576.0f}, {"b", 702.0f}, {"a", 1234.56f}};
    // No character reference is decoded and the tag inside the cell is dropped; the two blanks
    // between the row and cell tags join the label, giving three leading blanks.
    QTest::newRow("label keeps blanks and character references")
        << statisticsPage("<tr>  <td> &nbsp;Juli <b>2026</b> </td><td>1</td></tr>")
        << Rows{{"   &nbsp;juli 2026 ", 1.0f}};
    QTest::newRow("control characters stay in the label")
        << statisticsPage(QStringLiteral("<tr><td>a") + QChar(0) + QChar(7) + "b</td><td>1</td></tr>")
        << Rows{{QStringLiteral("a") + QChar(0) + QChar(7) + "b", 1.0f}};
    // The tab acts as a cell boundary, so 2026 becomes the figure and 702 falls into the ignored
    // third cell.
    QTest::newRow("tab inside a cell shifts the cells")
        << statisticsPage("<tr><td>Juli\t2026</td><td>702</td><td>9</td></tr>") << Rows{{"juli", 2026.0f}};
    // The plain > costs the cell end, so the label runs on into the next cell as "a 5" and 7
    // becomes the figure.
    QTest::newRow("plain > cuts the rest of the piece")
        << statisticsPage("<tr><td>a > b</td><td>5</td><td>7</td></tr>") << Rows{{"a 5", 7.0f}};
    // Only a cell end tag closes a cell: Juli and 702 join, and 9 is the figure.
    QTest::newRow("omitted cell end runs into the next cell")
        << statisticsPage("<tr><td>Juli<td>702</td><td>9</td></tr>") << Rows{{"juli702", 9.0f}};
    // Without </tr> both rows form one of four cells; only the first two count.
    QTest::newRow("omitted row end runs into the next row")
        << statisticsPage("<tr><td>a</td><td>1</td><tr><td>b</td><td>2</td></tr>") << Rows{{"a", 1.0f}};
    QTest::newRow("figure without cell end")
        << statisticsPage("<tr><td>Juli</td><td>702 MB</tr>") << Rows{{"juli", 702.0f}};
    // An empty figure reads as 0, not as a refusal.
    QTest::newRow("empty figure cell reads 0")
        << statisticsPage("<tr><td>Juli</td><td></td></tr>") << Rows{{"juli", 0.0f}};
    QTest::newRow("rows without a second cell are left out")
        << statisticsPage("<tr><td>a</td><td>1</td></tr>\n<tr></tr>\n<tr><th colspan=\"3\">2025</th>  </tr>\n"
                          "<tr>   </tr><tr><td>b</td><td>2</td></tr>")
        << Rows{{"b", 2.0f}, {"a", 1.0f}};
}

void TestTrafficParser::readsTable()
{
    QFETCH(QString, page);
    QFETCH(Rows, expected);
    QCOMPARE(readPage(page), std::optional<Rows>(expected));
}

// Each page here gives no months at all.
void TestTrafficParser::refuses_data()
{
    QTest::addColumn<QString>("page");

    const QString table = "<table><tr></tr><tr></tr><tr><td>a</td><td>1</td></tr></table>";
    QTest::newRow("empty text") << QString();
    // A transfer error report as text: no mark, no table.
    QTest::newRow("error report") << "401: Unauthorized";
    QTest::newRow("no mark") << "<html>" + table + "</html>";
    QTest::newRow("no table") << "traffic-auswertung <tr><td>a</td><td>1</td></tr>";
    QTest::newRow("no table end") << "traffic-auswertung <table><tr></tr><tr></tr><tr><td>a</td><td>1</td></tr>";
    // A table end before any table start makes the page unreadable even though a whole table
    // follows.
    QTest::newRow("table end before table") << "traffic-auswertung </table>" + table;
    QTest::newRow("only heading rows") << statisticsPage(QString());
    QTest::newRow("no row end") << "traffic-auswertung <table><td>a</td><td>1</td></table>";
    QTest::newRow("no row with a second cell")
        << statisticsPage("<tr></tr><tr><th colspan=\"3\">2025</th></tr>\n<tr>\t </tr>");
}

void TestTrafficParser::refuses()
{
    QFETCH(QString, page);
    QCOMPARE(readPage(page), std::nullopt);
}

// Such figures are read as ever; the row only tells what they were written as.
void TestTrafficParser::tellsFiguresThatCannotBeTraffic()
{
    const float largest = std::numeric_limits<float>::max();
    const QString page = statisticsPage("<tr><td>a</td><td>-1.000,5 MB</td></tr>"
                                        "<tr><td>b</td><td>1e308</td></tr>"
                                        "<tr><td>c</td><td>-1E39 MB</td></tr>"
                                        "<tr><td>d</td><td> NaN MB</td></tr>"
                                        "<tr><td>e</td><td>inf MB</td></tr>"
                                        "<tr><td>f</td><td>- Infinity</td></tr>"
                                        "<tr><td>g</td><td>n/a</td></tr>"
                                        "<tr><td>h</td><td>info</td></tr>"
                                        "<tr><td>i</td><td>3,4e38</td></tr>"
                                        "<tr><td>j</td><td>12 nan</td></tr>");
    const Rows expected{{"j", 12.0f},
                        {"i", 3.4e38f},
                        {"h", 0.0f},
                        {"g", 0.0f},
                        {"f", 0.0f, FigureKind::NotFinite},
                        {"e", 0.0f, FigureKind::NotFinite},
                        {"d", 0.0f, FigureKind::NotFinite},
                        {"c", -largest, FigureKind::BeyondSingle},
                        {"b", largest, FigureKind::BeyondSingle},
                        {"a", -1000.5f}};
    QCOMPARE(readPage(page), std::optional<Rows>(expected));
    QCOMPARE(readPage(page), stepByStepReading(page));
}

// Rows are oldest first here, the current month last.
void TestTrafficParser::findsFigureFault_data()
{
    QTest::addColumn<Rows>("months");
    QTest::addColumn<FigureFault>("fault");

    const TrafficRow plain{"juli 2026", 702.5f};
    const TrafficRow largest{"groß", std::numeric_limits<float>::max()};
    QTest::newRow("ordinary") << Rows{plain, {"leer", 0.0f}, largest} << FigureFault::None;
    // Negative zero is no negative traffic.
    QTest::newRow("negative zero") << Rows{{"null", -0.0f}} << FigureFault::None;
    QTest::newRow("negative current month") << Rows{plain, {"minus", -1000.5f}} << FigureFault::Negative;
    QTest::newRow("negative older month") << Rows{{"minus", -0.5f}, plain} << FigureFault::Negative;
    QTest::newRow("written as nan") << Rows{plain, {"nan", 0.0f, FigureKind::NotFinite}} << FigureFault::NotFinite;
    // A row with an actual infinite or NaN value counts as NotFinite even when its kind says
    // Number.
    QTest::newRow("infinite value") << Rows{{"inf", std::numeric_limits<float>::infinity()}, plain}
                                    << FigureFault::NotFinite;
    QTest::newRow("not a number value") << Rows{{"nan", std::numeric_limits<float>::quiet_NaN()}}
                                        << FigureFault::NotFinite;
    QTest::newRow("beyond single") << Rows{plain, {"1e308", largest.trafficMB, FigureKind::BeyondSingle}}
                                   << FigureFault::BeyondSingle;
    // Both a negative and a NotFinite row: the fault of the later, newer month is reported.
    QTest::newRow("the newest fault counts")
        << Rows{{"minus", -1.0f}, {"nan", 0.0f, FigureKind::NotFinite}, plain} << FigureFault::NotFinite;
}

void TestTrafficParser::findsFigureFault()
{
    QFETCH(Rows, months);
    QFETCH(FigureFault, fault);
    QCOMPARE(findFigureFault(months), fault);
}

// All 40000 rows come back, in reverse page order, and the step-by-step reading agrees.
void TestTrafficParser::returnsRowsBeyondChartLimit()
{
    const int count = 40000;
    const std::optional<Rows> rows = readPage(statisticsPage(monthRows(count)));
    QVERIFY(rows);
    QCOMPARE(rows->size(), count);
    QCOMPARE(rows->constFirst(), (TrafficRow{"monat 39999", 39999.5f}));
    QCOMPARE(rows->constLast(), (TrafficRow{"monat 0", 0.5f}));
    QCOMPARE(rows, stepByStepReading(statisticsPage(monthRows(count))));
}

// A quarter of the pages are moved so that the parser's block boundary (every 65536 characters) falls
// somewhere inside them; the blanks in front stand before any table.
void TestTrafficParser::matchesStepByStepReading()
{
    // A fixed seed, so a failing page recurs and its text is printed.
    QRandomGenerator random(20261212);
    int read = 0;
    for (int i = 0; i < 5000; ++i) {
        QString page = randomPage(random);
        if (i % 4 == 1) {
            // With r drawn from 0 to the page's length, BlockSize - r blanks put the block
            // boundary r characters into the page; a page of 100 characters with r = 40 gets 65496
            // blanks.
            page.prepend(QString(BlockSize - random.bounded(int(page.size()) + 1), u' '));
        }
        const std::optional<Rows> rows = readPage(page);
        QVERIFY2(rows == stepByStepReading(page), qPrintable(page.trimmed()));
        read += rows ? 1 : 0;
    }
    // Guards against random pages that are almost all refused, which would make the comparison
    // weak.
    QVERIFY2(read > 300, qPrintable(QString::number(read)));
}

// head stays in the first block while moved slides across the block end; months is the fewest rows
// expected, 0 meaning the page must be refused.
void TestTrafficParser::matchesStepByStepAcrossBlocks_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<int>("months");

    // Rows with a line break inside an end tag, a > inside a quoted value, a tab, a NUL and
    // characters that change in lower case, all to be cut at every position.
    const QString rows =
        QStringLiteral("<TR>\r\n <TD>M\u00c4RZ \u0130 \U00010400 \u0178</T\nD><TD align=\"r>ight\">1.234,5 MB</TD>"
                       "<td>x</td></TR>\n<tr><td>b\t</td><td>2</td></tr><tr><td>c</td><td>3</td></tr>") +
        QChar(0) + QStringLiteral("<tr><td>d\u00e4</td><td>4</td></tr>");
    QTest::newRow("rows and table end") << "<title>Traffic-Auswertung</title><TABLE><TR></TR><TR></TR>"
                                        << rows + "</TABLE><table><tr></tr><tr></tr><tr><td>y</td><td>9</td></tr>" << 4;
    QTest::newRow("table start") << "<title>Traffic-Auswertung</title>"
                                 << "<TABLE><TR></TR><TR></TR>" + rows + "</TABLE>" << 4;
    QTest::newRow("mark after the table")
        << "<TABLE><TR></TR><TR></TR>" << rows + "</TABLE><h1>Traffic-Auswertung</h1>" << 4;
    QTest::newRow("table end before table start") << "<title>Traffic-Auswertung</title>"
                                                  << "</TABLE><TABLE><TR></TR><TR></TR>" + rows + "</TABLE>" << 0;
}

void TestTrafficParser::matchesStepByStepAcrossBlocks()
{
    QFETCH(QString, head);
    QFETCH(QString, moved);
    QFETCH(int, months);
    const QString filler = monthRows(1000);
    // moved starts at BlockSize - shift, so as shift runs from 0 to its length the boundary falls
    // before each of its characters and finally at its end.
    for (qsizetype shift = 0; shift <= moved.size(); ++shift) {
        const qsizetype before = BlockSize - shift - head.size();
        // The filler is cut to fit and padded with blanks when it is too short, so moved always
        // starts at the same place.
        const QString page = head + filler.left(before) + QString(before - filler.left(before).size(), u' ') + moved;
        QCOMPARE(page.indexOf(moved), BlockSize - shift);
        const std::optional<Rows> rows = readPage(page);
        QCOMPARE(rows, stepByStepReading(page));
        // Filler rows may add months when the table starts in the head, hence at least; a refusal
        // passes only where months is 0.
        QCOMPARE(rows ? rows->size() >= months : months == 0, true);
    }
}

void TestTrafficParser::readsPieceSpanningBlocks()
{
    const QString label(5 * BlockSize, u'x');
    // A label of five blocks in one cell, read whole.
    const std::optional<Rows> rows =
        readPage(statisticsPage(monthRows(2) + "<tr><td>" + label + "</td><td>7</td></tr>" + monthRows(1)));
    // Page order Monat 0, Monat 1, the long label, Monat 0 comes out reversed.
    QCOMPARE(rows, (std::optional<Rows>(Rows{{"monat 0", 0.5f}, {label, 7.0f}, {"monat 1", 1.5f}, {"monat 0", 0.5f}})));
}

void TestTrafficParser::readsLongPiecesAsTheyCome_data()
{
    QTest::addColumn<QString>("row");
    // 14 characters repeated 20000 times: 280000 characters, more than four blocks.
    const QString longText = QStringLiteral("Dezember 2026 ").repeated(20000);
    QTest::newRow("a label of many blocks") << "<tr><td>" + longText + "</td><td align=right>702,5 MB</td></tr>";
    QTest::newRow("a figure of many blocks")
        << "<tr><td>Juli</td><td>99.999.999," + QString(300000, u'9') + "</td></tr>";
    QTest::newRow("a second > cuts the rest") << "<tr><td>" + longText + " > " + longText + "</td><td>7</td></tr>";
    QTest::newRow("the rest runs on over blocks after a second >")
        << "<tr><td>a > " + longText + "</td><td>7</td><td>" + longText + "</td></tr>";
    QTest::newRow("a tag of many blocks") << "<tr><td " + longText + ">juli</td><td>7</td></tr>";
    // A piece that opens with < and runs for blocks without a closing >.
    QTest::newRow("a piece of many blocks without >") << "<tr><td>a</td><td>7 <" + longText + "</td></tr>";
    // Ends ten characters before the third block end, so </td> straddles it.
    QTest::newRow("an end tag across a block end")
        << "<tr><td>" + longText.left(3 * BlockSize - 10) + "</td><td>7</td></tr>";
}

// A piece of text longer than a few blocks is read as it comes: it reads as a whole one does.
void TestTrafficParser::readsLongPiecesAsTheyCome()
{
    QFETCH(QString, row);
    // Small leading shifts move every block end to other characters of the long piece.
    for (qsizetype shift : {0, 1, 3, 4, 5, 17}) {
        const QString page = QString(shift, u' ') + statisticsPage(monthRows(2) + row + monthRows(1));
        const std::optional<Rows> rows = readPage(page);
        QVERIFY(rows);
        QCOMPARE(rows, stepByStepReading(page));
        // All characters here are ASCII, so the Latin-1 bytes read as Windows-1252 must give the
        // same rows.
        QCOMPARE(programReading(page.toLatin1(), "text/html; charset=windows-1252"), rows);
    }
}

namespace {

// The figure as the number reader takes it, step by step.
QString figureAsRead(QString figure)
{
    // Thousands points removed and the comma turned into a point: "1.234,5" becomes "1234.5".
    return figure.remove(u'.').replace(u',', u'.');
}

// Fails the test unless text reads as the same number, bit for bit, and the same kind as the whole
// figure, and is short.
void compareWithWholeFigure(const QString& figure, const FigureText& text)
{
    const QString whole = figureAsRead(figure);
    const QString kept = text.text();
    // The whole figure is read once and both texts are judged against that value.
    const double value = Numbers::readNumber(whole);
    // Compared as bits so that NaN matches NaN and negative zero is told apart from zero.
    QCOMPARE(std::bit_cast<quint64>(Numbers::readNumber(kept)), std::bit_cast<quint64>(value));
    QCOMPARE(figureKind(kept, value), figureKind(whole, value));
    // The kept text stays within 1000 characters, or the length of the whole when that is longer.
    QVERIFY(kept.size() <= std::max<qsizetype>(whole.size(), 1000));
    // Up to MaxKeptLength characters, nothing may be shortened.
    if (whole.size() <= FigureText::MaxKeptLength) {
        QCOMPARE(kept, whole);
    }
}

} // namespace

void TestTrafficParser::keepsLongFiguresShort_data()
{
    QTest::addColumn<QString>("figure");
    const QString nines(20000, u'9');
    const QString zeros(5000, u'0');
    const QString blanks(5000, u' ');
    QTest::newRow("short") << "1.234,5 MB";
    QTest::newRow("digits") << nines;
    QTest::newRow("negative digits") << "-" + nines;
    QTest::newRow("decimals") << "99.999.999," + nines + " MB";
    QTest::newRow("leading zeros") << zeros + "1.234,5";
    // Thirty zeros after the comma, then significant digits: the zeros must not be dropped.
    QTest::newRow("zeros after the comma") << "0," + QString(30, u'0') + "15" + nines;
    QTest::newRow("too small") << "0," + zeros + "15";
    QTest::newRow("only zeros") << "-" + zeros + "," + zeros;
    // The exponent offsets the digits: 1 followed by 5000 zeros times 10^-4990 is 10^10.
    QTest::newRow("exponent after the digits") << "1" + zeros + "e-4990";
    QTest::newRow("exponent far after the digits") << "1" + zeros + blanks + "E" + blanks + "-" + blanks + "4990";
    QTest::newRow("exponent of many digits") << "1e" + zeros + "5";
    QTest::newRow("exponent too large") << "1e" + nines;
    QTest::newRow("letter without exponent") << nines.left(5000) + "e" + blanks + "x";
    QTest::newRow("sign without exponent") << nines.left(5000) + "e-" + blanks + "-5";
    // 6000 digits 1212… with blanks ignored, times 10^-5990, about 1.21e9.
    QTest::newRow("blanks among the digits") << QStringLiteral("12 ").repeated(3000) + "e-5990";
    QTest::newRow("second comma ends the number") << "1,5," + nines;
    // 9007199254740993 is 2^53 + 1, exactly halfway between two doubles; one digit after 5000
    // zeros decides rounding up, while without it the tie goes to the even neighbour.
    QTest::newRow("rounded up by a late digit") << "9007199254740993," + zeros + "1";
    QTest::newRow("halfway, rounded to even") << "9007199254740993," + zeros;
    QTest::newRow("text after the number") << "12,5 MB" + QString(10000, u'x');
    QTest::newRow("no number") << blanks + "- NaN " + nines;
    QTest::newRow("infinity") << blanks + "Infinity" + blanks;
    // Infinity followed by a letter is not the word, so it is no number.
    QTest::newRow("longer word") << blanks + "infinityx";
    QTest::newRow("two signs") << blanks + "--5" + nines;
    QTest::newRow("comma without digits") << blanks + ",e5" + nines;
}

// A figure of megabytes is not kept whole, yet reads as if it were.
void TestTrafficParser::keepsLongFiguresShort()
{
    QFETCH(QString, figure);
    // From one character at a time up to the whole figure at once.
    for (qsizetype part : {1, 7, 4096, 100000}) {
        FigureText text;
        for (qsizetype at = 0; at < figure.size(); at += part) {
            text.append(QStringView(figure).sliced(at, std::min(part, figure.size() - at)));
        }
        compareWithWholeFigure(figure, text);
        if (QTest::currentTestFailed()) {
            qInfo() << "in parts of" << part;
            return;
        }
    }
}

// Random figures of a few thousand characters, most of them a number: blanks, a sign, digits with
// thousands points, zeros, blanks and a decimal comma among them, an exponent or something like one,
// and text after it.
void TestTrafficParser::keepsRandomLongFiguresShort()
{
    // A fixed seed, so a failing figure recurs; its start is printed.
    QRandomGenerator random(20261213);
    const auto chance = [&](int percent) { return int(random.bounded(100)) < percent; };
    const auto blanks = [&] {
        static const QString kinds = QStringLiteral(" \t\n");
        // Three blanks in ten, now and then 3000 in a row.
        return chance(30) ? QString(random.bounded(chance(20) ? 3000 : 3), kinds[random.bounded(3)]) : QString();
    };
    const auto digits = [&](int most) {
        QString text;
        const int count = random.bounded(most + 1);
        while (text.size() < count) {
            const int what = random.bounded(20);
            // Digits mixed with runs of up to 2000 zeros, blanks and thousands points.
            text += what == 0 ? QString(random.bounded(2000), u'0') : what == 1 ? blanks() : what == 2 ? "." : "";
            text += QChar(u'0' + random.bounded(10));
        }
        return text;
    };
    static const QStringList signs{"", "", "-", "+", "--", "+-"};
    static const QStringList ends{"", " MB", "x", ",5", ".", "-1", "nan", "e", "ä", "\u00a0"};
    static const QStringList words{"nan", "NaN", "inf", "Infinity", "infinityx", "nanu", "mb", "e5", ".5"};
    FigureText text;
    for (int i = 0; i < 600; ++i) {
        QString figure = blanks() + signs[random.bounded(6)] + blanks();
        if (chance(85)) {
            figure += digits(chance(50) ? 20 : 6000);
            if (chance(50)) {
                figure += "," + digits(chance(50) ? 10 : 4000);
            }
            if (chance(50)) {
                figure += blanks() + (chance(50) ? "e" : "E") + blanks() + signs[random.bounded(6)] + blanks() +
                          (chance(20) ? QString(random.bounded(4000), u'0') : QString()) + digits(chance(80) ? 3 : 30);
            }
        } else {
            figure += words[random.bounded(int(words.size()))];
        }
        figure += ends[random.bounded(int(ends.size()))] + blanks();
        if (chance(50)) {
            // Half the figures begin with as many blanks as the kept text may hold.
            figure.prepend(QString(FigureText::MaxKeptLength, u' '));
        }
        // The same FigureText is cleared and reused, so clear must leave no state behind.
        text.clear();
        for (qsizetype at = 0; at < figure.size();) {
            const qsizetype part = std::min<qsizetype>(1 + random.bounded(5000), figure.size() - at);
            text.append(QStringView(figure).sliced(at, part));
            at += part;
        }
        compareWithWholeFigure(figure, text);
        if (QTest::currentTestFailed()) {
            qInfo() << "figure" << i << figure.simplified().left(300);
            return;
        }
    }
}

void TestTrafficParser::readsBodyDecodedInBlocks_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("encoding");

    QTest::newRow("UTF-8 by header") << QByteArray("text/html; charset=utf-8") << QByteArray() << "UTF-8";
    QTest::newRow("UTF-8 by meta") << QByteArray("text/html") << QByteArray("<meta charset=\"utf-8\">") << "UTF-8";
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray() << QByteArray("\xEF\xBB\xBF") << "UTF-8";
    QTest::newRow("UTF-16LE") << QByteArray("text/html; charset=utf-16le") << QByteArray() << "UTF-16LE";
    QTest::newRow("UTF-16BE") << QByteArray("text/html; charset=utf-16be") << QByteArray() << "UTF-16BE";
    QTest::newRow("Windows-1252") << QByteArray() << QByteArray() << "windows-1252";
}

// A received body is decoded block by block as the reading goes: wherever a block of bytes ends,
// within a character of several bytes or a surrogate pair too, the rows are those of its whole
// text.
void TestTrafficParser::readsBodyDecodedInBlocks()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, head);
    QFETCH(QString, encoding);
    const bool unicode = encoding != QStringLiteral("windows-1252");
    // The Unicode label adds a character of four UTF-8 bytes, a surrogate pair in UTF-16;
    // Windows-1252 gets only characters it can encode.
    const QString label =
        unicode ? QStringLiteral("M\u00e4rz \u20ac \U0001F600 \u0130") : QStringLiteral("M\u00e4rz \u20ac");
    const QString months = "<tr><td>" + label + "</td><td>1.234,5 MB</td></tr>" + monthRows(3);
    QStringEncoder encoder(encoding.toLatin1().constData());
    QVERIFY(encoder.isValid());
    const QString page = statisticsPage(QString());
    const qsizetype tableEnd = page.indexOf(QStringLiteral("</table>"));
    const QByteArray start = head + QByteArray(encoder(page.first(tableEnd)));
    const QByteArray fillerRow = encoder(monthRows(1));
    const QByteArray rest = encoder(months + page.sliced(tableEnd));
    // The label's characters move across the end of the first block of bytes, byte by byte.
    const qsizetype blockBytes = 65536;
    for (qsizetype shift = 0; shift < 24; ++shift) {
        QByteArray body = start;
        // Filler rows go in whole until the next one would reach past the target 12 + shift bytes
        // before the block end.
        while (body.size() + fillerRow.size() < blockBytes - 12 - shift) {
            body += fillerRow;
        }
        // Blanks make up the rest; in UTF-16 each blank takes two bytes, hence the halving.
        const qsizetype blanks = (blockBytes - 12 - shift - body.size()) / (unicode && encoding != "UTF-8" ? 2 : 1);
        body += encoder(QString(blanks, u' '));
        body += rest;
        const std::optional<Rows> rows = programReading(body, contentType);
        QCOMPARE(rows, PageReference::readBody(body, contentType));
        QVERIFY(rows);
        // Three months follow the label row in the page, so after reversal it is the fourth row.
        QCOMPARE(rows->at(3).label.trimmed(), label.toLower());
        QCOMPARE(rows->at(3).trafficMB, 1234.5f);
    }
}

// The same charsets and headers as the block test.
void TestTrafficParser::readsBodyInPieces_data()
{
    readsBodyDecodedInBlocks_data();
}

// A body read as a network delivers it, in pieces cut anywhere: within a character of several bytes
// and a surrogate pair, within the head where the page names its charset, within marks and tags,
// and across the reader's blocks. Every way of cutting gives the rows of the whole body.
void TestTrafficParser::readsBodyInPieces()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, head);
    QFETCH(QString, encoding);
    QStringEncoder encoder(encoding.toLatin1().constData());
    const QString label = QStringLiteral("M\u00e4rz \u20ac \U0001F600 \u0130");
    // Without a Content-Type the page's head names the charset, where the reader has to find it.
    const QString declaration =
        contentType.isEmpty() && head.isEmpty() ? QStringLiteral("<meta charset=\"%1\">").arg(encoding) : QString();
    QString page =
        statisticsPage(monthRows(40) + "<tr><td>" + label + "</td><td>1.234,5 MB</td></tr>" + monthRows(3000));
    page.insert(page.indexOf(u"<title>"), declaration);
    const QByteArray body = head + QByteArray(encoder(page));
    const std::optional<Rows> whole = programReading(body, contentType);
    QVERIFY(whole);
    QCOMPARE(whole->size(), 3041);

    // Sizes below, around and above a block, and odd ones that cut characters and tags anywhere.
    for (const qsizetype pieceSize : {1, 2, 3, 5, 1023, 1025, 4096, 65537, 200000}) {
        PageReader reader(contentType);
        for (qsizetype pos = 0; pos < body.size(); pos += pieceSize) {
            reader.addBytes(QByteArrayView(body).sliced(pos, std::min(pieceSize, body.size() - pos)));
        }
        // No months come until finish is called.
        const std::optional<TrafficMonths> months = reader.finish();
        QVERIFY2(months, qPrintable(QString::number(pieceSize)));
        QCOMPARE(months->toList(), *whole);
    }
}

// Columns: the header, what comes before the table, the table, and the months the reference
// reading finds.
void TestTrafficParser::readsEveryCharsetAsItsText_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<int>("months");

    const QByteArray utf8 = "text/html; charset=utf-8";
    const QByteArray headings = "<TABLE><TR><TH>Monat</TH><TH>Traffic</TH></TR>\n<tr><th>a</th><th>b</th></tr>\n";
    const QByteArray mark = "<title>Traffic-Auswertung</title>";
    // Characters that change length or become ASCII in lower case.
    QTest::newRow("dotted capital I") << utf8 << mark
                                      << headings + "<tr><td>\xC4\xB0stanbul</td><td>1,5</td></tr></table>" << 1;
    // The Kelvin sign lowers to an ASCII k.
    QTest::newRow("Kelvin sign and long s")
        << utf8 << mark << headings + "<tr><td>\xE2\x84\xAA \xC5\xBF</td><td>2</td></tr></table>" << 1;
    // The long s stays itself in lower case and never becomes s, so the mark is not found and the
    // page is refused.
    QTest::newRow("mark with long s") << utf8 << QByteArray("TRAFFIC-AU\xC5\xBFWERTUNG")
                                      << headings + "<tr><td>a</td><td>2</td></tr></table>" << 0;
    QTest::newRow("mark with dotted capital I") << utf8
                                                << QByteArray("TRAFF\xC4\xB0"
                                                              "C-AUSWERTUNG")
                                                << headings + "<tr><td>a</td><td>2</td></tr></table>" << 0;
    QTest::newRow("Windows-1252 letters")
        << QByteArray() << mark << headings + "<tr><td>\x8A\xC4\xDF\x9F\x80\xD7</td><td>3</td></tr></table>" << 1;
    // Blanks that are no text in a figure.
    QTest::newRow("no-break space as figure")
        << QByteArray() << mark << headings + "<tr><td>a</td>\xA0</tr><tr><td>b</td><td>1</td></tr></table>" << 1;
    QTest::newRow("next line as figure") << utf8 << mark
                                         << headings +
                                                "<tr><td>a</td>\xC2\x85</tr><tr><td>b</td><td>1</td></tr></table>"
                                         << 1;
    // Line breaks within marks, end tags and characters.
    QTest::newRow("line breaks in marks")
        << QByteArray() << QByteArray("traffic-\r\nAUS\nwertung")
        << QByteArray("<TA\r\nBLE><tr><td>a</t\nd></T\rR><tr></tr><tr><td>b</t\r\nh>4,5"
                      "</td></tr></TA\nBLE>")
        << 1;
    QTest::newRow("line break within a character")
        << utf8 << mark << headings + "<tr><td>M\xC3\n\xA4rz</td><td>1\xE2\x82\r\xAC</td></tr></table>" << 1;
    // Bytes that are no UTF-8, within cells and outside.
    QTest::newRow("invalid UTF-8")
        << utf8 << mark + "\xFF\xC3<b>\xA4"
        << headings + "<tr><td>\xC3<b>\xA4\xE2\x84</td><td>\xF0\x9F\x98 1</td></tr>"
                      "<tr><td>\xC0\xBC\xED\xA0\x80\xF4\x90\x80\x80</td><td>\xC3</td></tr>\xC3</table>"
        << 2;
    // C0 BE is an overlong form of > and must not act as one, so both rows are read.
    QTest::newRow("overlong angle bracket") << utf8 << mark
                                            << headings + "<tr><td>a\xC0\xBE"
                                                          "b</td><td>1</td></tr><tr><td>c</td><td>2</td></tr></table>"
                                            << 2;
    QTest::newRow("cut character at the end")
        << utf8 << mark << headings + "<tr><td>a</td><td>1</td></tr></table>\xE2\x82" << 1;
    // Byte-order marks and where the character set is named.
    QTest::newRow("byte-order mark") << QByteArray() << "\xEF\xBB\xBF" + mark
                                     << headings + "<tr><td>\xC3\xA4</td><td>1</td></tr></table>" << 1;
    // The second byte-order mark is text, inside the mark's line and in the label.
    QTest::newRow("two byte-order marks") << QByteArray() << "\xEF\xBB\xBF\xEF\xBB\xBF" + mark
                                          << headings + "<tr><td>\xEF\xBB\xBF"
                                                        "a</td><td>1</td></tr></table>"
                                          << 1;
    QTest::newRow("byte-order mark beside Windows-1252")
        << QByteArray("text/html; charset=windows-1252") << "\xEF\xBB\xBF" + mark
        << headings + "<tr><td>\xC3\xA4</td><td>1</td></tr></table>" << 1;
    // The header names one charset and the page another; the header's is used.
    QTest::newRow("header over page") << QByteArray("text/html; charset=iso-8859-1")
                                      << "<meta charset=\"utf-8\">" + mark
                                      << headings + "<tr><td>\xC3\xA4</td><td>1</td></tr></table>" << 1;
    QTest::newRow("page's own charset") << QByteArray("text/html") << "<META charset=UTF-8>" + mark
                                        << headings + "<tr><td>\xC3\xA4\xE2\x82\xAC</td><td>1</td></tr></table>" << 1;
    // Tags that cut cells.
    QTest::newRow("second angle bracket") << utf8 << mark
                                          << headings + "<tr><td>a<b>b>c\xC3\xA4</b>d</td><td>1</td></tr>"
                                                        "<tr><td>e</td><td>2<i x>>>9</i>,5</td></tr></table>"
                                          << 2;
    QTest::newRow("table end before its start")
        << QByteArray() << mark + "</TABLE>" << headings + "<tr><td>a</td><td>1</td></tr></table>" << 0;
}

// The months are those of the page's text decoded whole, for characters that change in lower case,
// line breaks within marks and characters, bytes that are no UTF-8, byte-order marks and wherever a
// network cuts the body.
void TestTrafficParser::readsEveryCharsetAsItsText()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, table);
    QFETCH(int, months);

    // Once within the head where the page may name its charset, once behind it.
    for (const qsizetype padding : {0, 1100}) {
        // padding is either 0 or 1100 blanks before the table.
        const QByteArray body = head + QByteArray(padding, ' ') + table;
        const std::optional<Rows> expected = PageReference::readBody(body, contentType);
        // Checks the row's expected count against the reference before the reader is judged by it.
        QCOMPARE(int(expected ? expected->size() : 0), months);
        QCOMPARE(programReading(body, contentType), expected);
        // Two pieces, cut at every byte including the ends.
        for (qsizetype cut = 0; cut <= body.size(); ++cut) {
            PageReader reader(contentType);
            reader.addBytes(QByteArrayView(body).first(cut));
            reader.addBytes(QByteArrayView(body).sliced(cut));
            const std::optional<TrafficMonths> read = reader.finish();
            QCOMPARE(read ? std::optional(read->toList()) : std::nullopt, expected);
        }
        PageReader reader(contentType);
        // One byte at a time.
        for (const char byte : body) {
            reader.addBytes(QByteArrayView(&byte, 1));
        }
        const std::optional<TrafficMonths> read = reader.finish();
        QCOMPARE(read ? std::optional(read->toList()) : std::nullopt, expected);
    }
}

// Months are kept as the reader found them, the current one last, with labels beyond Latin-1 and of
// megabytes; the reader stops once the table has been read and the mark seen.
void TestTrafficParser::keepsMonthsCompactly()
{
    const QString longLabel = QString(3 * BlockSize, u'x');
    const QString page = statisticsPage("<tr><td>Neu \U0001F600</td><td>3</td></tr><tr><td>" + longLabel +
                                        "</td><td>nan</td></tr><tr><td>Alt</td><td>1,5</td></tr>");
    PageReader reader("text/html; charset=utf-8");
    reader.addBytes(page.toUtf8());
    // Done once the table is read and the mark seen, with finish still to come.
    QVERIFY(reader.isDone());
    // Bytes after the table change nothing.
    reader.addBytes("<table><tr><td>x</td><td>1</td></tr>");
    const std::optional<TrafficMonths> months = reader.finish();
    QVERIFY(months);
    QCOMPARE(months->size(), 3);
    // Index 0 is the oldest month, the page's last row.
    QCOMPARE(months->at(0), (TrafficRow{QStringLiteral("alt"), 1.5f, FigureKind::Number}));
    // The long label comes back whole; being all x it is unchanged by lower case.
    QCOMPARE(months->label(1), longLabel);
    QCOMPARE(months->figure(1), FigureKind::NotFinite);
    QCOMPARE(months->last(), (TrafficRow{QStringLiteral("neu \U0001F600"), 3.0f, FigureKind::Number}));
    QCOMPARE(months->toList(), *stepByStepReading(page));
    // findFigureFault works on the months as kept, not only on a list.
    QCOMPARE(findFigureFault(*months), FigureFault::NotFinite);
}

void TestTrafficParser::copiesOfMonthsStayApart_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("a few") << 3;
    // Enough that the months and their labels are moved to larger memory many times.
    QTest::newRow("many") << 60000;
}

// Copies share the months they were made from; adding to one changes neither the other nor what
// the shared months read as, wherever the months are kept.
void TestTrafficParser::copiesOfMonthsStayApart()
{
    QFETCH(int, count);
    const auto labelOf = [](int month) { return QStringLiteral("Monat %1").arg(month); };
    TrafficMonths original;
    for (int month = count - 1; month >= 0; --month) {
        original.addOlder(labelOf(month), float(month), FigureKind::Number);
    }
    // The copy shares the original's months until one of them adds a month.
    TrafficMonths copy = original;
    copy.addOlder(QStringLiteral("\u20AC \u00E4lter"), -1.0f, FigureKind::BeyondSingle);
    TrafficMonths later = copy;
    later.addOlder(QString::fromLatin1("noch \xE4lter"), -2.0f, FigureKind::NotFinite);

    QCOMPARE(original.size(), count);
    QCOMPARE(copy.size(), count + 1);
    QCOMPARE(later.size(), count + 2);
    for (const int month : {0, count / 2, count - 1}) {
        const TrafficRow expected{labelOf(month), float(month), FigureKind::Number};
        QCOMPARE(original.at(month), expected);
        QCOMPARE(copy.at(month + 1), expected);
        QCOMPARE(later.at(month + 2), expected);
    }
    const TrafficRow wide{QStringLiteral("\u20AC \u00E4lter"), -1.0f, FigureKind::BeyondSingle};
    QCOMPARE(copy.at(0), wide);
    QCOMPARE(later.at(1), wide);
    QCOMPARE(later.at(0), (TrafficRow{QStringLiteral("noch \u00E4lter"), -2.0f, FigureKind::NotFinite}));
    QCOMPARE(original.last().label, labelOf(count - 1));
}

// The reader on a worker thread reads the pieces in order and reports once, on the caller's thread;
// one that is dropped while it reads reports nothing.
void TestTrafficParser::readsInTheBackground()
{
    const QByteArray body = statisticsPage(monthRows(20000)).toLatin1();
    BackgroundPageReader reader("text/html");
    QSignalSpy finished(&reader, &BackgroundPageReader::finished);
    for (qsizetype pos = 0; pos < body.size(); pos += 7777) {
        reader.addPiece(body.mid(pos, 7777));
    }
    reader.finish();
    QVERIFY(finished.wait());
    // The signal's only argument is the optional months, empty on refusal.
    const auto months = finished.first().first().value<std::optional<TrafficMonths>>();
    QVERIFY(months);
    QCOMPARE(months->toList(), *programReading(body, "text/html"));
    // A wait after the first signal shows that no second one follows.
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);

    auto dropped = std::make_unique<BackgroundPageReader>("text/html");
    QSignalSpy droppedFinished(dropped.get(), &BackgroundPageReader::finished);
    dropped->addPiece(body);
    dropped->finish();
    // Destroyed while its worker may still be reading; the wait gives a stray signal time to
    // arrive.
    dropped.reset();
    QTest::qWait(200);
    QCOMPARE(droppedFinished.count(), 0);
}

// Tag i precedes text i; the first tag is empty when the html starts with text.
void TestTrafficParser::split_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("empty") << "" << QStringList{""} << QStringList{""};
    QTest::newRow("text only") << "abc" << QStringList{""} << QStringList{"abc"};
    QTest::newRow("tags and texts") << "a<b>c</b>d" << QStringList{"", "<b>", "</b>"} << QStringList{"a", "c", "d"};
    QTest::newRow("starts with a tag") << "<p>x" << QStringList{"", "<p>"} << QStringList{"", "x"};
    QTest::newRow("piece without >") << "a<b c" << QStringList{"", ""} << QStringList{"a", "b c"};
    // The second > inside the piece cuts off what follows it, so " b" is lost.
    QTest::newRow("second > cuts") << "<td>a > b<td>c" << QStringList{"", "<td>", "<td>"} << QStringList{"", "a ", "c"};
    // A > before any < makes the text before it a tag of its own.
    QTest::newRow("> before the first <") << "x>y<b>" << QStringList{"<x>", "<b>"} << QStringList{"y", ""};
    QTest::newRow("empty pieces") << "<<>" << QStringList{"", "", "<>"} << QStringList{"", "", ""};
    QTest::newRow("ends with <") << "a<" << QStringList{"", ""} << QStringList{"a", ""};
}

// The reader's pieces give the texts, and the literal split that the reader is compared against
// gives the tags and the texts.
void TestTrafficParser::split()
{
    QFETCH(QString, html);
    QFETCH(QStringList, tags);
    QFETCH(QStringList, texts);
    const PageReference::HtmlSplit split = PageReference::splitHtml(html);
    QCOMPARE(split.tags, tags);
    QCOMPARE(split.texts, texts);
    QStringList pieces;
    HtmlPieceReader reader(html);
    while (reader.next()) {
        pieces.append(reader.text().toString());
    }
    QCOMPARE(pieces, texts);
}

// Runs the parser tests under a QCoreApplication, which the background reader needs for its
// signal.
QTEST_GUILESS_MAIN(TestTrafficParser)
#include "tst_trafficparser.moc"
