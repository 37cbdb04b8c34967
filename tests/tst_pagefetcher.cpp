#include "components/pagefetcher.h"
#include "httptestserver.h"
#include "nginxserver.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(HttpTestServer::Route)

namespace {

const QString User = QStringLiteral("anna.mustermann");
const QString Password = QStringLiteral("Xq7!Geheim-Passwort");
const QByteArray PagePath = "/logs/traffic.html";
constexpr int Completed = PageFetcher::icResponseCompleted;
constexpr int Failed = PageFetcher::icError;

// A name longer than DNS allows (253 characters) cannot be put into a query: the resolver refuses
// it locally, so a test with it never asks the network.
QString unresolvableHost()
{
    const QString label(63, u'x');
    return QStringList{label, label, label, label, QStringLiteral("invalid")}.join(u'.');
}

QUrl withCredentials(QUrl url, const QString& user = User, const QString& password = Password)
{
    url.setUserName(user, QUrl::DecodedMode);
    url.setPassword(password, QUrl::DecodedMode);
    return url;
}

// Runs one transfer to its end and returns the states it reported.
QList<int> runTransfer(PageFetcher& ctrl, const QUrl& url)
{
    QSignalSpy spy(&ctrl, &PageFetcher::StateChanged);
    ctrl.Execute(url);
    if (!ctrl.StillExecuting())
        return {-1};
    spy.wait(30000);
    QCoreApplication::processEvents();
    QList<int> states;
    for (const QList<QVariant>& arguments : std::as_const(spy))
        states.append(arguments.at(0).toInt());
    return states;
}

// Reads the body as the fetch cycle does: pieces of 1024 characters until a read adds nothing.
QStringList readChunks(PageFetcher& ctrl)
{
    QStringList chunks;
    for (;;) {
        PageFetcher::ChunkError error{7, QStringLiteral("stale")};
        const QString chunk = ctrl.GetChunk(1024, PageFetcher::icString, &error);
        if (error.number != 0 || !error.description.isEmpty())
            return {QStringLiteral("GetChunk reported an error")};
        if (chunk.isEmpty())
            return chunks;
        chunks.append(chunk);
    }
}

QByteArray testPage()
{
    QFile file(QStringLiteral(PW_TEST_DATA "/traffic.html"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

HttpTestServer::Route piecewise(HttpTestServer::Route route, int pieceSize, int pieceDelay)
{
    route.pieceSize = pieceSize;
    route.pieceDelay = pieceDelay;
    return route;
}

} // namespace

class TestPageFetcher : public QObject
{
    Q_OBJECT

private slots:
    void body_data();
    void body();
    void credentialsReachServerAsTyped_data();
    void credentialsReachServerAsTyped();
    void refusedCredentials_data();
    void refusedCredentials();
    void everyTransferProvesItsCredentials();
    void failures_data();
    void failures();
    void bodyLimit_data();
    void bodyLimit();
    void redirects_data();
    void redirects();
    void redirectToOtherServerGetsNoCredentials();
    void cancelDuringTransfer();
    void stateHandlerMayStartNextTransfer();
    void proxy_data();
    void proxy();
    void nginxEndToEnd();
};

void TestPageFetcher::body_data()
{
    QTest::addColumn<HttpTestServer::Route>("route");
    QTest::addColumn<QString>("expected");

    QByteArray large;
    for (int i = 0; i < 300000; ++i)
        large.append(static_cast<char>(i % 2 ? 0x20 + i % 95 : 0xA0 + i % 96));
    const QByteArray exact(1024, 'x');
    const QByteArray oneMore = QByteArray(1024, 'y') + 'z';
    HttpTestServer::Route noLength = HttpTestServer::page("<html>ohne Länge</html>");
    noLength.contentLength = false;
    HttpTestServer::Route generated;
    generated.generatedLength = 3 * 1024 * 1024;

    QTest::newRow("empty") << HttpTestServer::page({}) << QString();
    QTest::newRow("short") << HttpTestServer::page("<html>Traffic</html>") << QStringLiteral("<html>Traffic</html>");
    QTest::newRow("exactly 1024") << HttpTestServer::page(exact) << QString::fromLatin1(exact);
    QTest::newRow("1025") << HttpTestServer::page(oneMore) << QString::fromLatin1(oneMore);
    QTest::newRow("windows-1252") << HttpTestServer::page("\x80\x81\x8a\x9f\xa0\xe4\xfc\xff")
                                  << QStringLiteral("\u20ac\u0081\u0160\u0178\u00a0\u00e4\u00fc\u00ff");
    QTest::newRow("large") << HttpTestServer::page(large) << QString::fromLatin1(large);
    QTest::newRow("without Content-Length") << noLength << QString::fromLatin1(noLength.body);
    QTest::newRow("slow pieces") << piecewise(HttpTestServer::page(large.left(5000)), 700, 5)
                                 << QString::fromLatin1(large.left(5000));
    QTest::newRow("generated 3 MiB") << generated
                                     << QString::fromLatin1(
                                            HttpTestServer::generatedBody(0, generated.generatedLength));
}

void TestPageFetcher::body()
{
    QFETCH(HttpTestServer::Route, route);
    QFETCH(QString, expected);
    HttpTestServer server;
    QVERIFY(server.isListening());
    server.setRoute(PagePath, route);
    PageFetcher ctrl;

    QCOMPARE(runTransfer(ctrl, withCredentials(server.url(QString::fromLatin1(PagePath)))), QList<int>{Completed});
    QVERIFY(!ctrl.StillExecuting());
    const QStringList chunks = readChunks(ctrl);
    for (qsizetype i = 0; i + 1 < chunks.size(); ++i)
        QCOMPARE(chunks[i].size(), 1024);
    if (!chunks.isEmpty())
        QVERIFY(chunks.last().size() >= 1 && chunks.last().size() <= 1024);
    QCOMPARE(chunks.join(QString()), expected);
    QVERIFY(ctrl.GetChunk(1024).isEmpty());
}

void TestPageFetcher::credentialsReachServerAsTyped_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("plain") << User << Password;
    // HTTP Basic cannot carry a ':' in the user name, so only the password has one.
    QTest::newRow("colon") << QStringLiteral("anna") << QStringLiteral("ge:he:im");
    QTest::newRow("at sign") << QStringLiteral("anna@example.org") << QStringLiteral("p@ss@127.0.0.2");
    QTest::newRow("slash and backslash") << QStringLiteral("dom\\anna") << QStringLiteral("a/b\\c/../d");
    QTest::newRow("percent and hash") << QStringLiteral("100%25") << QStringLiteral("#?%41&+ ");
    QTest::newRow("non-ASCII") << QStringLiteral("Jürgen") << QStringLiteral("Pässwört€ł");
}

void TestPageFetcher::credentialsReachServerAsTyped()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    HttpTestServer server;
    server.setRoute(PagePath, HttpTestServer::page("Seite", user.toUtf8(), password.toUtf8()));
    PageFetcher ctrl;

    QCOMPARE(runTransfer(ctrl, withCredentials(server.url(QString::fromLatin1(PagePath)), user, password)),
             QList<int>{Completed});
    QCOMPARE(readChunks(ctrl).join(QString()), QStringLiteral("Seite"));
    const QList<HttpTestServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 2);
    QVERIFY2(!requests[0].hasCredentials, "credentials are sent only in answer to the challenge");
    QCOMPARE(requests[1].user, user.toUtf8());
    QCOMPARE(requests[1].password, password.toUtf8());
    for (const HttpTestServer::Request& request : requests)
        QCOMPARE(request.target, PagePath);
}

