// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "httptestserver.h"
#include "net/pagefetcher.h"
#include "nginxserver.h"
#include "testcertificate.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMetaEnum>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Registers Route as a metatype so it can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(HttpTestServer::Route)

namespace {

using Failure = PageFetcher::Failure;
using State = PageFetcher::State;

// The credentials that protected routes are set up with unless a row brings its own;
// withCredentials() puts them into the URL by default.
const QString User = QStringLiteral("anna.mustermann");
const QString Password = QStringLiteral("Xq7!Geheim-Passwort");
// The one page path used throughout. It is a QByteArray so it compares directly with a request's
// target, and it goes through fromLatin1 wherever a QString path is needed.
const QByteArray PagePath = "/logs/traffic.html";
// The result list of a transfer that ended well: exactly one finished signal and no failure.
const QStringList Finished{QStringLiteral("finished")};

// A failure as the user reads it.
QStringList failedWith(int code, const QString& info)
{
    // Gives HTTP statuses and fetcher failures one shape, so both compare against
    // ResultSpy::results(); failedWith(404, "Not Found") yields {"failed 404: Not Found"}.
    return {QStringLiteral("failed %1: %2").arg(code).arg(info)};
}

QStringList failedWith(Failure failure, const QString& info)
{
    // The Failure value becomes its underlying int, the same number the failed signal carries as
    // its first argument.
    return failedWith(int(failure), info);
}

// Listens to a fetcher's two result signals.
class ResultSpy
{
public:
    // The QSignalSpy members record emissions only from construction on, so the spy must exist
    // before start(). The fetcher is held by reference and must outlive the spy.
    explicit ResultSpy(PageFetcher& fetcher)
        : m_fetcher(fetcher)
        , m_finished(&fetcher, &PageFetcher::finished)
        , m_failed(&fetcher, &PageFetcher::failed)
    {
        // m_context is the connection's context object, so this lambda is disconnected when the
        // spy is destroyed. A fetcher reused across several local spies therefore never calls into
        // a spy that is gone.
        QObject::connect(&fetcher, &PageFetcher::received, &m_context,
                         [this](const QByteArray& piece) { m_pieces.append(piece); });
    }

    // A correct transfer ends with exactly one of the two signals, so any count above 1 shows a
    // doubled result.
    int count() const { return m_finished.count() + m_failed.count(); }

