// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor under `pegelwart --check` in bench/check-bench.sh: a program that links only QtCore and
// QtNetwork and fetches a page as the check's client does (one manager, the system's proxy, no
// redirects followed by Qt, a bounded read buffer), reading and dropping the body as it arrives.
//
//     fetch_reference URL
#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>

#include <cstdio>

namespace {

class SystemProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fetch_reference URL\n");
        return 2;
    }
    QNetworkAccessManager manager;
    manager.setProxyFactory(new SystemProxyFactory);
    QNetworkRequest request(QUrl(QString::fromLocal8Bit(argv[1])));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = manager.get(request);
    reply->setReadBufferSize(256 * 1024);
    qint64 bytes = 0;
    QObject::connect(reply, &QNetworkReply::readyRead, &app, [&] { bytes += reply->readAll().size(); });
    QObject::connect(reply, &QNetworkReply::finished, &app, [&] {
        bytes += reply->readAll().size();
        app.exit(reply->error() == QNetworkReply::NoError && bytes > 0 ? 0 : 1);
    });
    return app.exec();
}