void TestPageFetcher::refusedCredentials_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("expectedRequests");

    const QUrl page(QStringLiteral("http://127.0.0.1/logs/traffic.html"));
    QTest::newRow("none") << page << 1;
    QTest::newRow("wrong password") << withCredentials(page, User, Password + u'x') << 2;
    QTest::newRow("wrong user") << withCredentials(page, QStringLiteral("anna"), Password) << 2;
    QTest::newRow("empty password") << withCredentials(page, User, QString()) << 2;
}

void TestPageFetcher::refusedCredentials()
{
    QFETCH(QUrl, url);
    QFETCH(int, expectedRequests);
    HttpTestServer server;
    server.setRoute(PagePath, HttpTestServer::page("Seite", User.toUtf8(), Password.toUtf8()));
    url.setPort(server.port());
    PageFetcher ctrl;

    QCOMPARE(runTransfer(ctrl, url), QList<int>{Failed});
    QCOMPARE(ctrl.ResponseCode(), 401);
    QCOMPARE(ctrl.ResponseInfo(), QStringLiteral("Unauthorized"));
    QVERIFY(ctrl.GetChunk(1024).isEmpty());
    QCOMPARE(server.requests().size(), expectedRequests);
}

void TestPageFetcher::everyTransferProvesItsCredentials()
{
    HttpTestServer server;
    server.setRoute(PagePath, HttpTestServer::page("Seite", User.toUtf8(), Password.toUtf8()));
    const QUrl page = server.url(QString::fromLatin1(PagePath));
    PageFetcher ctrl;

    QCOMPARE(runTransfer(ctrl, withCredentials(page)), QList<int>{Completed});
    QCOMPARE(runTransfer(ctrl, withCredentials(page, User, QStringLiteral("falsch"))), QList<int>{Failed});
    QCOMPARE(ctrl.ResponseCode(), 401);
    QCOMPARE(server.requests().last().password, QByteArray("falsch"));
    QCOMPARE(runTransfer(ctrl, page), QList<int>{Failed});
    QCOMPARE(ctrl.ResponseCode(), 401);
    QVERIFY(!server.requests().last().hasCredentials);
    QCOMPARE(runTransfer(ctrl, withCredentials(page)), QList<int>{Completed});
    QCOMPARE(readChunks(ctrl).join(QString()), QStringLiteral("Seite"));
}

