// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fulldisk.h"
#include "settings/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace TestSupport;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file look
// the same to the tests.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the whole file with exactly these bytes. The size check catches a short write, and a
// failure returns only from this helper.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Read and write for the owner alone, with nothing for group or others.
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QFileDevice::Permissions unixPermissions(const QString& path)
{
    // Qt reports the "user" bits as a copy of the owner bits; compare the real mode bits only.
    return QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace

// Each test works in its own temporary folder made by init. Fresh IniStore objects are used to
// check what is really on disk, apart from any state the writing store keeps.
class TstIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void missingFileReadsDefault();
    void pathIsRemembered();
    void firstWriteCreatesFile();
    void readRules_data();
    void readRules();
    void writeKeepsTheRestOfTheFile_data();
    void writeKeepsTheRestOfTheFile();
    void writtenValuesReadBack();
    void textIsWindows1252();
    void refusedValueLeavesFileUntouched_data();
    void refusedValueLeavesFileUntouched();
    void longValueIsCut_data();
    void longValueIsCut();
    void fileIsOwnerOnly();
    void fileIsReplacedNotRewritten();
    void writeRemovesOnlyItsOwnLeftovers();
    void failedWriteReportsFalse();
    void fullDiskLeavesTheOldFile_data();
    void fullDiskLeavesTheOldFile();
    void symbolicLinkIsNotWrittenThrough();
    void createsMissingConfigFolder();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("Pegelwart.INI")); }
    // Held through unique_ptr so init can replace it. Assigning a new one destroys the previous
    // QTemporaryDir, which removes its folder and contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TstIniFile::init()
{
    // The X's in the template are replaced to give a unique folder under the home folder. Because
    // init runs before each test function, each test starts with no INI file.
    m_dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("iniXXXXXX")));
    QVERIFY(m_dir->isValid());
}

void TstIniFile::missingFileReadsDefault()
{
    IniStore store;
    // A missing file yields the given default, whether empty or not, and a read never creates the
    // file.
    QCOMPARE(store.readIniValue("common", "0", "", iniPath()), QString());
    QCOMPARE(store.readIniValue("common", "1", "vorgabe", iniPath()), QStringLiteral("vorgabe"));
    QVERIFY(!QFileInfo::exists(iniPath()));
}

void TstIniFile::pathIsRemembered()
{
    IniStore store;
    // A new store has no current file.
    QCOMPARE(store.currentIniFile(), QString());
    // With no path and no remembered file, a read returns the default and a write fails.
    QCOMPARE(store.readIniValue("common", "0", "leer", QString()), QStringLiteral("leer"));
    QVERIFY(!store.writeIniValue("common", "0", "ABCD", QString()));

    const QString other = m_dir->filePath(QStringLiteral("other.ini"));
    // A write with a path makes that path current, so the following empty-path write and read use
    // it.
    QVERIFY(store.writeIniValue("common", "0", "1111", iniPath()));
    QCOMPARE(store.currentIniFile(), iniPath());
    QVERIFY(store.writeIniValue("common", "0", "2222", QString()));
    QCOMPARE(store.readIniValue("common", "0", "", QString()), QStringLiteral("2222"));

    // A read alone switches the current file, even when that file does not exist and the default
    // comes back.
    QCOMPARE(store.readIniValue("common", "0", "leer", other), QStringLiteral("leer"));
    QCOMPARE(store.currentIniFile(), other);
    // This empty-path write therefore goes to other.ini. The two fresh stores below show each file
    // holds its own value.
    QVERIFY(store.writeIniValue("common", "0", "3333", QString()));
    QCOMPARE(IniStore().readIniValue("common", "0", "", iniPath()), QStringLiteral("2222"));
    QCOMPARE(IniStore().readIniValue("common", "0", "", other), QStringLiteral("3333"));
}

void TstIniFile::firstWriteCreatesFile()
{
    IniStore store;
    QVERIFY(store.writeIniValue("common", "2", "0A3B1234", iniPath()));
    // A new file gets the section header and the entry, each line ending in CRLF, with no quotes
    // around a plain value.
    QCOMPARE(readBytes(iniPath()), QByteArray("[common]\r\n2=0A3B1234\r\n"));
    QCOMPARE(store.readIniValue("common", "2", "", iniPath()), QStringLiteral("0A3B1234"));
    QCOMPARE(store.readIniValue("common", "3", "", iniPath()), QString());
    // A key that exists only in another section is not found there.
    QCOMPARE(store.readIniValue("andere", "2", "-", iniPath()), QStringLiteral("-"));
}

