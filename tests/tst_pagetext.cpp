#include "util/pagetext.h"

#include <QTest>

// The received page's text in the character set that the server or the page declares.
class TestPageText : public QObject
{
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
};

void TestPageText::decode_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");

    const QByteArray utf8 = "<td>m\xC3\xA4rz 2026</td><td>\xE2\x82\xAC</td>";
    const QByteArray cp1252 = "<td>m\xE4rz 2026</td><td>\x80</td>";
    const QString text = QStringLiteral("<td>märz 2026</td><td>€</td>");
    const QByteArray metaUtf8 = "<html><head><META Charset=\"utf-8\"></head>";
    const QByteArray httpEquivUtf8 =
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>";

    QTest::newRow("header") << QByteArray("text/html; charset=UTF-8") << utf8 << text;
    QTest::newRow("header, quoted") << QByteArray("text/html;charset=\"utf-8\"") << utf8 << text;
    QTest::newRow("header, Windows-1252") << QByteArray("text/html; charset=windows-1252") << cp1252 << text;
    QTest::newRow("header, Latin-1 read as Windows-1252")
        << QByteArray("text/html; charset=ISO-8859-1") << cp1252 << text;
    QTest::newRow("meta charset") << QByteArray("text/html") << metaUtf8 + utf8 << QString::fromUtf8(metaUtf8) + text;
    QTest::newRow("meta http-equiv") << QByteArray() << httpEquivUtf8 + utf8 << QString::fromUtf8(httpEquivUtf8) + text;
    QTest::newRow("header before meta") << QByteArray("text/html; charset=windows-1252")
                                        << "<meta charset=\"utf-8\">" + cp1252 << "<meta charset=\"utf-8\">" + text;
    QTest::newRow("byte order mark") << QByteArray() << "\xEF\xBB\xBF" + utf8 << text;
    QTest::newRow("none") << QByteArray("text/html") << cp1252 << text;
    QTest::newRow("unknown name") << QByteArray("text/html; charset=x-unbekannt") << cp1252 << text;
    QTest::newRow("meta too late") << QByteArray() << QByteArray(1100, ' ') + metaUtf8 + cp1252
                                   << QString(1100, u' ') + QString::fromUtf8(metaUtf8) + text;
    QTest::newRow("word charset in a text") << QByteArray() << "<meta name=\"charset\" content=\"x\">" + cp1252
                                            << "<meta name=\"charset\" content=\"x\">" + text;
}

void TestPageText::decode()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QTEST(PageText::decode(body, contentType), "text");
}

QTEST_GUILESS_MAIN(TestPageText)
#include "tst_pagetext.moc"