    // Waits for the first result, then lets the event loop run once more so that a second
    // (wrong) one shows up as well.
    bool wait()
    {
        // Skips the loop when a result came before wait() was called, for instance during start()
        // itself.
        if (count() == 0) {
            QEventLoop loop;
            QObject::connect(&m_fetcher, &PageFetcher::finished, &loop, &QEventLoop::quit);
            QObject::connect(&m_fetcher, &PageFetcher::failed, &loop, &QEventLoop::quit);
            // A 30000 ms fallback quits the loop if no result ever comes, so a silent fetcher
            // makes wait() return false instead of hanging the test.
            QTimer::singleShot(30000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        QCoreApplication::processEvents();
        return count() > 0;
    }

    // One entry per signal: "finished", or the failure as failedWith() puts it.
    QStringList results() const
    {
        QStringList results;
        // All finished entries come first, then all failures, so the order reflects the kind of
        // signal rather than emission time; a transfer that both finished and failed yields
        // {"finished", "failed …"}.
        for (qsizetype i = 0; i < m_finished.count(); ++i) {
            results += Finished;
        }
        for (const QList<QVariant>& arguments : m_failed) {
            // QSignalSpy stores each emission's arguments in order: the int code at index 0 and
            // the message at index 1.
            results += failedWith(arguments.at(0).toInt(), arguments.at(1).toString());
        }
        return results;
    }

    // The body handed on before the first finished signal, pieced together.
    QByteArray body() const { return m_finished.isEmpty() ? QByteArray() : m_pieces.join(); }
    // Forgets the pieces of a transfer that was dropped while it ran.
    void forgetPieces() { m_pieces.clear(); }

private:
    PageFetcher& m_fetcher;
    // A plain object that exists only to own the received connection's lifetime.
    QObject m_context;
    QByteArrayList m_pieces;
    QSignalSpy m_finished;
    QSignalSpy m_failed;
};

// What one transfer reported: its result list and, only if it finished, the joined body.
struct Report
{
    QStringList results;
    QByteArray body;
};

// Runs one transfer to its end and returns what it reported.
Report runTransfer(PageFetcher& fetcher, const QUrl& url)
{
    // The spy is made before start() so signals emitted synchronously inside start() are still
    // caught.
    ResultSpy spy(fetcher);
    fetcher.start(url);
    // start() must put the fetcher into Running at once, even for targets that fail later, such as
    // ftp or an unresolvable host. If it does not, a result list is returned that matches no
    // expected list, and the caller's QCOMPARE reports it.
    if (!fetcher.isRunning() || fetcher.state() != State::Running) {
        return {{QStringLiteral("not running after start")}, {}};
    }
    // The return value is not checked: a time-out shows up as an empty result list, which fails
    // the caller's comparison.
    spy.wait();
    return {spy.results(), spy.body()};
}

// A name longer than DNS allows (253 characters) cannot be put into a query: the resolver refuses
// it locally, so a test with it never asks the network.
QString unresolvableHost()
{
    // A label of 63 characters, the most DNS allows for one label.
    const QString label(63, u'x');
    // Four 63-character labels plus "invalid" and four dots give 4·63 + 7 + 4 = 263 characters,
    // past the 253-character limit.
    return QStringList{label, label, label, label, QStringLiteral("invalid")}.join(u'.');
}

QUrl withCredentials(QUrl url, const QString& user = User, const QString& password = Password)
{
    // DecodedMode takes the text as typed and lets QUrl percent-encode it, so characters such as
    // '@', ':', '/' or '%' reach the server unchanged instead of being read as URL syntax.
    url.setUserName(user, QUrl::DecodedMode);
    url.setPassword(password, QUrl::DecodedMode);
    return url;
}

QByteArray testPage()
{
    // PW_TEST_DATA is a macro given at build time. An unreadable file yields an empty page, which
    // nginxEndToEnd rejects with its isEmpty check.
    QFile file(QStringLiteral(PW_TEST_DATA "/traffic.html"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The route's body is sent in pieces of pieceSize bytes, pieceDelay apart; 5000 bytes at a size of
// 700 go out as seven pieces of 700 and one of 100.
HttpTestServer::Route piecewise(HttpTestServer::Route route, int pieceSize, int pieceDelay)
{
    route.pieceSize = pieceSize;
    route.pieceDelay = pieceDelay;
    return route;
}

} // namespace

// Each _data slot fills the table for the test slot of the same name, which QTest then runs once
// per row.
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
    void windows1252CredentialsAreTriedOnce_data();
    void windows1252CredentialsAreTriedOnce();
    void failures_data();
    void failures();
    void bodyLimit_data();
    void bodyLimit();
    void pauseHoldsBodyBack();
    void redirects_data();
    void redirects();
    void redirectToOtherServerGetsNoCredentials();
    void httpsUpgrade_data();
    void httpsUpgrade();
    void wholeTransferIsBounded();
    void droppedTransferStaysSilent_data();
    void droppedTransferStaysSilent();
    void handlerMayStartNextTransfer_data();
    void handlerMayStartNextTransfer();
    void proxy_data();
    void proxy();
    void nginxEndToEnd();
    void nginxUpgradeToHttps();
    void nginxWithWindows1252UserFile();
};

void TestPageFetcher::body_data()
{
    QTest::addColumn<HttpTestServer::Route>("route");
    QTest::addColumn<QByteArray>("expected");

    // Every byte value 0 to 255, once each and in order, including zero and bytes above 0x7F.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b) {
        everyByte.append(char(b));
    }
    QByteArray large;
    // Even indices get a byte from 0xA0 to 0xFF and odd indices a printable ASCII byte from 0x20
    // to 0x7E, over 300000 bytes; i = 0 gives 0xA0 and i = 1 gives 0x21.
    for (int i = 0; i < 300000; ++i) {
        large.append(static_cast<char>(i % 2 ? 0x20 + i % 95 : 0xA0 + i % 96));
    }
    HttpTestServer::Route noLength = HttpTestServer::page("<html>ohne Länge</html>");
    // Sends no Content-Length header, so the fetcher cannot learn the body's size in advance.
    noLength.contentLength = false;
    HttpTestServer::Route generated;
    // 3 MiB = 3145728 bytes produced by the server; generatedBody(0, n) builds the same bytes for
    // the comparison.
    generated.generatedLength = 3 * 1024 * 1024;
    HttpTestServer::Route generatedNoLength = generated;
    // A copy of the generated route that also leaves out Content-Length.
    generatedNoLength.contentLength = false;

    // An empty body must still end in a single finished signal with an empty body.
    QTest::newRow("empty") << HttpTestServer::page({}) << QByteArray();
    QTest::newRow("short") << HttpTestServer::page("<html>Traffic</html>") << QByteArray("<html>Traffic</html>");
    // The body is handed on as received: no byte is decoded, dropped or taken for an end.
    QTest::newRow("every byte value") << HttpTestServer::page(everyByte) << everyByte;
    QTest::newRow("large") << HttpTestServer::page(large) << large;
    QTest::newRow("without Content-Length") << noLength << noLength.body;
    // 5000 bytes in pieces of 700 check that a body which arrives in many reads is joined in
    // order.
    QTest::newRow("slow pieces") << piecewise(HttpTestServer::page(large.left(5000)), 700, 5) << large.left(5000);
    // The body's storage is reserved for the announced length, or else for the limit once the
    // body outgrows the first read: either way every byte lands in its place.
    QTest::newRow("generated 3 MiB") << generated << HttpTestServer::generatedBody(0, generated.generatedLength);
    QTest::newRow("generated 3 MiB without Content-Length")
        << generatedNoLength << HttpTestServer::generatedBody(0, generated.generatedLength);
}

void TestPageFetcher::body()
{
    QFETCH(HttpTestServer::Route, route);
    QFETCH(QByteArray, expected);
    HttpTestServer server;
    QVERIFY(server.isListening());
    server.setRoute(PagePath, route);
    PageFetcher fetcher;

    const Report report = runTransfer(fetcher, withCredentials(server.url(QString::fromLatin1(PagePath))));
    QCOMPARE(report.results, Finished);
    // Sizes are compared first, so a mismatch on a multi-megabyte body reports two lengths before
    // any byte comparison.
    QCOMPARE(report.body.size(), expected.size());
    QCOMPARE(report.body, expected);
    // After finished, the fetcher no longer reports itself running and its state is Finished.
    QVERIFY(!fetcher.isRunning());
    QCOMPARE(fetcher.state(), State::Finished);
}

void TestPageFetcher::credentialsReachServerAsTyped_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("plain") << User << Password;
    // HTTP Basic cannot carry a ':' in the user name, so only the password has one.
    QTest::newRow("colon") << QStringLiteral("anna") << QStringLiteral("ge:he:im");
    // Strings with '@' and what looks like an address check that the URL's authority part is not
    // misread.
    QTest::newRow("at sign") << QStringLiteral("anna@example.org") << QStringLiteral("p@ss@127.0.0.2");
    QTest::newRow("slash and backslash") << QStringLiteral("dom\\anna") << QStringLiteral("a/b\\c/../d");
    // "%25" must arrive as those three characters and not be decoded to '%'; '#' and '?' must not
    // end the user info.
    QTest::newRow("percent and hash") << QStringLiteral("100%25") << QStringLiteral("#?%41&+ ");
    // Non-ASCII text is compared as UTF-8 bytes, the form the server route is set up with.
    QTest::newRow("non-ASCII") << QStringLiteral("Jürgen") << QStringLiteral("Pässwört€ł");
}

void TestPageFetcher::credentialsReachServerAsTyped()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    HttpTestServer server;
    // The route expects the credentials as UTF-8 bytes of the typed strings.
    server.setRoute(PagePath, HttpTestServer::page("Seite", user.toUtf8(), password.toUtf8()));
    PageFetcher fetcher;