void TstIniFile::readRules_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // One file covers many parsing rules, and each row reads a single key from it.
    const QByteArray file = "top=vorne\r\n"
                            "; Kommentar=nein\r\n"
                            "[Common]\r\n"
                            "0=eins\r\n"
                            "  Gross = mit Blanks  \r\n"
                            "zitat=\"  in Anf\374hrung \"\r\n" // \374 is the Windows-1252 byte of "ü"
                            "halb=\"offen\r\n"
                            "gleich=a=b\r\n"
                            "leer=\r\n"
                            "doppelt=erster\r\n"
                            "doppelt=zweiter\r\n"
                            "ohne Gleichheitszeichen\r\n"
                            "\r\n"
                            "  [zweite]  \r\n"
                            "0=anderer Abschnitt\r\n"
                            "[common]\r\n"
                            "neu=in Wiederholung\r\n";
    QTest::newRow("plain") << file << "common"
                           << "0"
                           << "eins";
    // Section names match without regard to case.
    QTest::newRow("section case") << file << "COMMON"
                                  << "0"
                                  << "eins";
    // Key names match without regard to case, and blanks around both key and value are dropped.
    QTest::newRow("key case and blanks") << file << "common"
                                         << "gross"
                                         << "mit Blanks";
    // Only the enclosing double quotes are removed, so the blanks inside survive. The Windows-1252
    // byte becomes "ü".
    QTest::newRow("double quotes removed") << file << "common"
                                           << "zitat"
                                           << "  in Anführung ";
    // A lone opening quote with no closing one stays part of the value.
    QTest::newRow("single quote kept") << file << "common"
                                       << "halb"
                                       << "\"offen";
    // Only the first '=' separates key from value.
    QTest::newRow("equals sign in value") << file << "common"
                                          << "gleich"
                                          << "a=b";
    // An empty value is returned as empty; the default is used only when the key is absent.
    QTest::newRow("empty value is not the default") << file << "common"
                                                    << "leer"
                                                    << "";
    // With a repeated key, the first occurrence wins.
    QTest::newRow("first of duplicate keys") << file << "common"
                                             << "doppelt"
                                             << "erster";
    // A header with blanks around its brackets still names its section.
    QTest::newRow("other section, blanks around") << file << "zweite"
                                                  << "0"
                                                  << "anderer Abschnitt";
    // A key before any header belongs to no section, not even the one with an empty name.
    QTest::newRow("key outside section") << file << ""
                                         << "top"
                                         << "<default>";
    // A line starting with ';' is a comment, so the text before its '=' is no key.
    QTest::newRow("comment is no key") << file << "common"
                                       << "; Kommentar"
                                       << "<default>";
    // A line without '=' holds no key, even when its whole text is asked for.
    QTest::newRow("line without equals") << file << "common"
                                         << "ohne Gleichheitszeichen"
                                         << "<default>";
    // Only the first section matching "common" is searched, so a key that appears only in the
    // later "[common]" block is not found.
    QTest::newRow("only first section counts") << file << "common"
                                               << "neu"
                                               << "<default>";
    QTest::newRow("missing section") << file << "fehlt"
                                     << "0"
                                     << "<default>";
    QTest::newRow("LF line ends") << QByteArray("[common]\n0=lf\n1=zwei\n") << "common"
                                  << "1"
                                  << "zwei";
    QTest::newRow("no final line end") << QByteArray("[common]\r\n3=ende") << "common"
                                       << "3"
                                       << "ende";
    // A file that ends in the middle of a value still yields the part that is there.
    QTest::newRow("cut in the middle of a value") << QByteArray("[common]\r\n0=07B00EF00250") << "common"
                                                  << "0"
                                                  << "07B00EF00250";
    // The length 29 keeps the embedded NUL bytes. The literal is split after "\x00" so that "CD"
    // is not taken as more hex digits of that escape. The NUL inside the value is kept, and the
    // junk lines around the section do not stop the parse.
    QTest::newRow("binary junk around the section")
        << QByteArray("\xff\x00\xfe=\x01\r\n[common]\r\n0=AB\x00"
                      "CD\r\n\x80\x81\x00",
                      29)
        << "common"
        << "0" << QString(QStringLiteral("AB") + QChar(0) + QStringLiteral("CD"));
    QTest::newRow("empty file") << QByteArray() << "common"
                                << "0"
                                << "<default>";
}

