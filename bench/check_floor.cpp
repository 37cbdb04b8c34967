// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// What `pegelwart --check` of a page of many months costs without reading its table, in
// bench/check-bench.sh: everything else the check must do, each step adding to the one before.
//   get     the check's GET by a program of QtCore and QtNetwork, as fetch_reference makes it, each
//           piece read into a buffer of the check's size as it arrives
//   scan    and one look at every byte of each piece: the least any reader does
//   store   and the page's months kept as the reader keeps them, spread over the body as it arrives
//   write   and their month lines written to standard output by the check's own writer
// What the check costs beyond "write" is the reading of the table.
//
//     check_floor URL MONTHS get|scan|store|write
// The months stand for those of `parse_bench generate-rows MONTHS`: the same labels and figures.
#include "monitor/pluginoutput.h"
#include "page/trafficmonths.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum class Step { Get, Scan, Store, Write };

class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

// The months of parse_bench's page of that many, as the reader keeps them: in lower case, with the
// blanks before a label's first cell.
class SyntheticMonths
{
public:
    void addUpTo(qint64 count)
    {
        static const std::array<std::string, 12> names = {"dezember", "november", "oktober", "september",
                                                          "august",   "juli",     "juni",    "mai",
                                                          "april",    "m\xe4rz",  "februar", "januar"};
        for (; m_added < count; ++m_added) {
            m_label.assign("      ").append(names[size_t(m_added % 12)]).append(" ");
            m_label.append(std::to_string(2026 - (m_added / 12) % 2000));
            const float trafficMB = float((m_added * 7919) % 250000000) / 100.0f;
            months.addOlder(QString::fromLatin1(m_label.data(), qsizetype(m_label.size())), trafficMB,
                            FigureKind::Number);
        }
    }

    TrafficMonths months;

private:
    qint64 m_added = 0;
    std::string m_label;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList steps = {"get", "scan", "store", "write"};
    const qsizetype stepIndex = argc == 4 ? steps.indexOf(QString::fromLatin1(argv[3])) : -1;
    bool monthsGiven = false;
    const qint64 monthCount = argc == 4 ? QByteArray(argv[2]).toLongLong(&monthsGiven) : 0;
    if (stepIndex < 0 || !monthsGiven || monthCount < 0) {
        std::fprintf(stderr, "usage: check_floor URL MONTHS get|scan|store|write\n");
        return 2;
    }
    const Step step = Step(stepIndex);

    QNetworkAccessManager manager;
    manager.setProxyFactory(new SystemProxyFactory);
    QNetworkRequest request(QUrl(QString::fromLocal8Bit(argv[1])));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    constexpr qint64 PieceSize = 256 * 1024;
    reply->setReadBufferSize(PieceSize);
    std::vector<char> piece(PieceSize);
    qint64 received = 0;
    qint64 openings = 0;
    SyntheticMonths synthetic;
    const auto readPieces = [&] {
        for (qint64 size; (size = reply->read(piece.data(), PieceSize)) > 0;) {
            received += size;
            if (step >= Step::Scan) {
                openings += std::count(piece.data(), piece.data() + size, '<');
            }
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (step >= Step::Store && length > 0) {
                synthetic.addUpTo(monthCount * received / length);
            }
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &app, readPieces);
    QObject::connect(reply, &QNetworkReply::finished, &app, [&] {
        readPieces();
        if (step >= Step::Store) {
            synthetic.addUpTo(monthCount);
        }
        if (step >= Step::Write) {
            CheckResult result;
            result.status = CheckStatus::Ok;
            result.summary = QStringLiteral("%1 Zeichen \"<\"").arg(openings);
            result.months = synthetic.months;
            QTextStream out(stdout);
            writePluginOutput(result, out);
        }
        app.exit(reply->error() == QNetworkReply::NoError && received > 0 ? 0 : 1);
    });
    return app.exec();
}