enum class Target { Server, ClosedPort, UnknownHost, Ftp, Https };
Q_DECLARE_METATYPE(Target)

void TestPageFetcher::failures_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<HttpTestServer::Route>("route");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("info");

    const auto protectedPage = HttpTestServer::page("Seite", User.toUtf8(), "anders");
    HttpTestServer::Route cut = HttpTestServer::page(QByteArray(1000, 'c'));
    cut.announcedLength = 5000;
    HttpTestServer::Route stall;
    stall.stall = true;
    HttpTestServer::Route stallMidway = HttpTestServer::page(QByteArray(1000, 's'));
    stallMidway.announcedLength = 5000;
    stallMidway.pieceSize = 1000;
    stallMidway.pieceDelay = 60000;
    const auto loop = HttpTestServer::redirect(PagePath);
    const auto toHttps = HttpTestServer::redirect("https://127.0.0.1:1/logs/traffic.html");
    const auto toFtp = HttpTestServer::redirect("ftp://127.0.0.1:1/logs/traffic.html");
    const auto page = HttpTestServer::page("Seite");
    const int noTimeout = 0;

    QTest::newRow("401") << Target::Server << protectedPage << noTimeout << 401 << "Unauthorized";
    QTest::newRow("404") << Target::Server << HttpTestServer::status(404, "Not Found") << noTimeout << 404
                         << "Not Found";
    QTest::newRow("500") << Target::Server << HttpTestServer::status(500, "Internal Server Error", "Fehler")
                         << noTimeout << 500 << "Internal Server Error";
    QTest::newRow("503 without reason") << Target::Server << HttpTestServer::status(503, "") << noTimeout << 503
                                        << "HTTP-Fehler";
    QTest::newRow("cut body") << Target::Server << cut << noTimeout << int(PageFetcher::ConnectionClosed)
                              << "Verbindung unterbrochen";
    QTest::newRow("refused") << Target::ClosedPort << page << noTimeout << int(PageFetcher::ConnectionRefused)
                             << "Verbindung abgelehnt";
    QTest::newRow("unknown host") << Target::UnknownHost << page << noTimeout << int(PageFetcher::HostNotFound)
                                  << "Server nicht gefunden";
    QTest::newRow("stall") << Target::Server << stall << 300 << int(PageFetcher::TimedOut) << "Zeitüberschreitung";
    QTest::newRow("stall midway") << Target::Server << stallMidway << 300 << int(PageFetcher::TimedOut)
                                  << "Zeitüberschreitung";
    QTest::newRow("redirect loop") << Target::Server << loop << noTimeout << int(PageFetcher::TooManyRedirects)
                                   << "Zu viele Weiterleitungen";
    QTest::newRow("redirect to https") << Target::Server << toHttps << noTimeout << int(PageFetcher::RedirectRefused)
                                       << "Weiterleitung abgelehnt";
    QTest::newRow("redirect to ftp") << Target::Server << toFtp << noTimeout << int(PageFetcher::RedirectRefused)
                                     << "Weiterleitung abgelehnt";
    QTest::newRow("ftp") << Target::Ftp << page << noTimeout << int(PageFetcher::UnsupportedScheme)
                         << "Protokoll nicht unterstützt";
    QTest::newRow("https to a plain server")
        << Target::Https << page << noTimeout << int(PageFetcher::SecureConnectionFailed)
        << "Sichere Verbindung fehlgeschlagen";
}

