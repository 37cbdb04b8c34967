// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "check/autostartoption.h"
#include "desktop/autostart.h"
#include "fakeview.h"
#include "fulldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

// Registers BoxState as a metatype so that it can serve as a QTest data column and be read back
// with QFETCH in the data-driven tests below.
Q_DECLARE_METATYPE(BoxState)

// The autostart entry in a real autostart folder of the temporary home, the "Auto&start" box's
// rules over it, and the left-over start-up shortcut in a temporary legacy folder.
class TestAutostart : public QObject
{
    Q_OBJECT
private slots:
    // Each test starts with a fresh temporary home and a fresh view. The option is dropped before
    // the service because it was constructed over that service; load() then rebuilds both.
    void init();
    void execLineQuotesAsTheDesktopEntryRulesSay_data();
    void execLineQuotesAsTheDesktopEntryRulesSay();
    void entryLivesInTheUsersAutostartFolder();
    void boxShowsTheRegistrationWithoutWritingIt_data();
    void boxShowsTheRegistrationWithoutWritingIt();
    void boxRegistersAndUnregisters();
    void legacyShortcutIsReplacedByAnEntry();
    void legacyShortcutThatIsNoFileStays();
    void failedChangeIsReported_data();
    void failedChangeIsReported();

private:
    // Builds the service over the "autostart" folder of the temporary home, with no legacy folder
    // when the argument is empty. It wires the view so that a change of the "Auto&start" box calls
    // applyAutostartCheckBox, as the program's view would, and only then loads the registration
    // into the box.
    void load(const QString& legacyFolder = {});
    // Returns the entry file's bytes, or a null QByteArray when the file cannot be opened. Tests
    // compare this with a null "existing" and check isNull, so an absent entry must stay distinct
    // from an empty file.
    QByteArray entry() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeView> m_view;
    std::unique_ptr<XdgAutostart> m_service;
    std::unique_ptr<AutostartOption> m_option;
    // A path with a blank, so every Exec line written for it has to be quoted;
    // boxRegistersAndUnregisters looks for exactly that quoted form.
    const QString m_program = QStringLiteral("/opt/Mein Werkzeug/pegelwart");
};

void TestAutostart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_view = std::make_unique<FakeView>();
    m_option.reset();
    m_service.reset();
}

void TestAutostart::load(const QString& legacyFolder)
{
    m_service = std::make_unique<XdgAutostart>(m_dir->filePath(QStringLiteral("autostart")), legacyFolder);
    m_option = std::make_unique<AutostartOption>(*m_view, *m_service, m_program);
    m_view->onOptionChanged = [this](OptionBox box) {
        if (box == OptionBox::AutoStart) {
            m_option->applyAutostartCheckBox();
        }
    };
    m_option->loadAutostartState();
}

