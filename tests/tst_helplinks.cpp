// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/helplinks.h"
#include "desktop/maker.h"
#include "recordingopener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace HelpLinks;
using namespace TestSupport;

// The help search over real folders, the banner rule by date and the opening of documents.
class TestHelpLinks : public QObject
{
    Q_OBJECT
private slots:
    void candidatesInOrder();
    void firstExistingCandidateWins_data();
    void firstExistingCandidateWins();
    void programFolderBeforeDataFolder();
    void fileExists_data();
    void fileExists();
    void linkImageByAge_data();
    void linkImageByAge();
    void documentsAndPagesOpenThroughTheOpener();
    void showHelp();

private:
    // Creates the file at path with a short HTML body, making any missing parent folders first. A
    // failed open records a test failure but returns only from this helper, so the calling test
    // keeps running.
    static void touch(const QString& path);
};

void TestHelpLinks::touch(const QString& path)
{
    // Making the parent folders lets a nested candidate such as "hilfe/index.htm" be created in
    // one call.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
}

void TestHelpLinks::candidatesInOrder()
{
    // The expected order puts the folder itself before its "hilfe" subfolder, "index" before
    // "hilfe", and ".htm" before ".html" for each name. The data rows below rely on this order.
    const QStringList expected{QStringLiteral("index.htm"),       QStringLiteral("index.html"),
                               QStringLiteral("hilfe.htm"),       QStringLiteral("hilfe.html"),
                               QStringLiteral("hilfe/index.htm"), QStringLiteral("hilfe/index.html"),
                               QStringLiteral("hilfe/hilfe.htm"), QStringLiteral("hilfe/hilfe.html")};
    QCOMPARE(helpFileCandidates(), expected);
}

void TestHelpLinks::firstExistingCandidateWins_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected");
    // With no files the search must return a null string, not the folder path.
    QTest::newRow("none") << QStringList() << QStringList() << QString();
    QTest::newRow("program folder before subfolder")
        << QStringList{QStringLiteral("hilfe/index.htm"), QStringLiteral("index.htm")} << QStringList()
        << QStringLiteral("index.htm");
    // The last candidate in the order is still found when it is the only file present.
    QTest::newRow("only the eighth") << QStringList{QStringLiteral("hilfe/hilfe.html")} << QStringList()
                                     << QStringLiteral("hilfe/hilfe.html");
    // Both spellings exist, so the earlier ".htm" candidate is chosen over the file created first.
    QTest::newRow("htm before html") << QStringList{QStringLiteral("hilfe.html"), QStringLiteral("hilfe.htm")}
                                     << QStringList() << QStringLiteral("hilfe.htm");
    QTest::newRow("index before hilfe") << QStringList{QStringLiteral("hilfe.htm"), QStringLiteral("index.html")}
                                        << QStringList() << QStringLiteral("index.html");
    // A folder named "index.htm" comes before "index.html" in the order but must not match. The
    // search has to look for files, not for any path.
    QTest::newRow("a folder named like a candidate is passed over")
        << QStringList{QStringLiteral("index.html")} << QStringList{QStringLiteral("index.htm")}
        << QStringLiteral("index.html");
}

void TestHelpLinks::firstExistingCandidateWins()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    for (const QString& file : files) {
        touch(dir.filePath(file));
    }
    for (const QString& folder : folders) {
        QVERIFY(QDir(dir.path()).mkpath(folder));
    }
    // Folders are passed with a trailing slash. A result is the folder string joined directly to
    // the candidate, for example "<tmp>/" + "index.htm".
    const QString app = dir.path() + QLatin1Char('/');
    QCOMPARE(findHelpFile({app}), expected.isEmpty() ? QString() : app + expected);
}

void TestHelpLinks::programFolderBeforeDataFolder()
{
    // An installed program keeps its help in its data folder; one beside the program still wins.
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    // For a folder named "bin", helpFolders gives two entries: the given folder first, then one
    // under the sibling "share" folder. Only that prefix of the second entry is checked.
    const QStringList folders = helpFolders(bin + QLatin1Char('/'));
    QCOMPARE(folders.size(), 2);
    QCOMPARE(folders.first(), bin + QLatin1Char('/'));
    QVERIFY2(folders.last().startsWith(dir.path() + QStringLiteral("/share/")), qPrintable(folders.last()));
    QCOMPARE(findHelpFile(folders), QString());

    // A file in the data folder alone is found there.
    touch(folders.last() + QStringLiteral("hilfe/index.html"));
    QCOMPARE(findHelpFile(folders), folders.last() + QStringLiteral("hilfe/index.html"));
    // The program folder now has the last candidate name while the data folder has an earlier one,
    // yet the program folder wins. Folder order outranks candidate order.
    touch(bin + QStringLiteral("/hilfe/hilfe.html"));
    QCOMPARE(findHelpFile(folders), bin + QStringLiteral("/hilfe/hilfe.html"));
}