void TestPageFetcher::failures()
{
    QFETCH(Target, target);
    QFETCH(HttpTestServer::Route, route);
    QFETCH(int, timeout);
    QFETCH(int, code);
    QFETCH(QString, info);
    HttpTestServer server;
    server.setRoute(PagePath, route);
    QUrl url = server.url(QString::fromLatin1(PagePath));
    if (target == Target::ClosedPort)
        url.setPort(HttpTestServer::closedPort());
    else if (target == Target::UnknownHost)
        url.setHost(unresolvableHost());
    else if (target == Target::Ftp)
        url.setScheme(QStringLiteral("ftp"));
    else if (target == Target::Https)
        url.setScheme(QStringLiteral("https"));
    PageFetcher ctrl;
    if (timeout > 0)
        ctrl.setTimeout(timeout);

    QCOMPARE(runTransfer(ctrl, withCredentials(url)), QList<int>{Failed});
    QVERIFY(!ctrl.StillExecuting());
    QCOMPARE(ctrl.ResponseCode(), code);
    QCOMPARE(ctrl.ResponseInfo(), info);
    QVERIFY(!ctrl.ResponseInfo().contains(Password));
    QVERIFY(!ctrl.ResponseInfo().contains(User));
    QVERIFY(ctrl.GetChunk(1024).isEmpty());
}

void TestPageFetcher::bodyLimit_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("accepted");

    constexpr qint64 limit = 1024 * 1024;
    QTest::newRow("at the limit, announced") << limit << true << true;
    QTest::newRow("at the limit, unannounced") << limit << false << true;
    QTest::newRow("one byte more, announced") << limit + 1 << true << false;
    QTest::newRow("one byte more, unannounced") << limit + 1 << false << false;
    QTest::newRow("huge, announced") << 64 * limit << true << false;
    QTest::newRow("huge, unannounced") << 64 * limit << false << false;
}