    const Report report =
        runTransfer(fetcher, withCredentials(server.url(QString::fromLatin1(PagePath)), user, password));
    QCOMPARE(report.results, Finished);
    QCOMPARE(report.body, QByteArray("Seite"));
    const QList<HttpTestServer::Request> requests = server.requests();
    // Exactly two requests: the bare one that draws the challenge, then one answer carrying
    // credentials.
    QCOMPARE(requests.size(), 2);
    QVERIFY2(!requests[0].hasCredentials, "credentials are sent only in answer to the challenge");
    QCOMPARE(requests[1].user, user.toUtf8());
    QCOMPARE(requests[1].password, password.toUtf8());
    for (const HttpTestServer::Request& request : requests) {
        // Neither request's target picks up any part of the credentials, whatever characters they
        // contain.
        QCOMPARE(request.target, PagePath);
    }
}

void TestPageFetcher::refusedCredentials_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("expectedRequests");

    // The URL has no port; refusedCredentials sets it once the server's port is known.
    const QUrl page(QStringLiteral("http://127.0.0.1/logs/traffic.html"));
    // Without credentials the challenge is the end: one request, then 401 with no retry.
    QTest::newRow("none") << page << 1;
    // With credentials the server sees the challenge plus one answer. Both strings are ASCII only,
    // so no second encoding is tried.
    QTest::newRow("wrong password") << withCredentials(page, User, Password + u'x') << 2;
    QTest::newRow("wrong user") << withCredentials(page, QStringLiteral("anna"), Password) << 2;
    // An empty password still counts as credentials and is sent in the one answer.
    QTest::newRow("empty password") << withCredentials(page, User, QString()) << 2;
}

void TestPageFetcher::refusedCredentials()
{
    QFETCH(QUrl, url);
    QFETCH(int, expectedRequests);
    HttpTestServer server;
    server.setRoute(PagePath, HttpTestServer::page("Seite", User.toUtf8(), Password.toUtf8()));
    // The server picks its port at run time, so the row's URL gets it here.
    url.setPort(server.port());
    PageFetcher fetcher;

    QCOMPARE(runTransfer(fetcher, url).results, failedWith(401, QStringLiteral("Unauthorized")));
    QCOMPARE(server.requests().size(), expectedRequests);
}

// One fetcher is reused for a good, a wrong, a missing and again a good set of credentials, so
// nothing accepted before is carried into a later transfer.
void TestPageFetcher::everyTransferProvesItsCredentials()
{
    HttpTestServer server;
    server.setRoute(PagePath, HttpTestServer::page("Seite", User.toUtf8(), Password.toUtf8()));
    const QUrl page = server.url(QString::fromLatin1(PagePath));
    const QStringList refused = failedWith(401, QStringLiteral("Unauthorized"));
    PageFetcher fetcher;

    QCOMPARE(runTransfer(fetcher, withCredentials(page)).results, Finished);
    QCOMPARE(runTransfer(fetcher, withCredentials(page, User, QStringLiteral("falsch"))).results, refused);
    // The server got the wrong password, not the one that had just been accepted.
    QCOMPARE(server.requests().last().password, QByteArray("falsch"));
    QCOMPARE(runTransfer(fetcher, page).results, refused);
    // A URL without credentials sends none, even though the same fetcher was accepted on this
    // server before.
    QVERIFY(!server.requests().last().hasCredentials);
    const Report again = runTransfer(fetcher, withCredentials(page));
    QCOMPARE(again.results, Finished);
    QCOMPARE(again.body, QByteArray("Seite"));
}

void TestPageFetcher::windows1252CredentialsAreTriedOnce_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("serverUser");
    QTest::addColumn<QByteArray>("serverPassword");
    QTest::addColumn<bool>("accepted");
    // What the server got, one entry per answer to its challenge.
    QTest::addColumn<QList<QByteArray>>("passwordsSent");

    const QByteArray legacyPassword = "Gr\xfc\xdf"
                                      "e\x80";
    // The server holds single-byte credentials. The UTF-8 answer is refused and the Windows-1252
    // answer accepted, so two passwords were sent.
    QTest::newRow("host with a Windows-1252 user file")
        << QStringLiteral("Jürgen") << QStringLiteral("Grüße€") << QByteArray("J\xfcrgen") << legacyPassword << true
        << QList<QByteArray>{QStringLiteral("Grüße€").toUtf8(), legacyPassword};
    // The password is ASCII, so both answers send the same password bytes; the second try still
    // happens because the user name differs between the encodings.
    QTest::newRow("only the user beyond ASCII")
        << QStringLiteral("Jürgen") << QStringLiteral("geheim") << QByteArray("J\xfcrgen") << QByteArray("geheim")
        << true << QList<QByteArray>{"geheim", "geheim"};
    // The server holds UTF-8 and takes the first answer, so only one password was sent.
    QTest::newRow("UTF-8 host: no second try needed")
        << QStringLiteral("Jürgen") << QStringLiteral("Grüße€") << QStringLiteral("Jürgen").toUtf8()
        << QStringLiteral("Grüße€").toUtf8() << true << QList<QByteArray>{QStringLiteral("Grüße€").toUtf8()};
    // The Windows-1252 answer is refused as well, and 401 follows with no third try.
    QTest::newRow("wrong password beyond ASCII: one more try, then refused")
        << QStringLiteral("Jürgen") << QStringLiteral("Grüße") << QByteArray("J\xfcrgen") << QByteArray("anders")
        << false
        << QList<QByteArray>{QStringLiteral("Grüße").toUtf8(), "Gr\xfc\xdf"
                                                               "e"};
    // ASCII credentials are the same in both encodings, so a refusal is final after one answer.
    QTest::newRow("ASCII only: no second try") << User << QStringLiteral("falsch") << User.toUtf8()
                                               << QByteArray("richtig") << false << QList<QByteArray>{"falsch"};
    // The last character has no Windows-1252 byte, so no second form can be built and only the
    // UTF-8 answer is sent.
    QTest::newRow("character without a Windows-1252 byte: no second try")
        << User << QStringLiteral("Pässwört\u0142") << User.toUtf8() << QByteArray("anders") << false
        << QList<QByteArray>{QStringLiteral("Pässwört\u0142").toUtf8()};
}