void TstIniFile::readRules()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writeBytes(iniPath(), content);
    // The default "<default>" differs from any value in the file, so a returned default is
    // distinguishable from an empty value.
    QCOMPARE(IniStore().readIniValue(section, key, "<default>", iniPath()), expected);
}

void TstIniFile::writeKeepsTheRestOfTheFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");
    const QByteArray file = "; von Hand\r\n"
                            "[Common]\r\n"
                            "0=alt\r\n"
                            "Eins = x\r\n"
                            "\r\n"
                            "[Sonst]\r\n"
                            "0=bleibt\r\n";
    // A replaced entry is written as key=value with no blanks but keeps the key's spelling from
    // the file ("Eins", not "EINS"). The comment, the blank line and the other section stay
    // unchanged.
    QTest::newRow("replace keeps key spelling")
        << file << "common"
        << "EINS" << QByteArray("; von Hand\r\n[Common]\r\n0=alt\r\nEins=NEU\r\n\r\n[Sonst]\r\n0=bleibt\r\n");
    // A new key goes straight after the section's last entry, before the blank line that follows
    // it.
    QTest::newRow("new key after the section's last entry")
        << file << "COMMON"
        << "3" << QByteArray("; von Hand\r\n[Common]\r\n0=alt\r\nEins = x\r\n3=NEU\r\n\r\n[Sonst]\r\n0=bleibt\r\n");
    // A missing section is appended at the end after a blank line, with its name spelled as
    // requested.
    QTest::newRow("new section at the end")
        << file << "common2"
        << "0"
        << QByteArray(
               "; von Hand\r\n[Common]\r\n0=alt\r\nEins = x\r\n\r\n[Sonst]\r\n0=bleibt\r\n\r\n[common2]\r\n0=NEU\r\n");
    // Every line is written back with CRLF, whatever line ends the file had.
    QTest::newRow("LF file comes back with CRLF") << QByteArray("[common]\n0=alt\n") << "common"
                                                  << "1" << QByteArray("[common]\r\n0=alt\r\n1=NEU\r\n");
    // In a section with no entries, the new entry goes directly after its header and before the
    // next header.
    QTest::newRow("empty section") << QByteArray("[common]\r\n[b]\r\n") << "common"
                                   << "0" << QByteArray("[common]\r\n0=NEU\r\n[b]\r\n");
}

void TstIniFile::writeKeepsTheRestOfTheFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    writeBytes(iniPath(), before);
    QVERIFY(IniStore().writeIniValue(section, key, "NEU", iniPath()));
    QCOMPARE(readBytes(iniPath()), after);
}

void TstIniFile::writtenValuesReadBack()
{
    IniStore store;
    // Blanks at the ends and quotes around a value would be lost on reading without the quotes
    // the file then puts around it.
    QStringList values = {"0A1B2C3D",    "",     "mit  Blanks innen", "ÄÖÜ€", " Blanks außen\t",  "  ",
                          "\"zitiert\"", "\"\"", "\" halb",           "\"",   "\"in Anführung\"", "Blank hinten\t"};
    for (int i = 0; i < values.size(); ++i) {
        QVERIFY(store.writeIniValue("common", QString::number(i), values.at(i), iniPath()));
    }
    // Keys 0 and 1 are replaced in a file that already holds all twelve entries, and a fresh store
    // then reads every one back.
    QVERIFY(store.writeIniValue("common", "0", "FFFF", iniPath()));
    QVERIFY(store.writeIniValue("common", "1", "\t neu ", iniPath()));
    values[0] = "FFFF";
    values[1] = "\t neu ";
    IniStore fresh;
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(fresh.readIniValue("common", QString::number(i), "-", iniPath()), values.at(i));
    }
    // Leading or trailing blanks make the stored value quoted, while inner blanks alone need no
    // quotes.
    QVERIFY(readBytes(iniPath()).contains("\r\n1=\"\t neu \"\r\n2=mit  Blanks innen\r\n"));
}

void TstIniFile::textIsWindows1252()
{
    // Under Windows-1252, 0x80 reads as "€" and 0xE4 as "ä". The unassigned 0x81 comes back as
    // U+0081.
    writeBytes(iniPath(), QByteArray("[common]\r\n1=\x80 \xe4\x81\r\n"));
    IniStore store;
    QCOMPARE(store.readIniValue("common", "1", "", iniPath()), QStringLiteral("€ ä\u0081"));
    // Each written character becomes one Windows-1252 byte, and the existing line stays byte for
    // byte as it was.
    QVERIFY(store.writeIniValue("common", "2", QStringLiteral("ß„“"), iniPath()));
    QCOMPARE(readBytes(iniPath()), QByteArray("[common]\r\n1=\x80 \xe4\x81\r\n2=\xdf\x84\x93\r\n"));
}