void TestPageFetcher::bodyLimit()
{
    QFETCH(qint64, length);
    QFETCH(bool, announced);
    QFETCH(bool, accepted);
    constexpr qint64 limit = 1024 * 1024;
    HttpTestServer server;
    HttpTestServer::Route route;
    route.generatedLength = length;
    route.contentLength = announced;
    server.setRoute(PagePath, route);
    PageFetcher ctrl;
    ctrl.setMaxBodyBytes(limit);

    const QList<int> states = runTransfer(ctrl, server.url(QString::fromLatin1(PagePath)));
    if (accepted) {
        QCOMPARE(states, QList<int>{Completed});
        QCOMPARE(readChunks(ctrl).join(QString()).size(), length);
        return;
    }
    QCOMPARE(states, QList<int>{Failed});
    QCOMPARE(ctrl.ResponseCode(), int(PageFetcher::ResponseTooLarge));
    QCOMPARE(ctrl.ResponseInfo(), QStringLiteral("Antwort zu groß"));
    QVERIFY(ctrl.GetChunk(1024).isEmpty());
    // The transfer ends at once: the server's writes fail long before the whole body is out.
    QTRY_COMPARE(server.closedConnections(), 1);
    QVERIFY2(server.bodyBytesSent() < 16 * limit, QByteArray::number(server.bodyBytesSent()));
}

void TestPageFetcher::redirects_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("code");

    QTest::newRow("relative") << 1 << false << Completed << 0;
    QTest::newRow("absolute, same server") << 1 << true << Completed << 0;
    QTest::newRow("five in a row") << 5 << false << Completed << 0;
    QTest::newRow("six in a row") << 6 << true << Failed << int(PageFetcher::TooManyRedirects);
}

void TestPageFetcher::redirects()
{
    QFETCH(int, hops);
    QFETCH(bool, absolute);
    QFETCH(int, state);
    QFETCH(int, code);
    HttpTestServer server;
    server.setRoute(PagePath, HttpTestServer::page("Seite", User.toUtf8(), Password.toUtf8()));
    for (int hop = 1; hop <= hops; ++hop) {
        const QByteArray next = hop == hops ? PagePath : "/hop" + QByteArray::number(hop + 1);
        const QByteArray location = absolute ? server.url(QString::fromLatin1(next)).toEncoded() : next;
        server.setRoute("/hop" + QByteArray::number(hop), HttpTestServer::redirect(location, hop % 2 ? 302 : 301));
    }
    PageFetcher ctrl;

    QCOMPARE(runTransfer(ctrl, withCredentials(server.url(QStringLiteral("/hop1")))), QList<int>{state});
    QCOMPARE(ctrl.ResponseCode(), code);
    if (state == Failed)
        return;
    QCOMPARE(readChunks(ctrl).join(QString()), QStringLiteral("Seite"));
    QCOMPARE(server.requests().last().target, PagePath);
    QCOMPARE(server.requests().last().password, Password.toUtf8());
}

void TestPageFetcher::redirectToOtherServerGetsNoCredentials()
{
    HttpTestServer first;
    HttpTestServer other;
    first.setRoute(PagePath, HttpTestServer::page("Seite", User.toUtf8(), Password.toUtf8()));
    first.setRoute("/weiter", HttpTestServer::redirect(other.url(QString::fromLatin1(PagePath)).toEncoded()));
    other.setRoute(PagePath, HttpTestServer::page("Fremd", User.toUtf8(), Password.toUtf8()));
    PageFetcher ctrl;

    QCOMPARE(runTransfer(ctrl, withCredentials(first.url(QStringLiteral("/weiter")))), QList<int>{Failed});
    QCOMPARE(ctrl.ResponseCode(), 401);
    QVERIFY(!other.requests().isEmpty());
    for (const HttpTestServer::Request& request : other.requests())
        QVERIFY(!request.hasCredentials);
}