void TestPageFetcher::windows1252CredentialsAreTriedOnce()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, serverUser);
    QFETCH(QByteArray, serverPassword);
    QFETCH(bool, accepted);
    QFETCH(QList<QByteArray>, passwordsSent);
    HttpTestServer server;
    server.setRoute(PagePath, HttpTestServer::page("Seite", serverUser, serverPassword));
    PageFetcher fetcher;

    const Report report =
        runTransfer(fetcher, withCredentials(server.url(QString::fromLatin1(PagePath)), user, password));
    QCOMPARE(report.results, accepted ? Finished : failedWith(401, QStringLiteral("Unauthorized")));
    QList<QByteArray> sent;
    for (const HttpTestServer::Request& request : server.requests()) {
        // The first request of each check carries no credentials; skipping it leaves only the
        // answers to the challenge.
        if (request.hasCredentials) {
            sent.append(request.password);
        }
    }
    QCOMPARE(sent, passwordsSent);
    // A later check tries both again: the fallback is once a check, not once a run.
    if (passwordsSent.size() == 2) {
        // Only the rows with two answers reach here.
        runTransfer(fetcher, withCredentials(server.url(QString::fromLatin1(PagePath)), user, password));
        // Two checks of three requests each (the challenge and two answers) make six.
        QCOMPARE(server.requests().size(), 2 * 3);
    }
}

// How failures() changes the server URL before starting the transfer.
enum class Target { Server, ClosedPort, UnknownHost, Ftp, Https };
Q_DECLARE_METATYPE(Target)

void TestPageFetcher::failures_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<HttpTestServer::Route>("route");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<QStringList>("expected");

    // The route's password differs from Password, so the credentials that withCredentials() adds
    // are refused.
    const auto protectedPage = HttpTestServer::page("Seite", User.toUtf8(), "anders");
    HttpTestServer::Route cut = HttpTestServer::page(QByteArray(1000, 'c'));
    // The header announces 5000 bytes but only 1000 are sent before the connection ends, which
    // must read as ConnectionClosed rather than finished.
    cut.announcedLength = 5000;
    HttpTestServer::Route stall;
    // A route that stalls; with the row's time-out of 300 it must end as TimedOut.
    stall.stall = true;
    HttpTestServer::Route stallMidway = HttpTestServer::page(QByteArray(1000, 's'));
    stallMidway.announcedLength = 5000;
    stallMidway.pieceSize = 1000;
    // The first 1000-byte piece comes at once and the rest only after a delay of 60000, far beyond
    // the time-out, so inactivity after a partial body also counts.
    stallMidway.pieceDelay = 60000;
    // Redirects the page to itself, so only the redirect limit ends the transfer.
    const auto loop = HttpTestServer::redirect(PagePath);
    // A redirect to another host's https. It must end as RedirectRefused rather than as a
    // connection error on port 1, so the hop is refused before any connection.
    const auto toOtherHostsHttps = HttpTestServer::redirect("https://localhost:1/logs/traffic.html");
    const auto toFtp = HttpTestServer::redirect("ftp://127.0.0.1:1/logs/traffic.html");
    const auto page = HttpTestServer::page("Seite");
    // 0 means the fetcher keeps its default time-out, since failures() calls setTimeout only for
    // values above zero.
    const int noTimeout = 0;

    QTest::newRow("401") << Target::Server << protectedPage << noTimeout << failedWith(401, "Unauthorized");
    QTest::newRow("404") << Target::Server << HttpTestServer::status(404, "Not Found") << noTimeout
                         << failedWith(404, "Not Found");
    QTest::newRow("500") << Target::Server << HttpTestServer::status(500, "Internal Server Error", "Fehler")
                         << noTimeout << failedWith(500, "Internal Server Error");
    // An empty reason phrase is replaced by the fetcher's own generic message.
    QTest::newRow("503 without reason") << Target::Server << HttpTestServer::status(503, "") << noTimeout
                                        << failedWith(503, "HTTP-Fehler");
    QTest::newRow("cut body") << Target::Server << cut << noTimeout
                              << failedWith(Failure::ConnectionClosed, "Verbindung unterbrochen");
    QTest::newRow("refused") << Target::ClosedPort << page << noTimeout
                             << failedWith(Failure::ConnectionRefused, "Verbindung abgelehnt");
    QTest::newRow("unknown host") << Target::UnknownHost << page << noTimeout
                                  << failedWith(Failure::HostNotFound, "Server nicht gefunden");
    QTest::newRow("stall") << Target::Server << stall << 300 << failedWith(Failure::TimedOut, "Zeitüberschreitung");
    QTest::newRow("stall midway") << Target::Server << stallMidway << 300
                                  << failedWith(Failure::TimedOut, "Zeitüberschreitung");
    QTest::newRow("redirect loop") << Target::Server << loop << noTimeout
                                   << failedWith(Failure::TooManyRedirects, "Zu viele Weiterleitungen");
    QTest::newRow("redirect to another host's https")
        << Target::Server << toOtherHostsHttps << noTimeout
        << failedWith(Failure::RedirectRefused, "Weiterleitung abgelehnt");
    QTest::newRow("redirect to ftp") << Target::Server << toFtp << noTimeout
                                     << failedWith(Failure::RedirectRefused, "Weiterleitung abgelehnt");
    QTest::newRow("ftp") << Target::Ftp << page << noTimeout
                         << failedWith(Failure::UnsupportedScheme, "Protokoll nicht unterstützt");
    // Qt reports a body it cannot decode with a number of its own that would read as an HTTP status.
    auto notGzip = HttpTestServer::page("<html><body>Seite ohne Kompression</body></html>");
    notGzip.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    QTest::newRow("gzip announced, plain sent")
        << Target::Server << notGzip << noTimeout
        << failedWith(Failure::ProtocolFailure, "Fehlerhafte Antwort des Servers");
    // An https URL pointed at the plain http server, so the secure handshake cannot succeed.
    QTest::newRow("https to a plain server")
        << Target::Https << page << noTimeout
        << failedWith(Failure::SecureConnectionFailed, "Sichere Verbindung fehlgeschlagen");
}

