// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Runs the built program and returns only its standard output. If the program has not finished
// after 10 s, the result is whatever it had written by then.
QString programOutput(const QStringList& arguments)
{
    QProcess program;
    program.start(QStringLiteral(PW_PROGRAM), arguments);
    program.waitForFinished(10000);
    return QString::fromUtf8(program.readAllStandardOutput());
}

// Every option a help text names: "--name" and "-x", as the help lists them.
QStringList optionsIn(const QString& help)
{
    // A set, because a help text may name an option more than once. The sorted list keeps failure
    // messages in a stable order.
    QSet<QString> options;
    // No letter, digit, underscore or hyphen may stand on either side. So "--help" is taken whole,
    // never as "-h", and "-r" inside "re-run" is not taken. Long options must start with a
    // lower-case letter.
    const QRegularExpression option(QStringLiteral("(?<![\\w-])(--[a-z][a-z-]*|-[a-zA-Z])(?![\\w-])"));
    for (auto match = option.globalMatch(help); match.hasNext();) {
        options.insert(match.next().captured(1));
    }
    QStringList sorted(options.begin(), options.end());
    sorted.sort();
    return sorted;
}

// Returns an empty string when the file cannot be read; both callers treat that as a failure.
QString readSource(const char* path)
{
    QFile file(QStringLiteral(PW_SOURCE_DIR "/") + QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The manual page and the help page tell what the program does: they render cleanly and name
// every option the program's own help lists.
class TestDocuments : public QObject
{
    Q_OBJECT
private slots:
    void manualPageRendersWithoutWarning();
    void documentsNameEveryOption_data();
    void documentsNameEveryOption();
    void helpPageShowsNoAccessKeys();
};

void TestDocuments::manualPageRendersWithoutWarning()
{
    QProcess groff;
    // -ww turns on all warnings and -z throws the rendered output away, so anything on standard
    // error is a warning. -k runs the encoding preprocessor first.
    groff.start(QStringLiteral("groff"),
                {QStringLiteral("-k"), QStringLiteral("-ww"), QStringLiteral("-man"), QStringLiteral("-Tutf8"),
                 QStringLiteral("-z"), QStringLiteral(PW_SOURCE_DIR "/docs/man/pegelwart.1")});
    QVERIFY(groff.waitForFinished(10000));
    QCOMPARE(groff.exitCode(), 0);
    const QByteArray warnings = groff.readAllStandardError();
    QVERIFY2(warnings.isEmpty(), warnings.constData());
}

void TestDocuments::documentsNameEveryOption_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("text");
    // The manual page as man shows it: groff's escaped hyphens become plain ones.
    QProcess groff;
    // -P-cbou asks the terminal driver for plain text, with no colour, bold, overstrike or
    // underline, so no control sequences fall between the letters of an option.
    groff.start(QStringLiteral("groff"),
                {QStringLiteral("-k"), QStringLiteral("-man"), QStringLiteral("-Tutf8"), QStringLiteral("-P-cbou"),
                 QStringLiteral(PW_SOURCE_DIR "/docs/man/pegelwart.1")});
    groff.waitForFinished(10000);
    QTest::newRow("manual page") << QStringLiteral("pegelwart.1")
                                 << QString::fromUtf8(groff.readAllStandardOutput()).replace(QChar(0x2010), u'-');
    QTest::newRow("help page") << QStringLiteral("index.html") << readSource("docs/help/index.html");
}

void TestDocuments::documentsNameEveryOption()
{
    QFETCH(QString, document);
    QFETCH(QString, text);
    QVERIFY(!text.isEmpty());
    // The options come from the program's help as printed with --check. --check is added when that
    // listing lacks it, so both documents must name it in any case.
    QStringList options = optionsIn(programOutput({QStringLiteral("--check"), QStringLiteral("--help")}));
    if (!options.contains(QStringLiteral("--check"))) {
        options << QStringLiteral("--check");
    }
    // Eleven or more options must be found. Fewer would mean the help was not read, and the loop
    // below would then pass with nearly nothing to check.
    QVERIFY2(options.size() > 10, qPrintable(options.join(u' ')));
    QStringList missing;
    for (const QString& option : options) {
        // Uses the same boundaries as optionsIn, with the option escaped. "--check" is therefore
        // not found inside "--checked" or "x--check".
        if (!QRegularExpression(QStringLiteral("(?<![\\w-])") + QRegularExpression::escape(option) +
                                QStringLiteral("(?![\\w-])"))
                 .match(text)
                 .hasMatch()) {
            missing << option;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(document + QStringLiteral(" lacks ") + missing.join(u' ')));
    // Only the manual page must also name the options of plain --help, and the /AUTOSTART switch,
    // which optionsIn's pattern cannot match.
    if (document == QLatin1String("pegelwart.1")) {
        for (const QString& option : optionsIn(programOutput({QStringLiteral("--help")}))) {
            QVERIFY2(text.contains(option), qPrintable(option));
        }
        QVERIFY(text.contains(QStringLiteral("/AUTOSTART")));
    }
}

void TestDocuments::helpPageShowsNoAccessKeys()
{
    // "&Prüfen" is how the code names a button with its access key; the page shows "Prüfen".
    // Entities (&nbsp; &amp; &#8211;) end with ";".
    const QString page = readSource("docs/help/index.html");
    QVERIFY(!page.isEmpty());
    // Matches "&" or "&amp;" followed by a word character unless an entity ending in ";" starts
    // there. "&Prüfen" and "&amp;Prüfen" match; "&nbsp;", "&#8211;" and "&#x2013;" do not. Unicode
    // properties let \w cover letters such as "Ü".
    const QRegularExpression accessKey(QStringLiteral("&(amp;)?(?![a-zA-Z]+;|#[0-9]+;|#x[0-9a-fA-F]+;)\\w"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch found = accessKey.match(page);
    // On failure, shows about 60 characters around the match.
    QVERIFY2(!found.hasMatch(), qPrintable(page.mid(found.capturedStart() - 30, 60)));
}

QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"