void TstIniFile::refusedValueLeavesFileUntouched_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Characters outside the code page make the write fail instead of being replaced.
    QTest::newRow("character outside the code page") << "common"
                                                     << "3"
                                                     << "Łódź";
    // A line feed would split the value into extra lines that read back as a new header and entry.
    QTest::newRow("line feed in value") << "common"
                                        << "3"
                                        << "a\n[x]\nb=c";
    QTest::newRow("carriage return in value") << "common"
                                              << "0"
                                              << "a\rb";
    QTest::newRow("nul in value") << "common"
                                  << "0" << QString(QStringLiteral("a") + QChar(0));
    // An '=' in the key would move the split point when the line is read.
    QTest::newRow("equals sign in key") << "common"
                                        << "0=x"
                                        << "y";
    // A ']' would end the section header early.
    QTest::newRow("bracket in section") << "a]b"
                                        << "0"
                                        << "y";
    QTest::newRow("line break in section") << "a\nb"
                                           << "0"
                                           << "y";
    // Lines that would not read back as the key written.
    QTest::newRow("blank before key") << "common"
                                      << " 0"
                                      << "y";
    QTest::newRow("tab after key") << "common"
                                   << "0\t"
                                   << "y";
    QTest::newRow("key starts a comment") << "common"
                                          << ";0"
                                          << "y";
    // The line "[x=y]" would start with '[' and end with ']', so it would read as a header instead
    // of an entry.
    QTest::newRow("line reads as a section header") << "common"
                                                    << "[x"
                                                    << "y]";
}

void TstIniFile::refusedValueLeavesFileUntouched()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before("[common]\r\n0=ALT0\r\n3=ALT3\r\n");
    writeBytes(iniPath(), before);
    IniStore store;
    // Every refused write returns false and leaves the file's bytes exactly as before.
    QVERIFY(!store.writeIniValue(section, key, value, iniPath()));
    QCOMPARE(readBytes(iniPath()), before);
}

void TstIniFile::longValueIsCut_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expected");
    QTest::newRow("one below the limit") << IniStore::MaxValueLength - 1 << IniStore::MaxValueLength - 1;
    QTest::newRow("at the limit") << IniStore::MaxValueLength << IniStore::MaxValueLength;
    QTest::newRow("one above") << IniStore::MaxValueLength + 1 << IniStore::MaxValueLength;
    QTest::newRow("far above") << 100000 << IniStore::MaxValueLength;
}

// A value in the file (written by hand or by another program) longer than a read returns is cut;
// the store itself writes only what it reads back whole and refuses anything longer.
void TstIniFile::longValueIsCut()
{
    QFETCH(int, length);
    QFETCH(int, expected);
    QString value;
    // The letters cycle from A to Z, so the position of any cut shows in the content, and toLatin1
    // below keeps every character.
    for (int i = 0; i < length; ++i) {
        value += QChar(u'A' + i % 26);
    }
    const QByteArray inFile = "[common]\r\n0=" + value.toLatin1() + "\r\n1=danach\r\n";
    writeBytes(iniPath(), inFile);
    IniStore store;
    // A read returns only the first MaxValueLength characters of an overlong value.
    QCOMPARE(store.readIniValue("common", "0", "", iniPath()), value.left(expected));
    // The entry after the long line is still read, so the rest of the long line is not taken as a
    // new line.
    QCOMPARE(store.readIniValue("common", "1", "", iniPath()), QStringLiteral("danach"));

    // A value can be stored exactly when its length is at most MaxValueLength. The write to key 2
    // succeeds in just those rows, and only then does the value read back whole.
    const bool fits = length <= IniStore::MaxValueLength;
    QCOMPARE(IniStore::isStorableValue(value), fits);
    QCOMPARE(store.writeIniValue("common", "2", value, iniPath()), fits);
    QCOMPARE(IniStore().readIniValue("common", "2", "<keiner>", iniPath()), fits ? value : QStringLiteral("<keiner>"));
    if (!fits) {
        QCOMPARE(readBytes(iniPath()), inFile);
    }
}