QByteArray TestAutostart::entry() const
{
    QFile file(m_service->entryPath(QStringLiteral("Pegelwart")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each row is a program path and the Exec value expected for it. A blank forces double quotes; a
// percent sign is doubled even without quotes. In the umlaut row the path is quoted, but neither
// the umlaut nor the apostrophe takes a backslash.
void TestAutostart::execLineQuotesAsTheDesktopEntryRulesSay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/pegelwart"
                           << "/usr/bin/pegelwart /AUTOSTART";
    QTest::newRow("blanks") << "/opt/Mein Werkzeug/pegelwart"
                            << "\"/opt/Mein Werkzeug/pegelwart\" /AUTOSTART";
    QTest::newRow("percent") << "/opt/100%/pegelwart"
                             << "/opt/100%%/pegelwart /AUTOSTART";
    // Inside quotes ", `, $ and \ take a backslash; the string value then doubles every backslash.
    QTest::newRow("quote and dollar") << "/opt/\"A\" $B/pw"
                                      << "\"/opt/\\\\\"A\\\\\" \\\\$B/pw\" /AUTOSTART";
    QTest::newRow("backslash and backtick") << "/opt/a\\b`c/pw"
                                            << "\"/opt/a\\\\\\\\b\\\\`c/pw\" /AUTOSTART";
    QTest::newRow("umlaut and apostrophe") << "/home/jürgen/O'Neil/pw"
                                           << "\"/home/jürgen/O'Neil/pw\" /AUTOSTART";
}

void TestAutostart::execLineQuotesAsTheDesktopEntryRulesSay()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    // First the Exec value on its own, then the whole entry built from it, so that the quoting and
    // the rest of the file are both held to the specification.
    QCOMPARE(DesktopEntry::execValue(program, {QStringLiteral("/AUTOSTART")}), exec);

    // The whole entry passes the reference validator.
    const QString path = m_dir->filePath(QStringLiteral("Pegelwart.desktop"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(DesktopEntry::applicationEntry(QStringLiteral("Pegelwart"), program, {QStringLiteral("/AUTOSTART")}));
    file.close();
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {path});
    QVERIFY2(validate.waitForFinished(10000), "desktop-file-validate (desktop-file-utils) is needed");
    const QByteArray report = validate.readAllStandardOutput() + validate.readAllStandardError();
    // A zero exit code is not enough: any output, warnings included, fails the row, and the report
    // becomes the failure message.
    QVERIFY2(validate.exitCode() == 0 && report.trimmed().isEmpty(), report.constData());
}

// The default-constructed service takes its folder from XDG_CONFIG_HOME and has no legacy start-up
// folder.
void TestAutostart::entryLivesInTheUsersAutostartFolder()
{
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The runner sets XDG_CONFIG_HOME to a folder under the temporary path; without it, the
    // expected path below would point into the real home.
    QVERIFY2(configHome.startsWith(QDir::tempPath()), "run by run-test.sh in a temporary home");
    QCOMPARE(XdgAutostart().entryPath(QStringLiteral("Pegelwart")), configHome + "/autostart/Pegelwart.desktop");
    QVERIFY(XdgAutostart().legacyStartupFolder().isEmpty());
}

void TestAutostart::boxShowsTheRegistrationWithoutWritingIt_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<BoxState>("box");
    QTest::newRow("first start") << QByteArray() << BoxState::Clear;
    // Only the entry's existence counts: one for a program since moved still ticks the box.
    QTest::newRow("registered from elsewhere")
        << QByteArray("[Desktop Entry]\nType=Application\nName=Pegelwart\nExec=/alt/pegelwart /AUTOSTART\n")
        << BoxState::Ticked;
}

// Loading only reflects what is on disk. The entry stays byte for byte as it was, no autostart
// folder appears on first start, and no message box is shown.
void TestAutostart::boxShowsTheRegistrationWithoutWritingIt()
{
    QFETCH(QByteArray, existing);
    QFETCH(BoxState, box);
    const QString folder = m_dir->filePath(QStringLiteral("autostart"));
    // QByteArray() is null, unlike an empty array, so the first-start row writes no file and
    // creates no folder.
    if (!existing.isNull()) {
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + "/Pegelwart.desktop");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(existing);
    }
    load();
    QCOMPARE(m_view->optionState(OptionBox::AutoStart), box);
    QVERIFY(m_option->isArmed());
    QCOMPARE(entry(), existing);
    QCOMPARE(QDir(m_dir->path()).exists(QStringLiteral("autostart")), !existing.isNull());
    QVERIFY(m_view->boxes.isEmpty());
}

void TestAutostart::boxRegistersAndUnregisters()
{
    load();
    m_view->setOptionState(OptionBox::AutoStart, BoxState::Ticked);
    QVERIFY(entry().contains("\nExec=\"/opt/Mein Werkzeug/pegelwart\" /AUTOSTART\n"));
    m_view->setOptionState(OptionBox::AutoStart, BoxState::Clear);
    QVERIFY(!m_service->isAutostartRegistered(QStringLiteral("Pegelwart")));
    // Clearing when the entry is already gone is silent.
    m_view->options[OptionBox::AutoStart] = BoxState::Ticked;
    m_view->setOptionState(OptionBox::AutoStart, BoxState::Clear);
    QVERIFY(m_view->boxes.isEmpty());
    // The next start shows what was left.
    m_view->setOptionState(OptionBox::AutoStart, BoxState::Ticked);
    // A new view and a new load act as the next program start: the box is set only from the entry
    // left on disk.
    m_view = std::make_unique<FakeView>();
    load();
    QCOMPARE(m_view->optionState(OptionBox::AutoStart), BoxState::Ticked);
}

void TestAutostart::legacyShortcutIsReplacedByAnEntry()
{
    const QString legacy = m_dir->filePath(QStringLiteral("Startmenü/Autostart"));
    QVERIFY(QDir().mkpath(legacy));
    const QString shortcut = legacy + "/Pegelwart.lnk";
    QFile file(shortcut);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The shortcut is made read-only so its replacement cannot depend on being able to write to
    // it; removal is governed by the folder.
    QVERIFY(file.setPermissions(QFile::ReadOwner));
    load(legacy);
    QVERIFY(!QFileInfo::exists(shortcut));
    QCOMPARE(m_view->optionState(OptionBox::AutoStart), BoxState::Ticked);
    QVERIFY(entry().contains("/AUTOSTART"));
    QVERIFY(m_view->boxes.isEmpty());
}

void TestAutostart::legacyShortcutThatIsNoFileStays()
{
    // A folder of that name is not what the search looks for; the box follows the registration.
    const QString legacy = m_dir->filePath(QStringLiteral("Autostart"));
    QVERIFY(QDir().mkpath(legacy + "/Pegelwart.lnk"));
    load(legacy);
    QVERIFY(QFileInfo(legacy + "/Pegelwart.lnk").isDir());
    QCOMPARE(m_view->optionState(OptionBox::AutoStart), BoxState::Clear);
    QVERIFY(entry().isNull());
}

