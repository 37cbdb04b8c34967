// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// Driver of the parser benchmark:
//   parse_bench generate <megabytes> <file>   writes a synthetic statistics page of about that size
//   parse_bench generate-rows <rows> <file>   writes one of that many months
//   parse_bench pathological <kind> <megabytes> <file>
//                                             writes a page no host writes but a broken or hostile
//                                             server might send (kinds: see PathologicalKinds)
//   parse_bench parse <file> [repeats]        reads its bytes as received in pieces, one line
//                                             "wall_ms=... cpu_ms=... rows=..." per run
//   parse_bench print <file>                  writes label and figure text of every month read
#include "page/trafficparser.h"
#include "util/numbers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char* const MonthNames[] = {"Dezember", "November", "Oktober", "September", "August",  "Juli",
                                  "Juni",     "Mai",      "April",   "März",      "Februar", "Januar"};

// A figure in the page's German notation: thousands point, decimal comma, unit.
QByteArray germanFigure(long long hundredths)
{
    QByteArray whole = QByteArray::number(hundredths / 100);
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3) {
        whole.insert(i, '.');
    }
    return whole + ',' + QByteArray::number(hundredths % 100).rightJustified(2, '0') + " MB";
}

QByteArray monthRow(long long i)
{
    const QByteArray label =
        QString::fromUtf8(MonthNames[i % 12]).toLatin1() + ' ' + QByteArray::number(2026 - (i / 12) % 2000);
    return "  <TR>\n    <TD>" + label + "</TD><TD align=\"right\">" + germanFigure((i * 7919) % 250000000) +
           "</TD><TD align=\"right\">" + QByteArray::number(i % 99991) + "</TD>\n  </TR>\n";
}