void TestPageFetcher::failures()
{
    QFETCH(Target, target);
    QFETCH(HttpTestServer::Route, route);
    QFETCH(int, timeout);
    QFETCH(QStringList, expected);
    HttpTestServer server;
    server.setRoute(PagePath, route);
    QUrl url = server.url(QString::fromLatin1(PagePath));
    if (target == Target::ClosedPort) {
        // Keeps the server's path but uses a port where nothing listens.
        url.setPort(HttpTestServer::closedPort());
    } else if (target == Target::UnknownHost) {
        // Never reaches the network; see unresolvableHost().
        url.setHost(unresolvableHost());
    } else if (target == Target::Ftp) {
        url.setScheme(QStringLiteral("ftp"));
    } else if (target == Target::Https) {
        url.setScheme(QStringLiteral("https"));
    }
    PageFetcher fetcher;
    if (timeout > 0) {
        fetcher.setTimeout(timeout);
    }

    // Every row carries credentials so that the checks below can show that neither user nor
    // password ever appears in a message.
    const Report report = runTransfer(fetcher, withCredentials(url));
    QCOMPARE(report.results, expected);
    QVERIFY(!fetcher.isRunning());
    QCOMPARE(fetcher.state(), State::Failed);
    QVERIFY(!report.results.join(u'\n').contains(Password));
    QVERIFY(!report.results.join(u'\n').contains(User));
}

// A reader that falls behind pauses the transfer: no piece and no end come while it is paused, the
// server is held back once the buffers are full, and after the pause the body arrives whole.
void TestPageFetcher::pauseHoldsBodyBack()
{
    // 32 MiB is far more than the buffers along the way can hold, so a pause that works must hold
    // the server itself back.
    const qint64 length = 32 * 1024 * 1024;
    HttpTestServer::Route generated;
    generated.generatedLength = length;
    HttpTestServer server;
    server.setRoute(PagePath, generated);
    PageFetcher fetcher;
    ResultSpy spy(fetcher);
    qint64 received = 0;
    int piecesWhilePaused = 0;
    bool paused = false;
    bool pausedOnce = false;
    // Counts pieces that arrive while paused and pauses once, when more than length / 8 = 4 MiB
    // have come.
    connect(&fetcher, &PageFetcher::received, this, [&](const QByteArray& piece) {
        piecesWhilePaused += paused ? 1 : 0;
        received += piece.size();
        if (received > length / 8 && !pausedOnce) {
            paused = pausedOnce = true;
            fetcher.setPaused(true);
        }
    });
    fetcher.start(server.url(QString::fromLatin1(PagePath)));
    // Waits, up to QTRY's default time, until the handler has paused the transfer.
    QTRY_VERIFY(pausedOnce);
    const qint64 receivedAtPause = received;
    QTest::qWait(300);
    QCOMPARE(piecesWhilePaused, 0);
    QCOMPARE(spy.count(), 0);
    // Fewer than 16 MiB have left the server during the pause; the number is printed if not.
    QVERIFY2(server.bodyBytesSent() < length / 2, QByteArray::number(server.bodyBytesSent()));
    QCOMPARE(received, receivedAtPause);

    // Cleared before resuming, so the pieces that follow are not counted as arriving during the
    // pause.
    paused = false;
    fetcher.setPaused(false);
    QVERIFY(spy.wait());
    QCOMPARE(spy.results(), Finished);
    QCOMPARE(spy.body(), HttpTestServer::generatedBody(0, length));
}

void TestPageFetcher::bodyLimit_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<bool>("accepted");

    // 1 MiB = 1048576 bytes. Exactly that many are accepted and one byte more is refused, whether
    // or not the length was announced.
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
    PageFetcher fetcher;
    // The same limit as in bodyLimit_data(), which the rows' lengths are built around.
    fetcher.setMaxBodyBytes(limit);

    const Report report = runTransfer(fetcher, server.url(QString::fromLatin1(PagePath)));
    if (accepted) {
        QCOMPARE(report.results, Finished);
        QCOMPARE(report.body.size(), length);
        QCOMPARE(report.body, HttpTestServer::generatedBody(0, length));
        return;
    }
    QCOMPARE(report.results, failedWith(Failure::ResponseTooLarge, QStringLiteral("Antwort zu groß")));
    // The transfer ends at once: the server's writes fail long before the whole body is out.
    QTRY_COMPARE(server.closedConnections(), 1);
    // Far below the 64 MiB of the huge rows: the fetcher stops reading instead of draining the
    // body.
    QVERIFY2(server.bodyBytesSent() < 16 * limit, QByteArray::number(server.bodyBytesSent()));
}

void TestPageFetcher::redirects_data()
{
    QTest::addColumn<int>("hops");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("relative") << 1 << false << Finished;
    QTest::newRow("absolute, same server") << 1 << true << Finished;
    QTest::newRow("five in a row") << 5 << false << Finished;
    QTest::newRow("six in a row") << 6 << true << failedWith(Failure::TooManyRedirects, "Zu viele Weiterleitungen");
}

void TestPageFetcher::redirects()
{
    QFETCH(int, hops);
    QFETCH(bool, absolute);
    QFETCH(QStringList, expected);
    HttpTestServer server;
    server.setRoute(PagePath, HttpTestServer::page("Seite", User.toUtf8(), Password.toUtf8()));
    // Builds the chain /hop1 → /hop2 → … → /hop<hops> → page. Odd hops answer 302 and even hops
    // 301, so hops = 2 gives /hop1 302 → /hop2 301 → page.
    for (int hop = 1; hop <= hops; ++hop) {
        const QByteArray next = hop == hops ? PagePath : "/hop" + QByteArray::number(hop + 1);
        // In absolute rows each Location is the server's full URL, otherwise just the path.
        const QByteArray location = absolute ? server.url(QString::fromLatin1(next)).toEncoded() : next;
        server.setRoute("/hop" + QByteArray::number(hop), HttpTestServer::redirect(location, hop % 2 ? 302 : 301));
    }
    PageFetcher fetcher;

    const Report report = runTransfer(fetcher, withCredentials(server.url(QStringLiteral("/hop1"))));
    QCOMPARE(report.results, expected);
    // Rows with too many redirects end here, after their failure was compared.
    if (expected != Finished) {
        return;
    }
    // Only the page's own body arrives, none of the redirects' small bodies before it.
    QCOMPARE(report.body, QByteArray("Seite"));
    QCOMPARE(server.requests().last().target, PagePath);
    // Credentials are still sent after several redirects that stay on the same server.
    QCOMPARE(server.requests().last().password, Password.toUtf8());
}