void TestHelpLinks::fileExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("ordinary file") << QStringLiteral("index.htm") << true;
    QTest::newRow("empty path") << QString() << false;
    QTest::newRow("missing") << QStringLiteral("fehlt.htm") << false;
    QTest::newRow("folder") << QStringLiteral("ordner") << false;
    // A hidden file counts as absent although touch creates it in this test.
    QTest::newRow("hidden file") << QStringLiteral(".versteckt.htm") << false;
    // A path that continues below a regular file is absent, not an error.
    QTest::newRow("below a file") << QStringLiteral("index.htm/index.htm") << false;
}

void TestHelpLinks::fileExists()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("index.htm")));
    touch(dir.filePath(QStringLiteral(".versteckt.htm")));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ordner")));
    // An empty name is passed as a null QString rather than as the temporary folder's path, so the
    // "empty path" row tests the empty input itself.
    QCOMPARE(HelpLinks::fileExists(name.isEmpty() ? QString() : dir.filePath(name)), exists);
}

void TestHelpLinks::linkImageByAge_data()
{
    QTest::addColumn<QDate>("fileDate");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<LinkImage>("expected");
    const QDate today(2026, 3, 1);
    QTest::newRow("today") << today << today << LinkImage::Magazine;
    // An age of 60 days still gives Magazine and 61 days gives Maker, so the cut lies between
    // those two day counts.
    QTest::newRow("60 days") << today.addDays(-60) << today << LinkImage::Magazine;
    QTest::newRow("61 days") << today.addDays(-61) << today << LinkImage::Maker;
    QTest::newRow("years") << QDate(2004, 1, 1) << today << LinkImage::Maker;
    // A file dated after today has a negative age and still counts as new.
    QTest::newRow("in the future") << today.addDays(400) << today << LinkImage::Magazine;
    // The span crosses a 29th of February: 31 days plus 29 days reach the first day of the third
    // month, and one more day makes 61. The day count must follow the real calendar to give Maker.
    QTest::newRow("61 days across a leap day") << QDate(2024, 1, 1) << QDate(2024, 3, 2) << LinkImage::Maker;
}

void TestHelpLinks::linkImageByAge()
{
    QFETCH(QDate, fileDate);
    QFETCH(QDate, today);
    QFETCH(LinkImage, expected);
    QCOMPARE(chooseLinkImage(fileDate, today), expected);
}

void TestHelpLinks::documentsAndPagesOpenThroughTheOpener()
{
    RecordingOpener opener;
    openMakerSite(opener);
    openMagazineSite(opener);
    openDocument(opener, QStringLiteral("/opt/pegelwart/hilfe/index.html"), ShowMode::Normal);
    // A path with a blank and a '#' must reach the opener as a local-file URL that converts back
    // to the same path. Read as a fragment, the '#' would cut the path short.
    openDocument(opener, QStringLiteral("/opt/mit Leerzeichen/#1.htm"), ShowMode::Normal);
    // Each call records one entry, in call order, so the index identifies the call.
    QCOMPARE(opener.opened.size(), 4);
    QCOMPARE(opener.opened[0].target, QUrl(QString::fromLatin1(Maker::HomePage)));
    QCOMPARE(opener.opened[0].mode, ShowMode::Maximized);
    QCOMPARE(opener.opened[1].target, QUrl(QString::fromLatin1(Maker::MagazinePage)));
    QCOMPARE(opener.opened[1].mode, ShowMode::Normal);
    QCOMPARE(opener.opened[2].target, QUrl::fromLocalFile(QStringLiteral("/opt/pegelwart/hilfe/index.html")));
    QCOMPARE(opener.opened[3].target.toLocalFile(), QStringLiteral("/opt/mit Leerzeichen/#1.htm"));
}

void TestHelpLinks::showHelp()
{
    QTemporaryDir dir;
    const QString app = dir.path() + QLatin1Char('/');
    RecordingOpener opener;
    // With no candidate file in the folder, nothing is opened and NotFound is reported.
    QCOMPARE(HelpLinks::showHelp(opener, {app}), HelpOutcome::NotFound);
    QVERIFY(opener.opened.isEmpty());

    touch(app + QStringLiteral("hilfe/index.html"));
    // Once a candidate exists, that file is opened as a local-file URL in normal mode.
    QCOMPARE(HelpLinks::showHelp(opener, {app}), HelpOutcome::Opened);
    QCOMPARE(opener.opened.size(), 1);
    QCOMPARE(opener.opened[0].target, QUrl::fromLocalFile(app + QStringLiteral("hilfe/index.html")));
    QCOMPARE(opener.opened[0].mode, ShowMode::Normal);
}

QTEST_GUILESS_MAIN(TestHelpLinks)
#include "tst_helplinks.moc"
