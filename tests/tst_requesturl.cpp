// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/proxyinput.h"
#include "check/requesturl.h"

#include <QTest>

// The address of the statistics page is built from its parts: nothing typed into the account
// fields may change which host receives the credentials.
class TestRequestUrl : public QObject
{
    Q_OBJECT
private slots:
    void buildsFromParts_data();
    void buildsFromParts();
    void refusesDomainsThatAreNoHost_data();
    void refusesDomainsThatAreNoHost();
    void proxyAnswer_data();
    void proxyAnswer();
};

void TestRequestUrl::buildsFromParts_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("plain") << "www.beispiel.de"
                           << "web1"
                           << "geheim"
                           << "http"
                           << "www.beispiel.de" << -1;
    QTest::newRow("port") << "127.0.0.1:8080"
                          << "web1"
                          << "geheim"
                          << "http"
                          << "127.0.0.1" << 8080;
    QTest::newRow("https") << "https://www.beispiel.de"
                           << "a"
                           << "b"
                           << "https"
                           << "www.beispiel.de" << -1;
    QTest::newRow("HTTPS upper case") << "HTTPS://www.beispiel.de"
                                      << "a"
                                      << "b"
                                      << "https"
                                      << "www.beispiel.de" << -1;
    QTest::newRow("http and slash") << "http://www.beispiel.de/"
                                    << "a"
                                    << "b"
                                    << "http"
                                    << "www.beispiel.de" << -1;
    QTest::newRow("ipv6") << "[::1]:81"
                          << "a"
                          << "b"
                          << "http"
                          << "::1" << 81;
    QTest::newRow("blanks around, as pasted") << " \thttps://www.beispiel.de/ \n"
                                              << "a"
                                              << "b"
                                              << "https"
                                              << "www.beispiel.de" << -1;
    QTest::newRow("colon and at in login") << "www.beispiel.de"
                                           << "a:b@evil.example"
                                           << "x"
                                           << "http"
                                           << "www.beispiel.de" << -1;
    QTest::newRow("password with at slash hash") << "www.beispiel.de"
                                                 << "web1"
                                                 << "p@ss/w#rd?x"
                                                 << "http"
                                                 << "www.beispiel.de" << -1;
    QTest::newRow("backslash and escapes") << "www.beispiel.de"
                                           << "web1"
                                           << "a\\nb\\\\c%41"
                                           << "http"
                                           << "www.beispiel.de" << -1;
    QTest::newRow("umlaut") << "www.beispiel.de"
                            << "mü"
                            << "pässwört"
                            << "http"
                            << "www.beispiel.de" << -1;
}

void TestRequestUrl::buildsFromParts()
{
    QFETCH(QString, domain);
    QFETCH(QString, login);
    QFETCH(QString, password);
    const QUrl url = buildRequestUrl(domain, login, password);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    QTEST(url.scheme(), "scheme");
    QTEST(url.host(), "host");
    QTEST(url.port(), "port");
    QCOMPARE(url.path(), QStringLiteral("/logs/traffic.html"));
    QCOMPARE(url.userName(QUrl::FullyDecoded), login);
    QCOMPARE(url.password(QUrl::FullyDecoded), password);
    QVERIFY(!url.hasQuery());
    QVERIFY(!url.hasFragment());
    // What goes on the wire reads back to the same parts.
    const QUrl again(url.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    QCOMPARE(again.host(), url.host());
    QCOMPARE(again.password(QUrl::FullyDecoded), password);
}

void TestRequestUrl::refusesDomainsThatAreNoHost_data()
{
    QTest::addColumn<QString>("domain");
    QTest::newRow("empty") << "";
    QTest::newRow("user info in domain") << "evil.example@www.beispiel.de";
    QTest::newRow("path in domain") << "www.beispiel.de/other";
    QTest::newRow("blank in host") << "www.bei spiel.de";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("blank inside after trimming") << " www.beispiel.de :80 ";
    QTest::newRow("port not a number") << "www.beispiel.de:http";
    QTest::newRow("port out of range") << "www.beispiel.de:70000";
    QTest::newRow("backslash") << "www.beispiel.de\\x";
    QTest::newRow("only scheme") << "https://";
}

void TestRequestUrl::refusesDomainsThatAreNoHost()
{
    QFETCH(QString, domain);
    QVERIFY(!buildRequestUrl(domain, QStringLiteral("a"), QStringLiteral("b")).isValid());
}

void TestRequestUrl::proxyAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("port");
    const int empty = int(ProxyAnswer::Kind::Empty);
    const int ok = int(ProxyAnswer::Kind::Accepted);
    const int refused = int(ProxyAnswer::Kind::Refused);

    QTest::newRow("empty") << "" << empty << "" << 0;
    QTest::newRow("blanks only") << "   " << empty << "" << 0;
    QTest::newRow("name and port") << "proxy:8080" << ok << "proxy" << 8080;
    QTest::newRow("blanks around") << "  proxy:8080  " << ok << "proxy" << 8080;
    QTest::newRow("no name") << ":8080" << refused << "" << 0;
    QTest::newRow("port 1") << "proxy:1" << refused << "" << 0;
    QTest::newRow("port 2") << "proxy:2" << ok << "proxy" << 2;
    QTest::newRow("port 32767") << "proxy:32767" << ok << "proxy" << 32767;
    QTest::newRow("port 32768") << "proxy:32768" << ok << "proxy" << 32768;
    QTest::newRow("port 65535") << "proxy:65535" << ok << "proxy" << 65535;
    QTest::newRow("port 65536") << "proxy:65536" << refused << "" << 0;
    QTest::newRow("fraction cut") << "proxy:8080.9" << ok << "proxy" << 8080;
    QTest::newRow("blank before port") << "proxy: 8080" << ok << "proxy" << 8080;
    QTest::newRow("second colon") << "proxy:8080:x" << ok << "proxy" << 8080;
    QTest::newRow("letters") << "proxy:abc" << refused << "" << 0;
    QTest::newRow("no colon") << "proxy" << refused << "" << 0;
    QTest::newRow("blank before colon stays") << "proxy :3128" << ok << "proxy " << 3128;
    QTest::newRow("huge port") << "proxy:99999999999999999999" << refused << "" << 0;
}

void TestRequestUrl::proxyAnswer()
{
    QFETCH(QString, answer);
    const ProxyAnswer parsed = parseProxyAnswer(answer);
    QTEST(int(parsed.kind), "kind");
    QTEST(parsed.name, "name");
    QTEST(parsed.port, "port");
}

QTEST_GUILESS_MAIN(TestRequestUrl)
#include "tst_requesturl.moc"