void TestPageFetcher::redirectToOtherServerGetsNoCredentials()
{
    HttpTestServer first;
    HttpTestServer other;
    first.setRoute(PagePath, HttpTestServer::page("Seite", User.toUtf8(), Password.toUtf8()));
    // Both servers listen on the same address but on different ports, so the redirect leads to
    // another server.
    first.setRoute("/weiter", HttpTestServer::redirect(other.url(QString::fromLatin1(PagePath)).toEncoded()));
    other.setRoute(PagePath, HttpTestServer::page("Fremd", User.toUtf8(), Password.toUtf8()));
    PageFetcher fetcher;

    // The other server requires the same credentials and gets none, so the transfer ends with its
    // 401.
    QCOMPARE(runTransfer(fetcher, withCredentials(first.url(QStringLiteral("/weiter")))).results,
             failedWith(401, QStringLiteral("Unauthorized")));
    // The redirect was followed, so the loop below does not pass on an empty list.
    QVERIFY(!other.requests().isEmpty());
    for (const HttpTestServer::Request& request : other.requests()) {
        QVERIFY(!request.hasCredentials);
    }
}

// The path each httpsUpgrade row sets up between the plain and the TLS server.
enum class Hop { PlainToTls, TlsToPlain, PlainToTlsToPlain, PlainToOtherHostsTls, PlainToUntrustedTls };
Q_DECLARE_METATYPE(Hop)

void TestPageFetcher::httpsUpgrade_data()
{
    QTest::addColumn<Hop>("hop");
    QTest::addColumn<QStringList>("expected");

    const QStringList refused = failedWith(Failure::RedirectRefused, "Weiterleitung abgelehnt");
    QTest::newRow("up to https on the same host") << Hop::PlainToTls << Finished;
    QTest::newRow("down to http") << Hop::TlsToPlain << refused;
    QTest::newRow("up, then back down") << Hop::PlainToTlsToPlain << refused;
    QTest::newRow("up to another host") << Hop::PlainToOtherHostsTls << refused;
    QTest::newRow("up to an untrusted certificate")
        << Hop::PlainToUntrustedTls << failedWith(Failure::SecureConnectionFailed, "Sichere Verbindung fehlgeschlagen");
}

// The credentials go to the server the user named and, after an upgrade, to the same host's https
// server; a redirect never takes them down to plain http or to another host.
void TestPageFetcher::httpsUpgrade()
{
    QFETCH(Hop, hop);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    // The certificate files live in the temporary folder, which stays alive until the test's end.
    const TestSupport::TestCertificate certificate = TestSupport::TestCertificate::make(folder.path());
    QVERIFY(!certificate.isNull());
    HttpTestServer plain;
    HttpTestServer tls(certificate.serverConfiguration());
    QVERIFY(tls.isListening());
    // Absolute URLs, the form Location headers need when the redirect changes scheme or port.
    const QByteArray tlsPage = tls.url(QString::fromLatin1(PagePath)).toEncoded();
    const QByteArray plainPage = plain.url(QString::fromLatin1(PagePath)).toEncoded();
    QUrl start = plain.url(QStringLiteral("/weiter"));
    switch (hop) {
    case Hop::PlainToTls:
    case Hop::PlainToUntrustedTls:
        plain.setRoute("/weiter", HttpTestServer::redirect(tlsPage, 301));
        break;
    case Hop::TlsToPlain:
        start = tls.url(QStringLiteral("/weiter"));
        tls.setRoute("/weiter", HttpTestServer::redirect(plainPage, 301));
        break;
    case Hop::PlainToTlsToPlain:
        plain.setRoute("/weiter", HttpTestServer::redirect(tls.url(QStringLiteral("/zurueck")).toEncoded(), 301));
        tls.setRoute("/zurueck", HttpTestServer::redirect(plainPage, 302));
        break;
    case Hop::PlainToOtherHostsTls:
        plain.setRoute("/weiter", HttpTestServer::redirect(QByteArray(tlsPage).replace("127.0.0.1", "localhost")));
        break;
    }
    const auto protectedPage = HttpTestServer::page("Seite", User.toUtf8(), Password.toUtf8());
    plain.setRoute(PagePath, protectedPage);
    tls.setRoute(PagePath, protectedPage);
    PageFetcher fetcher;
    // Every row but the untrusted one trusts the test certificate; in that row verification fails
    // and the transfer ends as SecureConnectionFailed.
    if (hop != Hop::PlainToUntrustedTls) {
        fetcher.setCaCertificates({certificate.certificate});
    }

    const Report report = runTransfer(fetcher, withCredentials(start));
    QCOMPARE(report.results, expected);
    if (expected == Finished) {
        QCOMPARE(report.body, QByteArray("Seite"));
        // After the upgrade the TLS server got the credentials.
        QCOMPARE(tls.requests().last().password, Password.toUtf8());
    }
    // In no row may the plain server serve the page itself, not even after a redirect back down.
    const bool plainPageAsked = std::any_of(plain.requests().cbegin(), plain.requests().cend(),
                                            [](const HttpTestServer::Request& r) { return r.path == PagePath; });
    QVERIFY(!plainPageAsked);
    // The plain server never sees credentials, neither at the start nor after a redirect back.
    for (const HttpTestServer::Request& request : plain.requests()) {
        QVERIFY(!request.hasCredentials);
    }
}