void TestAutostart::failedChangeIsReported_data()
{
    QTest::addColumn<bool>("entryIsFolder");  // a folder stands in the entry's place, which cannot be removed
    QTest::addColumn<bool>("folderBlocked");  // the autostart folder's parent is a regular file
    QTest::addColumn<bool>("legacyShortcut"); // a start-up shortcut is left to replace
    QTest::addColumn<bool>("fullDisk");       // the autostart folder is on a full disk
    QTest::addColumn<BoxState>("clicked");
    QTest::addColumn<BoxState>("shown");
    QTest::newRow("entry cannot be written") << false << true << false << false << BoxState::Ticked << BoxState::Clear;
    QTest::newRow("entry cannot be removed") << true << false << false << false << BoxState::Clear << BoxState::Ticked;
    QTest::newRow("shortcut replaced, entry cannot be written")
        << false << true << true << false << BoxState::Ticked << BoxState::Clear;
    QTest::newRow("full disk") << false << false << false << true << BoxState::Ticked << BoxState::Clear;
}

// A change of the box that the autostart folder does not take is reported like any other failed
// write, naming the entry's file, and the box shows what is registered, not what was asked for.
void TestAutostart::failedChangeIsReported()
{
    QFETCH(bool, entryIsFolder);
    QFETCH(bool, folderBlocked);
    QFETCH(bool, legacyShortcut);
    QFETCH(bool, fullDisk);
    QFETCH(BoxState, clicked);
    QFETCH(BoxState, shown);
    // By default the autostart folder lies in the temporary home; the conditions below each make
    // the change fail in a different way.
    QString folder = m_dir->filePath(QStringLiteral("autostart"));
    if (folderBlocked) {
        // Opening for writing creates "datei" as a regular file. A folder path beneath it can
        // never be created, so the entry cannot be written.
        QFile blocker(m_dir->filePath(QStringLiteral("datei")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        folder = blocker.fileName() + QStringLiteral("/autostart");
    }
    if (entryIsFolder) {
        // The entry's path becomes a non-empty folder, which a file removal cannot delete, so
        // clearing the box fails while the entry still counts as registered.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Pegelwart.desktop/darin")));
    }
    std::unique_ptr<FullDisk> disk;
    if (fullDisk) {
        QVERIFY(QDir().mkpath(folder));
        disk = std::make_unique<FullDisk>(folder);
        if (!disk->isMounted()) {
            // Without root no small file system can be mounted, so only this row is skipped.
            QSKIP("mounting a small file system needs root");
        }
        QVERIFY(disk->fill(0));
    }
    const QString legacy = m_dir->filePath(QStringLiteral("Startmenü"));
    if (legacyShortcut) {
        QVERIFY(QDir().mkpath(legacy));
        QFile shortcut(legacy + QStringLiteral("/Pegelwart.lnk"));
        QVERIFY(shortcut.open(QIODevice::WriteOnly));
    }
    // Built like load(), but over a folder of the test's choosing, which load() does not allow.
    m_service = std::make_unique<XdgAutostart>(folder, legacyShortcut ? legacy : QString());
    m_option = std::make_unique<AutostartOption>(*m_view, *m_service, m_program);
    m_view->onOptionChanged = [this](OptionBox box) {
        if (box == OptionBox::AutoStart) {
            m_option->applyAutostartCheckBox();
        }
    };
    m_option->loadAutostartState();
    // With a shortcut left behind, loading already tries to replace it and reports that failure
    // itself, so no click is made. Otherwise the load must stay silent, and the click makes the
    // change.
    if (!legacyShortcut) {
        QVERIFY(m_view->boxes.isEmpty());
        m_view->setOptionState(OptionBox::AutoStart, clicked);
    }

    QCOMPARE(m_view->boxes.size(), 1);
    const QString entry = folder + QStringLiteral("/Pegelwart.desktop");
    // The message names the entry's file inside German low and high quotation marks, „…“.
    QVERIFY2(m_view->boxes.first().text.contains(QStringLiteral("\u201E%1\u201C").arg(entry)),
             qPrintable(m_view->boxes.first().text));
    QCOMPARE(m_view->boxes.first().icon, MainView::Icon::Warning);
    QCOMPARE(m_view->optionState(OptionBox::AutoStart), shown);
    // The box and the registration on disk must agree. In the "cannot be removed" row both still
    // say ticked.
    QCOMPARE(m_service->isAutostartRegistered(QStringLiteral("Pegelwart")), shown == BoxState::Ticked);
    QVERIFY(m_option->isArmed());
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "tst_autostart.moc"
