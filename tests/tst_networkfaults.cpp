// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chartcontrol.h"
#include "fakeprobe.h"
#include "httptestserver.h"
#include "modalanswer.h"
#include "net/pagefetcher.h"
#include "settings/appsettings.h"
#include "trafficpages.h"
#include "window/mainwindow.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

Q_DECLARE_METATYPE(HttpTestServer::Route)

// What the user meets when the web host's server, or the way to it, misbehaves: the real window,
// a good check first, then one fault per row over a real socket on 127.0.0.1.
namespace {

const QByteArray StatisticsPath = "/logs/traffic.html";
const QByteArray User = "web123";
const QByteArray Password = "geheim";
const QString RefusalText = QStringLiteral("Bei den erhaltenen Daten handelt es sich offenbar nicht um Ihre "
                                           "Web-Statistik.\n\nBitte überprüfen Sie Domain-Namen, Login, Passwort "
                                           "und ggf. auch Ihre Verbindung.");

// Where the faulty check goes instead of the test server's own address.
enum class Target {
    TestServer,
    ClosedPort,  ///< a port on 127.0.0.1 where nothing listens
    UnknownHost, ///< a well-formed name that no resolver can answer, see unresolvableHost()
};

// Four labels of the longest length allowed, under the reserved ".invalid": a valid address for
// the window and the URL, but longer than the 255 bytes a name may take in a DNS query, so the
// resolver gives up without asking any name server.
QString unresolvableHost()
{
    const QString label(63, QLatin1Char('x'));
    return QStringList{label, label, label, label, QStringLiteral("invalid")}.join(QLatin1Char('.'));
}

} // namespace

Q_DECLARE_METATYPE(Target)