void TestPageFetcher::wholeTransferIsBounded()
{
    // Every piece comes well within the inactivity time-out, but the whole never ends in time.
    HttpTestServer server;
    // 1000 bytes, one byte per piece and each piece 50 apart, so every piece resets the inactivity
    // time-out.
    server.setRoute(PagePath, piecewise(HttpTestServer::page(QByteArray(1000, 'd')), 1, 50));
    PageFetcher fetcher;
    fetcher.setTimeout(1000);
    // A transfer limit of 600, below the inactivity time-out of 1000, so only the limit can end
    // this transfer.
    fetcher.setTransferLimit(600);
    QElapsedTimer clock;
    clock.start();

    const Report report = runTransfer(fetcher, server.url(QString::fromLatin1(PagePath)));
    QCOMPARE(report.results, failedWith(Failure::TransferTooLong, "Übertragung dauert zu lange"));
    // The limit ended the transfer well before 5000 ms had passed.
    QVERIFY2(clock.elapsed() < 5000, QByteArray::number(clock.elapsed()));
    // Fewer than the 1000 body bytes were sent, so the body could not have been completed.
    QVERIFY(server.bodyBytesSent() < 1000);
    QTRY_COMPARE(server.closedConnections(), 1);

    // The bound is per transfer: the next one starts its own.
    server.setRoute("/kurz", HttpTestServer::page("kurz"));
    // After this wait more than 600 have passed since the first transfer began, so a bound carried
    // over from it would end /kurz at once.
    QTest::qWait(400);
    QCOMPARE(runTransfer(fetcher, server.url(QStringLiteral("/kurz"))).results, Finished);
}

void TestPageFetcher::droppedTransferStaysSilent_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("startAgain");

    QTest::newRow("cancel while the body arrives") << QStringLiteral("http") << false;
    QTest::newRow("cancel before the scheme is refused") << QStringLiteral("ftp") << false;
    QTest::newRow("start again while the body arrives") << QStringLiteral("http") << true;
    QTest::newRow("start again before the scheme is refused") << QStringLiteral("ftp") << true;
}

void TestPageFetcher::droppedTransferStaysSilent()
{
    QFETCH(QString, scheme);
    QFETCH(bool, startAgain);
    const bool http = scheme == QLatin1String("http");
    HttpTestServer server;
    // 100000 bytes in 100-byte pieces keep the transfer busy long enough for cancel() or a new
    // start() to land in the middle of the body.
    server.setRoute(PagePath, piecewise(HttpTestServer::page(QByteArray(100000, 'x')), 100, 20));
    server.setRoute("/danach", HttpTestServer::page("danach"));
    QUrl url = server.url(QString::fromLatin1(PagePath));
    url.setScheme(scheme);
    PageFetcher fetcher;
    // A fresh fetcher starts out Idle.
    QCOMPARE(fetcher.state(), State::Idle);
    ResultSpy spy(fetcher);

    fetcher.start(url);
    QVERIFY(fetcher.isRunning());
    QCOMPARE(fetcher.state(), State::Running);
    if (http) {
        // For http, waits until at least 300 bytes are out, so the drop hits a body that is still
        // arriving; ftp rows drop the transfer before its refusal is reported.
        QTRY_VERIFY(server.bodyBytesSent() >= 300);
    }
    if (startAgain) {
        // The dropped transfer's pieces were handed on while it ran; what follows is the next one's.
        spy.forgetPieces();
        fetcher.start(server.url(QStringLiteral("/danach")));
        QVERIFY(fetcher.isRunning());
        QVERIFY(spy.wait());
        QCOMPARE(spy.results(), Finished);
        QCOMPARE(spy.body(), QByteArray("danach"));
    } else {
        fetcher.cancel();
        QVERIFY(!fetcher.isRunning());
        // cancel() returns the fetcher to Idle, not Failed.
        QCOMPARE(fetcher.state(), State::Idle);
    }
    // The dropped transfer's connection ends at once; after a restart the finished one's ends too,
    // since nothing outlives a transfer.
    if (http) {
        QTRY_COMPARE(server.closedConnections(), startAgain ? 2 : 1);
    }
    // Runs pending events, so a result the dropped transfer had already queued would show up
    // before the count.
    QCoreApplication::processEvents();
    // A restart shows only the second transfer's finished signal; a cancel shows nothing.
    QCOMPARE(spy.count(), startAgain ? 1 : 0);
    if (startAgain) {
        return;
    }

    // The fetcher still works after cancel().
    const Report next = runTransfer(fetcher, server.url(QStringLiteral("/danach")));
    QCOMPARE(next.results, Finished);
    QCOMPARE(next.body, QByteArray("danach"));
}

void TestPageFetcher::handlerMayStartNextTransfer_data()
{
    QTest::addColumn<HttpTestServer::Route>("first");
    QTest::addColumn<QStringList>("expected");

    // Inside the first handler the fetcher already reports the first transfer's end state and is
    // not running; the transfer started from there runs to its own end.
    QTest::newRow("after a failure") << HttpTestServer::status(500, "Internal Server Error")
                                     << QStringList{"failed 500 in state Failed", "finished zweite in state Finished"};
    QTest::newRow("after a body") << HttpTestServer::page("erste")
                                  << QStringList{"finished erste in state Finished",
                                                 "finished zweite in state Finished"};
}