// Writes a page of about megabytes, or of maxRows months where that is given.
int generate(double megabytes, const QString& path, long long maxRows = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 target = qint64(megabytes * 1024 * 1024);
    QByteArray chunk = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<HTML>\n<HEAD>\n"
                       "<TITLE>Traffic-Auswertung www.beispiel-verein.de</TITLE>\n"
                       "<META http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n</HEAD>\n<BODY>\n"
                       "<TABLE border=\"1\" cellpadding=\"3\" cellspacing=\"0\">\n"
                       "  <TR>\n    <TH colspan=\"3\">Monatlicher Traffic</TH>\n  </TR>\n"
                       "  <TR>\n    <TH>Monat</TH><TH>Traffic</TH><TH>Zugriffe</TH>\n  </TR>\n";
    qint64 written = 0;
    long long rows = 0;
    const QByteArray tail = "</TABLE>\n<TABLE><TR><TD>Impressum</TD></TR></TABLE>\n</BODY>\n</HTML>\n";
    while (maxRows >= 0 ? rows < maxRows : written + chunk.size() + tail.size() < target) {
        chunk += monthRow(rows++);
        if (chunk.size() > (1 << 20)) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    written += file.write(chunk + tail);
    std::printf("rows=%lld bytes=%lld\n", rows, written);
    return 0;
}

// Pages of a size that stress one path of the parser each. All carry the mark and open a table, so
// that the table's text is read; the parse must stay linear in every one of them.
struct PathologicalKind
{
    const char* name;
    QByteArray start; // after the head
    QByteArray repeated;
    QByteArray end;
};

const PathologicalKind PathologicalKinds[] = {
    // "<" without ">": a million pieces, each without a tag
    {"opens", "<table><tr></tr><tr></tr><tr><td>a", "<", "</td><td>1</td></tr></table>"},
    // ">" without "<": one piece whose text ends at the first of them
    {"closes", "<table><tr></tr><tr></tr><tr><td>a", ">", "</td><td>1</td></tr></table>"},
    // one row, one cell, all of the page
    {"row", "<table><tr></tr><tr></tr><tr><td>", "Dezember 2026 ", "</td><td>1</td></tr></table>"},
    // one row with millions of cells
    {"cells", "<table><tr></tr><tr></tr><tr>", "<td>1,5</td>", "</tr></table>"},
    // tags nested ever deeper, closed at the end
    {"nesting", "<table><tr></tr><tr></tr><tr><td>", "<div><span><b>", "x</td><td>1</td></tr></table>"},
    // one tag spanning the page
    {"tag", "<table><tr></tr><tr></tr><tr><td ", "data-x=\"a\" ", ">x</td><td>1</td></tr></table>"},
    // near misses of the end tags that become a tab or a carriage return
    {"endtags", "<table><tr></tr><tr></tr><tr><td>a", "</t</ta</tx></trr>", "</td><td>1</td></tr></table>"},
    // a table that never ends: read to the end of the page, then refused
    {"unclosed", "<table><tr></tr><tr></tr>", "<tr><td>Juli 2026</td><td>1.234,56 MB</td></tr>\n", ""},
};

int generatePathological(const QString& kindName, double megabytes, const QString& path)
{
    const PathologicalKind* kind = nullptr;
    for (const PathologicalKind& candidate : PathologicalKinds) {
        kind = kindName == QLatin1String(candidate.name) ? &candidate : kind;
    }
    if (!kind) {
        std::fprintf(stderr, "unknown kind %s\n", qPrintable(kindName));
        return 2;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray head = "<html><head><title>Traffic-Auswertung</title></head><body>\n" + kind->start;
    const QByteArray tail = kind->end + "\n</body></html>\n";
    const qint64 target = qint64(megabytes * 1024 * 1024);
    const qint64 count = std::max<qint64>(0, (target - head.size() - tail.size()) / kind->repeated.size());
    QByteArray page = head;
    page.reserve(target + kind->repeated.size());
    for (qint64 i = 0; i < count; ++i) {
        page += kind->repeated;
    }
    page += tail;
    file.write(page);
    std::printf("bytes=%lld\n", qlonglong(page.size()));
    return 0;
}

// Processor time of this process: on a machine shared with other work it measures the parser's own
// cost, which the wall clock mixes with the waits for a processor.
double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

std::optional<QByteArray> readBody(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return std::nullopt;
    }
    return file.readAll();
}

// The body is read as the program reads a received one: in pieces as a network delivers them, each
// copied into the same buffer as the transfer copies it, in the charset the page names, into months.
std::optional<TrafficMonths> readMonths(QByteArrayView body)
{
    constexpr qsizetype PieceBytes = 1 << 16;
    PageReader reader("text/html");
    QByteArray piece;
    for (qsizetype pos = 0; pos < body.size() && !reader.isDone(); pos += PieceBytes) {
        const QByteArrayView received = body.sliced(pos, std::min(PieceBytes, body.size() - pos));
        piece.resize(received.size());
        std::memcpy(piece.data(), received.data(), size_t(received.size()));
        reader.addBytes(piece);
    }
    return reader.finish();
}

int parse(const QString& path, int repeats)
{
    const std::optional<QByteArray> body = readBody(path);
    if (!body) {
        return 1;
    }
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = cpuMilliseconds();
        const std::optional<TrafficMonths> months = readMonths(*body);
        const double cpu = cpuMilliseconds() - cpuStart;
        const double wall = double(timer.nsecsElapsed()) / 1e6;
        std::printf("wall_ms=%.1f cpu_ms=%.1f rows=%lld\n", wall, cpu, months ? qlonglong(months->size()) : -1LL);
    }
    return 0;
}

int print(const QString& path)
{
    const std::optional<QByteArray> body = readBody(path);
    const std::optional<TrafficMonths> months = body ? readMonths(*body) : std::nullopt;
    if (!months) {
        return 1;
    }
    QTextStream out(stdout);
    for (qsizetype i = 0; i < months->size(); ++i) {
        out << months->label(i) << '\n' << Numbers::formatSingle(months->trafficMB(i), QLocale::c()) << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == u"generate-rows" && argc == 4) {
        return generate(0, QString::fromLocal8Bit(argv[3]), QByteArray(argv[2]).toLongLong());
    }
    if (command == u"generate" && argc == 4) {
        return generate(QByteArray(argv[2]).toDouble(), QString::fromLocal8Bit(argv[3]));
    }
    if (command == u"pathological" && argc == 5) {
        return generatePathological(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toDouble(),
                                    QString::fromLocal8Bit(argv[4]));
    }
    if (command == u"parse" && (argc == 3 || argc == 4)) {
        return parse(QString::fromLocal8Bit(argv[2]), argc == 4 ? QByteArray(argv[3]).toInt() : 1);
    }
    if (command == u"print" && argc == 3) {
        return print(QString::fromLocal8Bit(argv[2]));
    }
    std::fprintf(stderr, "usage: parse_bench generate <megabytes> <file> | generate-rows <rows> <file> | pathological "
                         "<kind> <megabytes> <file> | "
                         "parse <file> [repeats] | print <file>\n");
    return 2;
}