void TstIniFile::fileIsOwnerOnly()
{
    IniStore store;
    QVERIFY(store.writeIniValue("common", "0", "AAAA", iniPath()));
    // A newly created file gets owner-only read and write.
    QCOMPARE(unixPermissions(iniPath()), OwnerOnly);

    // After the file is made readable by group and others, the next write sets it back to
    // owner-only and keeps the earlier entry.
    QVERIFY(QFile::setPermissions(iniPath(), OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(store.writeIniValue("common", "1", "BBBB", iniPath()));
    QCOMPARE(unixPermissions(iniPath()), OwnerOnly);
    QCOMPARE(store.readIniValue("common", "0", "", iniPath()), QStringLiteral("AAAA"));
}

void TstIniFile::fileIsReplacedNotRewritten()
{
    // A second hard link keeps the old file: it shows the file was replaced as a whole (a crash
    // mid-write cannot leave it half written) rather than rewritten in place.
    const QByteArray before("[common]\r\n0=ALT\r\n");
    writeBytes(iniPath(), before);
    const QString link = m_dir->filePath(QStringLiteral("link.ini"));
    // Makes a second hard link to the same file; ::link returns 0 on success.
    QVERIFY(::link(QFile::encodeName(iniPath()).constData(), QFile::encodeName(link).constData()) == 0);
    QVERIFY(IniStore().writeIniValue("common", "0", "NEU", iniPath()));
    // The link still shows the old bytes, so the write did not change the file in place.
    QCOMPARE(readBytes(link), before);
    QCOMPARE(readBytes(iniPath()), QByteArray("[common]\r\n0=NEU\r\n"));
    // Only the file and the link remain, so no temporary file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A crash between writing the new content and renaming it over the file leaves it beside the file,
// under a hidden name of the program's own making; the next write removes it, and only it. Files of
// the user's own beside the file stay, whatever their names.
void TstIniFile::writeRemovesOnlyItsOwnLeftovers()
{
    writeBytes(iniPath(), "[common]\r\n0=ALT\r\n");
    // These two names follow the store's own pattern: a dot, the exact file name,
    // ".pegelwart-neu.", then six letters or digits.
    const QStringList leftovers = {QStringLiteral(".Pegelwart.INI.pegelwart-neu.moRVKx"),
                                   QStringLiteral(".Pegelwart.INI.pegelwart-neu.000000")};
    // Each of these names misses that pattern in one way: no leading dot, five or seven final
    // characters, an underscore, another case of the file name, or another file name.
    const QStringList others = {QStringLiteral("Pegelwart.INI.backup"),
                                QStringLiteral("Pegelwart.INI.moRVKx"),
                                QStringLiteral("Pegelwart.INI.bak"),
                                QStringLiteral(".Pegelwart.INI.pegelwart-neu.moRVK"),
                                QStringLiteral(".Pegelwart.INI.pegelwart-neu.moRVKxy"),
                                QStringLiteral(".Pegelwart.INI.pegelwart-neu.mo_VKx"),
                                QStringLiteral(".pegelwart.ini.pegelwart-neu.moRVKx"),
                                QStringLiteral(".Andere.INI.pegelwart-neu.moRVKx")};
    // All files get the same valid content, so only their names decide which ones are removed.
    for (const QString& name : leftovers + others) {
        writeBytes(m_dir->filePath(name), "[common]\r\n0=NEUER\r\n");
    }
    QVERIFY(IniStore().writeIniValue("common", "1", "NEU", iniPath()));
    QStringList expected = others + QStringList{QStringLiteral("Pegelwart.INI")};
    expected.sort();
    // QDir::Hidden is needed to list the dot files. Both lists are sorted, so the check does not
    // depend on the order entries are stored.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    // The content comes from the old file with the new entry added, not from any leftover holding
    // "0=NEUER".
    QCOMPARE(readBytes(iniPath()), QByteArray("[common]\r\n0=ALT\r\n1=NEU\r\n"));
}

void TstIniFile::failedWriteReportsFalse()
{
    // A regular file where a folder would have to be makes the target folder impossible to create.
    const QString blocker = m_dir->filePath(QStringLiteral("datei"));
    writeBytes(blocker, "keine Mappe");
    const QString unreachable = blocker + QStringLiteral("/sub/Pegelwart.INI");
    IniStore store;
    // The failed write reports false, leaves the blocking file unchanged, and a later read falls
    // back to the default.
    QVERIFY(!store.writeIniValue("common", "0", "ABCD", unreachable));
    QCOMPARE(readBytes(blocker), QByteArray("keine Mappe"));
    QCOMPARE(store.readIniValue("common", "0", "leer", unreachable), QStringLiteral("leer"));

    // A folder where the file should be can be neither read nor replaced.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Pegelwart.INI")));
    // A folder at the file's own path can be neither read nor replaced, so the write fails and the
    // folder stays.
    QVERIFY(!store.writeIniValue("common", "0", "ABCD", iniPath()));
    QVERIFY(QFileInfo(iniPath()).isDir());
}

void TstIniFile::fullDiskLeavesTheOldFile_data()
{
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<int>("valueLength");
    QTest::newRow("no room at all") << qint64(0) << 100;
    // Either nothing is free, or one page is free while the value alone takes three pages.
    QTest::newRow("room for a part of the new file") << FullDisk::PageSize << 3 * int(FullDisk::PageSize);
}

// The new content of a write that the disk has no room for is never put in the old file's place: a
// full disk (the program's folder or the home on a small partition) leaves the account data as it
// was, and the write reports its failure.
void TstIniFile::fullDiskLeavesTheOldFile()
{
    QFETCH(qint64, freeBytes);
    QFETCH(int, valueLength);
    const QString folder = m_dir->filePath(QStringLiteral("klein"));
    QVERIFY(QDir().mkpath(folder));
    FullDisk disk(folder);
    // Mounting the small file system needs root, so without it the test is skipped instead of
    // failing.
    if (!disk.isMounted()) {
        QSKIP("mounting a small file system needs root");
    }
    const QString path = disk.filePath(QStringLiteral("Pegelwart.INI"));
    IniStore store;
    // Two writes before filling give the file content that must survive the failed write.
    QVERIFY(store.writeIniValue("common", "0", "0A3B1234", path));
    QVERIFY(store.writeIniValue("common", "3", "07B00EF002501234", path));
    const QByteArray before = readBytes(path);
    QVERIFY(disk.fill(freeBytes));

    QVERIFY(!store.writeIniValue("common", "2", QString(valueLength, QLatin1Char('F')), path));
    QCOMPARE(readBytes(path), before);
    QCOMPARE(store.readIniValue("common", "3", "", path), QStringLiteral("07B00EF002501234"));
    // Only the filler file and the INI file remain, so the failed write leaves no temporary file
    // taking space.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{QStringLiteral(".fill"), QStringLiteral("Pegelwart.INI")}));
    // The free space is back to what fill left, so anything the failed write allocated was
    // released.
    QCOMPARE(disk.freeSpace(), freeBytes);
}

// A link in the file's place is neither written through nor replaced: the file it points to keeps
// its content and its rights, whoever put the link there.
void TstIniFile::symbolicLinkIsNotWrittenThrough()
{
    const QString target = m_dir->filePath(QStringLiteral("fremd.txt"));
    const QByteArray content = "[common]\r\n0=nicht meins\r\n";
    writeBytes(target, content);
    const QFileDevice::Permissions readable = OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(target, readable));
    // Puts a symbolic link at the INI path, pointing to the readable file.
    QVERIFY(QFile::link(target, iniPath()));

    IniStore store;
    // The write is refused while the link is in place.
    QVERIFY(!store.writeIniValue("common", "0", "ABCD", iniPath()));
    QCOMPARE(readBytes(target), content);
    QCOMPARE(unixPermissions(target), readable);
    QVERIFY(QFileInfo(iniPath()).isSymLink());
    // The listing holds just the link and its target, so the refused write created nothing beside
    // them.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
             (QStringList{QStringLiteral("Pegelwart.INI"), QStringLiteral("fremd.txt")}));
}

void TstIniFile::createsMissingConfigFolder()
{
    // The folder comes from Qt's standard paths, and the check requires it to lie under the home
    // folder.
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QVERIFY(configFolder.startsWith(QDir::homePath()));
    const QString path = configFolder + QStringLiteral("/Korvex Software tst_inifile/Pegelwart.INI");
    // The subfolder must not exist beforehand, so the write itself has to create it.
    QVERIFY(!QFileInfo::exists(QFileInfo(path).path()));
    QVERIFY(IniStore().writeIniValue("common", "0", "ABCD", path));
    QCOMPARE(IniStore().readIniValue("common", "0", "", path), QStringLiteral("ABCD"));
    // The folder lies outside the per-test temporary folder, so it is removed here.
    QVERIFY(QDir(QFileInfo(path).path()).removeRecursively());
}

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