void TestPageFetcher::handlerMayStartNextTransfer()
{
    QFETCH(HttpTestServer::Route, first);
    QFETCH(QStringList, expected);
    HttpTestServer server;
    server.setRoute("/first", first);
    server.setRoute("/second", HttpTestServer::page("zweite"));
    PageFetcher fetcher;
    QStringList seen;
    // Records each result with what the fetcher says of itself inside the handler, and starts the
    // second transfer from the first result's handler.
    const auto onResult = [&](const QString& result) {
        // valueToKey needs State registered with Qt's meta-object system and gives the
        // enumerator's name, such as "Failed".
        const char* state = QMetaEnum::fromType<State>().valueToKey(int(fetcher.state()));
        seen.append(result + QStringLiteral(" in state ") + QLatin1String(state));
        if (fetcher.isRunning()) {
            seen.append(QStringLiteral("still running"));
        }
        // Only the first result starts a transfer, so the second result does not start a third.
        if (seen.size() == 1) {
            fetcher.start(server.url(QStringLiteral("/second")));
        }
    };
    QByteArray body;
    connect(&fetcher, &PageFetcher::received, this, [&](const QByteArray& piece) { body += piece; });
    connect(&fetcher, &PageFetcher::finished, this,
            [&] { onResult(QStringLiteral("finished ") + QString::fromLatin1(std::exchange(body, {}))); });
    connect(&fetcher, &PageFetcher::failed, this, [&](int code, const QString&) {
        // Drops pieces of a failed transfer, so they do not end up in the next one's body.
        body.clear();
        onResult(QStringLiteral("failed %1").arg(code));
    });

    fetcher.start(server.url(QStringLiteral("/first")));
    QTRY_COMPARE(seen.size(), 2);
    // Lets any stray third result arrive before the comparison.
    QCoreApplication::processEvents();
    QCOMPARE(seen, expected);
    QVERIFY(!fetcher.isRunning());
    // After the second transfer the fetcher is Finished, not Idle.
    QCOMPARE(fetcher.state(), State::Finished);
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
    // This server acts as the HTTP proxy and serves the page for a request naming a host that
    // cannot be resolved.
    HttpTestServer proxy;
    proxy.setRoute(PagePath, HttpTestServer::page("\xfc"
                                                  "ber den Proxy"));
    PageFetcher fetcher;
    // Clears http_proxy on every way out of the test, including a failed check, so later tests do
    // not inherit it.
    const auto restore = qScopeGuard([] { qunsetenv("http_proxy"); });
    if (fromEnvironment) {
        // The proxy is given only through http_proxy, so the fetcher must take the environment's
        // proxy setting.
        qputenv("http_proxy", QByteArrayLiteral("http://127.0.0.1:") + QByteArray::number(proxy.port()));
    } else {
        fetcher.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port()));
    }
    // The host is never resolved here: only the proxy sees it.
    const QString host = unresolvableHost();

    const Report report = runTransfer(fetcher, QUrl(QStringLiteral("http://%1/logs/traffic.html").arg(host)));
    QCOMPARE(report.results, Finished);
    QCOMPARE(report.body, QByteArray("\xfc"
                                     "ber den Proxy"));
    // Exactly one request, so nothing went to the host directly.
    QCOMPARE(proxy.requests().size(), 1);
    // The proxy gets the absolute form of the URL as its request target, with the unresolved host
    // name in it.
    QCOMPARE(proxy.requests().first().target, "http://" + host.toLatin1() + PagePath);
}

void TestPageFetcher::nginxEndToEnd()
{
    const QByteArray page = testPage();
    QVERIFY(!page.isEmpty());
    const QString password = QStringLiteral("Gehe1m-ä!");
    // A real nginx with a single user whose password is not ASCII only.
    NginxServer nginx(User, password);
    QVERIFY(nginx.putFile(QStringLiteral("logs/traffic.html"), page));
    QVERIFY2(nginx.start(), qPrintable(nginx.errorString()));
    PageFetcher fetcher;

    const Report report = runTransfer(fetcher, withCredentials(nginx.url(), User, password));
    QCOMPARE(report.results, Finished);
    QCOMPARE(report.body, page);

    // The password differs in a single non-ASCII character and is refused, so non-ASCII characters
    // are not folded to ASCII on the way.
    QCOMPARE(runTransfer(fetcher, withCredentials(nginx.url(), User, QStringLiteral("Gehe1m-a!"))).results,
             failedWith(401, QStringLiteral("Unauthorized")));
}

// A web host whose user file was written one byte a character, in Windows-1252.
void TestPageFetcher::nginxWithWindows1252UserFile()
{
    const QString user = QStringLiteral("Jürgen");
    const QString password = QStringLiteral("Grüße€");
    NginxServer nginx(user, password);
    // The user file holds the credentials in Windows-1252, so only the fetcher's second,
    // Windows-1252 answer can be accepted.
    nginx.setCredentialEncoding(NginxServer::CredentialEncoding::Windows1252);
    QVERIFY(nginx.putFile(QStringLiteral("logs/traffic.html"), testPage()));
    QVERIFY2(nginx.start(), qPrintable(nginx.errorString()));
    PageFetcher fetcher;

    QCOMPARE(runTransfer(fetcher, withCredentials(nginx.url(), user, password)).results, Finished);
    // The wrong password also draws both answers before 401 is reported.
    QCOMPARE(runTransfer(fetcher, withCredentials(nginx.url(), user, QStringLiteral("Grüße"))).results,
             failedWith(401, QStringLiteral("Unauthorized")));
    // Each check: the challenge, the UTF-8 answer and the Windows-1252 answer.
    QCOMPARE(nginx.requestCount(QStringLiteral("/logs/traffic.html")), 2 * 3);
}

// A real server that sends its plain http visitors on to https with "return 301 https://...".
void TestPageFetcher::nginxUpgradeToHttps()
{
    QTemporaryDir folder;
    const TestSupport::TestCertificate certificate = TestSupport::TestCertificate::make(folder.path());
    QVERIFY(!certificate.isNull());
    NginxServer nginx(User, Password);
    QVERIFY(nginx.putFile(QStringLiteral("logs/traffic.html"), testPage()));
    // nginx answers plain http with a 301 to https and serves the page only over TLS with this
    // certificate.
    nginx.redirectToHttps(certificate.certificateFile, certificate.keyFile);
    QVERIFY2(nginx.start(), qPrintable(nginx.errorString()));
    PageFetcher fetcher;
    // Trusts the test certificate so the upgraded connection verifies.
    fetcher.setCaCertificates({certificate.certificate});

    const Report report = runTransfer(fetcher, withCredentials(nginx.url()));
    QCOMPARE(report.results, Finished);
    QCOMPARE(report.body, testPage());
    // After the upgrade a wrong password still ends in 401, so the TLS side checks credentials
    // too.
    QCOMPARE(runTransfer(fetcher, withCredentials(nginx.url(), User, QStringLiteral("falsch"))).results,
             failedWith(401, QStringLiteral("Unauthorized")));
}

// QTEST_GUILESS_MAIN builds a main() on QCoreApplication, which the event loops and processEvents
// calls above rely on.
QTEST_GUILESS_MAIN(TestPageFetcher)
#include "tst_pagefetcher.moc"