void TestPageFetcher::cancelDuringTransfer()
{
    HttpTestServer server;
    server.setRoute(PagePath, piecewise(HttpTestServer::page(QByteArray(100000, 'x')), 100, 20));
    PageFetcher ctrl;
    QSignalSpy spy(&ctrl, &PageFetcher::StateChanged);

    ctrl.Execute(server.url(QString::fromLatin1(PagePath)));
    QVERIFY(ctrl.StillExecuting());
    QTRY_VERIFY(server.bodyBytesSent() >= 300);
    ctrl.Cancel();
    QVERIFY(!ctrl.StillExecuting());
    QTRY_COMPARE(server.closedConnections(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);
    QVERIFY(ctrl.GetChunk(1024).isEmpty());

    server.setRoute(PagePath, HttpTestServer::page("danach"));
    QCOMPARE(runTransfer(ctrl, server.url(QString::fromLatin1(PagePath))), QList<int>{Completed});
    QCOMPARE(readChunks(ctrl).join(QString()), QStringLiteral("danach"));
}

void TestPageFetcher::stateHandlerMayStartNextTransfer()
{
    HttpTestServer server;
    server.setRoute("/first", HttpTestServer::status(500, "Internal Server Error"));
    server.setRoute("/second", HttpTestServer::page("zweite"));
    PageFetcher ctrl;
    QList<bool> executingInHandler;
    connect(&ctrl, &PageFetcher::StateChanged, this, [&](int state) {
        executingInHandler.append(ctrl.StillExecuting());
        if (state == Failed)
            ctrl.Execute(server.url(QStringLiteral("/second")));
    });

    QCOMPARE(runTransfer(ctrl, server.url(QStringLiteral("/first"))), QList<int>{Failed});
    QTRY_VERIFY(!ctrl.StillExecuting());
    QCOMPARE(executingInHandler, QList<bool>({false, false}));
    QCOMPARE(readChunks(ctrl).join(QString()), QStringLiteral("zweite"));
}

void TestPageFetcher::proxy_data()
{
    QTest::addColumn<bool>("fromEnvironment");

    QTest::newRow("set explicitly") << false;
    QTest::newRow("from the environment") << true;
}

void TestPageFetcher::proxy()
{
    QFETCH(bool, fromEnvironment);
    HttpTestServer proxy;
    proxy.setRoute(PagePath, HttpTestServer::page("\xfc"
                                                  "ber den Proxy"));
    PageFetcher ctrl;
    const auto restore = qScopeGuard([] { qunsetenv("http_proxy"); });
    if (fromEnvironment)
        qputenv("http_proxy", QByteArrayLiteral("http://127.0.0.1:") + QByteArray::number(proxy.port()));
    else
        ctrl.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    // The host is never resolved here: only the proxy sees it.
    const QString host = unresolvableHost();

    QCOMPARE(runTransfer(ctrl, QUrl(QStringLiteral("http://%1/logs/traffic.html").arg(host))), QList<int>{Completed});
    QCOMPARE(readChunks(ctrl).join(QString()), QStringLiteral("über den Proxy"));
    QCOMPARE(proxy.requests().size(), 1);
    QCOMPARE(proxy.requests().first().target, "http://" + host.toLatin1() + PagePath);
}

void TestPageFetcher::nginxEndToEnd()
{
    const QByteArray page = testPage();
    QVERIFY(!page.isEmpty());
    const QString password = QStringLiteral("Gehe1m-ä!");
    NginxServer nginx(User, password);
    QVERIFY(nginx.putFile(QStringLiteral("logs/traffic.html"), page));
    QVERIFY2(nginx.start(), qPrintable(nginx.errorString()));
    PageFetcher ctrl;

    QCOMPARE(runTransfer(ctrl, withCredentials(nginx.url(), User, password)), QList<int>{Completed});
    QCOMPARE(readChunks(ctrl).join(QString()), QString::fromLatin1(page));

    QCOMPARE(runTransfer(ctrl, withCredentials(nginx.url(), User, QStringLiteral("Gehe1m-a!"))), QList<int>{Failed});
    QCOMPARE(ctrl.ResponseCode(), 401);
    QCOMPARE(ctrl.ResponseInfo(), QStringLiteral("Unauthorized"));
}

QTEST_GUILESS_MAIN(TestPageFetcher)
#include "tst_pagefetcher.moc"