namespace {

// Short enough for the test, long enough that a server sending a byte a second never runs into the
// inactivity limit before the whole transfer's bound.
constexpr int InactivityLimitMs = 3000;
constexpr int TransferLimitMs = 5000;
constexpr qint64 BodyLimit = 1024 * 1024;
// A refusal must come within this, whatever the server does.
constexpr int RefusalBoundMs = TransferLimitMs + 4000;

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= static_cast<uchar>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// qCompress writes four bytes of length, then a zlib stream: two bytes of header, the raw deflate
// data and four bytes of checksum.
QByteArray zlibStream(const QByteArray& data)
{
    return qCompress(data, 9).mid(4);
}

QByteArray rawDeflate(const QByteArray& data)
{
    const QByteArray zlib = zlibStream(data);
    return zlib.mid(2, zlib.size() - 6);
}

QByteArray gzipped(const QByteArray& data)
{
    const QByteArray header("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    return header + rawDeflate(data) + littleEndian32(crc32(data)) + littleEndian32(quint32(data.size()));
}

HttpTestServer::Route encodedPage(const QByteArray& encoding, const QByteArray& encodedBody)
{
    HttpTestServer::Route route = HttpTestServer::page(encodedBody, User, Password);
    route.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=iso-8859-1")));
    route.headers.append(qMakePair(QByteArray("Content-Encoding"), encoding));
    return route;
}

// The page the faulty server sends when it sends a page at all: other figures than the good one,
// so that a chart of it could never be mistaken for the earlier one.
QByteArray otherPage()
{
    return trafficPage({{"Dezember 2026", "12,50 MB"}, {"November 2026", "34,75 MB"}});
}

QStringList otherPageRows()
{
    return {"  november 2026=34.75/1000", "  dezember 2026=12.5/1000"};
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestNetworkFaults : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void faultIsRefusedAndChangesNothing_data();
    void faultIsRefusedAndChangesNothing();
    void encodedPageIsDecoded_data();
    void encodedPageIsDecoded();

private:
    std::unique_ptr<MainWindow> windowAfterGoodCheck(HttpTestServer& server);
    QString domainOf(const HttpTestServer& server) const { return QStringLiteral("127.0.0.1:%1").arg(server.port()); }
    void setDomain(MainWindow& form, const QString& domain);
    void pressCheck(MainWindow& form)
    {
        QTest::mouseClick(form.findChild<QPushButton*>("checkButton"), Qt::LeftButton);
    }
    QStringList chartRows(MainWindow& form) const;
    QMessageBox* openBox(const MainWindow& form) const;
    QByteArray storedFiles() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
    FakeProbe m_probe;
};

void TestNetworkFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = m_dir->filePath(QStringLiteral("Pegelwart.INI"));
    m_probe = FakeProbe();
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
}

void TestNetworkFaults::cleanup()
{
    cancelPendingAnswers();
    m_dir.reset();
}

// The window as the user has it after entering the account and one good check: the fields stored
// in the INI file, an option in the settings file, the chart showing the sample page.
std::unique_ptr<MainWindow> TestNetworkFaults::windowAfterGoodCheck(HttpTestServer& server)
{
    server.setRoute(StatisticsPath, HttpTestServer::page(samplePage(), User, Password));
    auto form = std::make_unique<MainWindow>(StartMode::Interactive, m_probe, m_ini);
    form->load();
    form->show();
    form->ticker().stop();
    form->pageTransfer().setTimeout(InactivityLimitMs);
    form->pageTransfer().setTransferLimit(TransferLimitMs);
    form->pageTransfer().setMaxBodyBytes(BodyLimit);
    const std::pair<AccountField, QString> fields[] = {{AccountField::Domain, domainOf(server)},
                                                       {AccountField::Limit, QStringLiteral("1000")},
                                                       {AccountField::Login, QString::fromUtf8(User)},
                                                       {AccountField::Password, QString::fromUtf8(Password)}};
    for (const auto& [field, text] : fields) {
        form->setAccountText(field, text);
        if (!form->panel().storeAccountField(field)) {
            return nullptr;
        }
    }
    QTest::mouseClick(form->findChild<QCheckBox*>("autoStopCheckBox"), Qt::LeftButton);
    if (!QFile::exists(m_ini) || !QFile::exists(AppSettings::appSettingsFile())) {
        return nullptr;
    }

    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    pressCheck(*form);
    if (!QTest::qWaitFor([&] { return evaluated.count() == 1; }, 5000) || chartRows(*form).size() != 6) {
        return nullptr;
    }
    return form;
}

void TestNetworkFaults::setDomain(MainWindow& form, const QString& domain)
{
    form.setAccountText(AccountField::Domain, domain);
    form.panel().storeAccountField(AccountField::Domain);
}

QStringList TestNetworkFaults::chartRows(MainWindow& form) const
{
    const ChartControl& chart = form.chartControl();
    QStringList rows;
    if (!chart.isChartVisible()) {
        return rows;
    }
    for (int row = 1; row <= chart.rowCount(); ++row) {
        rows << QStringLiteral("%1=%2/%3").arg(chart.rowLabel(row)).arg(chart.value(row, 1)).arg(chart.value(row, 2));
    }
    return rows;
}

QMessageBox* TestNetworkFaults::openBox(const MainWindow& form) const
{
    for (QMessageBox* box : form.findChildren<QMessageBox*>()) {
        if (box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

QByteArray TestNetworkFaults::storedFiles() const
{
    return fileBytes(m_ini) + '\0' + fileBytes(AppSettings::appSettingsFile());
}

void TestNetworkFaults::faultIsRefusedAndChangesNothing_data()
{
    QTest::addColumn<Target>("target");
    QTest::addColumn<HttpTestServer::Route>("route");
    QTest::addColumn<int>("code");      // the code in the error report; 0: a page arrived, no report
    QTest::addColumn<QString>("cause"); // the line under the refusal

    using Route = HttpTestServer::Route;
    const Route none;
    QTest::newRow("connection refused") << Target::ClosedPort << none << 1
                                        << "Ursache: Server antwortet nicht (Verbindung abgelehnt)";
    QTest::newRow("unknown host") << Target::UnknownHost << none << 3
                                  << "Ursache: Server nicht gefunden – bitte den Domain-Namen prüfen";

    Route silent;
    silent.stall = true;
    QTest::newRow("accepts, never answers")
        << Target::TestServer << silent << 4 << "Ursache: Server antwortet nicht (Zeitüberschreitung)";
    Route headOnly = HttpTestServer::page(otherPage(), User, Password);
    headOnly.stallAfterHead = true;
    QTest::newRow("headers, then silence")
        << Target::TestServer << headOnly << 4 << "Ursache: Server antwortet nicht (Zeitüberschreitung)";
    Route dripping = HttpTestServer::page(otherPage(), User, Password);
    dripping.pieceSize = 1;
    dripping.pieceDelay = 1000;
    QTest::newRow("a byte a second") << Target::TestServer << dripping << 1001
                                     << "Ursache: Übertragung dauert zu lange";
    Route cut = HttpTestServer::page(otherPage(), User, Password);
    cut.announcedLength = otherPage().size() + 500;
    QTest::newRow("cut mid-body") << Target::TestServer << cut << 2
                                  << "Ursache: Verbindung während der Übertragung unterbrochen";

    QTest::newRow("401 wrong password") << Target::TestServer << HttpTestServer::page(otherPage(), User, "anderes")
                                        << 401
                                        << "Ursache: Anmeldung abgelehnt (401) – bitte Login und Passwort prüfen";
    QTest::newRow("403") << Target::TestServer << HttpTestServer::status(403, "Forbidden", "Verboten") << 403
                         << "Ursache: Zugriff verweigert (403) – bitte Login und Passwort prüfen";
    QTest::newRow("404") << Target::TestServer << HttpTestServer::status(404, "Not Found", "Nicht da") << 404
                         << "Ursache: Seite nicht gefunden (404) – bitte den Domain-Namen prüfen";
    QTest::newRow("500") << Target::TestServer << HttpTestServer::status(500, "Internal Server Error", "Kaputt") << 500
                         << "Ursache: Fehler auf dem Server (500)";

    Route large = HttpTestServer::page({}, User, Password);
    large.generatedLength = 3 * BodyLimit;
    QTest::newRow("above the limit, announced")
        << Target::TestServer << large << 1000 << "Ursache: Antwort zu groß für eine Web-Statistik";
    Route largeUnannounced = large;
    largeUnannounced.contentLength = false;
    QTest::newRow("above the limit, unannounced")
        << Target::TestServer << largeUnannounced << 1000 << "Ursache: Antwort zu groß für eine Web-Statistik";
    Route endless = HttpTestServer::page({}, User, Password);
    endless.chunked = true;
    endless.endless = true;
    endless.pieceSize = 4096;
    QTest::newRow("endless chunked") << Target::TestServer << endless << 1000
                                     << "Ursache: Antwort zu groß für eine Web-Statistik";
    Route bomb = encodedPage("gzip", gzipped(QByteArray(4 * BodyLimit, 'a')));
    QTest::newRow("gzip above the limit once decoded")
        << Target::TestServer << bomb << 1000 << "Ursache: Antwort zu groß für eine Web-Statistik";

    QTest::newRow("gzip named, plain page sent")
        << Target::TestServer << encodedPage("gzip", otherPage()) << 399 << "Ursache: Fehlerhafte Antwort des Servers";
    QTest::newRow("gzip broken off") << Target::TestServer
                                     << encodedPage("gzip", gzipped(otherPage()).left(60) + "kaputt") << 399
                                     << "Ursache: Fehlerhafte Antwort des Servers";
    // An encoding the client did not ask for reaches the reading as it is, which finds no table in it.
    QTest::newRow("unknown encoding") << Target::TestServer << encodedPage("x-unbekannt", gzipped(otherPage())) << 0
                                      << "Ursache: Die Seite enthält keine lesbare Traffic-Tabelle";

    QTest::newRow("redirect to itself") << Target::TestServer << HttpTestServer::redirect(StatisticsPath) << 10
                                        << "Ursache: Zu viele Weiterleitungen";

    Route banner;
    banner.raw = "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n";
    // Qt drops a connection whose answer does not begin like HTTP and reports it as closed.
    QTest::newRow("not HTTP, stays open")
        << Target::TestServer << banner << 2 << "Ursache: Verbindung während der Übertragung unterbrochen";
    Route noise;
    noise.raw = QByteArray("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\xff\xfe binary \x00\x01\x02", 24);
    noise.closeAfterRaw = true;
    QTest::newRow("not HTTP, closes") << Target::TestServer << noise << 2
                                      << "Ursache: Verbindung während der Übertragung unterbrochen";
}

void TestNetworkFaults::faultIsRefusedAndChangesNothing()
{
    QFETCH(Target, target);
    QFETCH(HttpTestServer::Route, route);
    QFETCH(int, code);
    QFETCH(QString, cause);

    HttpTestServer server;
    auto form = windowAfterGoodCheck(server);
    QVERIFY(form);
    const QStringList goodRows = chartRows(*form);
    if (target == Target::ClosedPort) {
        setDomain(*form, QStringLiteral("127.0.0.1:%1").arg(HttpTestServer::closedPort()));
    } else if (target == Target::UnknownHost) {
        setDomain(*form, unresolvableHost());
    } else {
        server.setRoute(StatisticsPath, route);
    }
    const QByteArray filesBefore = storedFiles();
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);

    QElapsedTimer clock;
    clock.start();
    pressCheck(*form);
    QTRY_VERIFY_WITH_TIMEOUT(openBox(*form), RefusalBoundMs);
    QVERIFY2(clock.elapsed() < RefusalBoundMs, qPrintable(QString::number(clock.elapsed())));
    QMessageBox* box = openBox(*form);
    QCOMPARE(box->text(), RefusalText + QStringLiteral("\n\n") + cause);
    if (code == 0) {
        QCOMPARE(box->detailedText(), QString());
    } else {
        QVERIFY2(box->detailedText().startsWith(QStringLiteral("Fehlerbericht: %1: ").arg(code)),
                 qPrintable(box->detailedText()));
    }
    QVERIFY(!box->detailedText().contains(QString::fromUtf8(Password)));
    QCOMPARE(form->findChild<QLabel*>("statusLabel")->text(), QStringLiteral(" Daten können nicht ausgewertet werden"));

    // Nothing of the fault reached the chart or the stored settings.
    QCOMPARE(chartRows(*form), goodRows);
    QCOMPARE(evaluated.count(), 0);
    QVERIFY(!form->pageTransfer().isRunning());
    QCOMPARE(storedFiles(), filesBefore);

    // The window goes on: the box closes, and the next check against a good server shows its page.
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!openBox(*form));
    QCOMPARE(form->check().stage(), CheckStage::Idle);
    server.setRoute(StatisticsPath, HttpTestServer::page(otherPage(), User, Password));
    setDomain(*form, domainOf(server));
    pressCheck(*form);
    QTRY_COMPARE(evaluated.count(), 1);
    QCOMPARE(chartRows(*form), otherPageRows());
    QVERIFY(!openBox(*form));
    QVERIFY(!form->isUnloaded());
}

void TestNetworkFaults::encodedPageIsDecoded_data()
{
    QTest::addColumn<HttpTestServer::Route>("route");
    QTest::newRow("gzip") << encodedPage("gzip", gzipped(otherPage()));
    QTest::newRow("deflate (zlib)") << encodedPage("deflate", zlibStream(otherPage()));
    // Sent by servers that read "deflate" as the bare compressed data, without the zlib frame.
    QTest::newRow("deflate (raw)") << encodedPage("deflate", rawDeflate(otherPage()));
}

// A compressed page with its Content-Encoding is charted like a plain one; its bytes are never
// read as the page itself.
void TestNetworkFaults::encodedPageIsDecoded()
{
    QFETCH(HttpTestServer::Route, route);
    HttpTestServer server;
    auto form = windowAfterGoodCheck(server);
    QVERIFY(form);
    server.setRoute(StatisticsPath, route);
    const QByteArray filesBefore = storedFiles();
    QSignalSpy evaluated(&form->check(), &TrafficCheck::evaluated);
    pressCheck(*form);
    QTRY_VERIFY_WITH_TIMEOUT(evaluated.count() == 1 || openBox(*form), RefusalBoundMs);
    if (QMessageBox* box = openBox(*form)) {
        QFAIL(qPrintable(box->text() + QLatin1Char('\n') + box->detailedText()));
    }
    QCOMPARE(chartRows(*form), otherPageRows());
    QCOMPARE(storedFiles(), filesBefore);
    // The client asked for what it can decode; the server did not force it.
    QVERIFY(server.requests().constLast().headers.value("accept-encoding").contains(route.headers.last().second));
}

QTEST_MAIN(TestNetworkFaults)
#include "tst_networkfaults.moc"
