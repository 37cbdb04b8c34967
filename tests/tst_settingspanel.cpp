// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chart/chartcontrol.h"
#include "fakeprobe.h"
#include "fulldisk.h"
#include "httptestserver.h"
#include "modalanswer.h"
#include "settings/appsettings.h"
#include "settings/inifile.h"
#include "settings/storedtext.h"
#include "trafficpages.h"
#include "util/twips.h"
#include "window/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <sys/stat.h>

using namespace TestSupport;

namespace {

// How the user leaves an account field, or the window with the focus still in the field.
enum class Leave { Tab, Return, HideButton, CloseButton, End, SessionEnd };

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// What tells a file left alone from one written again with the same content: a store replaces the
// file with a new one, and keeping the old one aside meanwhile links it a second time.
struct FileStamp
{
    ino_t inode = 0;
    qint64 changedSeconds = -1;
    long changedNanoseconds = -1;
    QByteArray bytes;

    static FileStamp of(const QString& path)
    {
        FileStamp stamp;
        struct stat status = {};
        if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
            stamp = {status.st_ino, qint64(status.st_ctim.tv_sec), status.st_ctim.tv_nsec, fileBytes(path)};
        }
        return stamp;
    }
    bool operator==(const FileStamp&) const = default;
};

// Answers every message box that opens from now on and counts them, until the test ends.
struct BoxCounter
{
    int count = 0;
    SeenDialog last;
    void answerAll()
    {
        onNextModal(
            [this](QDialog* dialog) {
                ++count;
                pressButton(dialog, QMessageBox::Ok);
                answerAll();
            },
            &last, 100000);
    }
};

} // namespace

Q_DECLARE_METATYPE(Leave)

// The settings panel on the real window: what each option stores, the LAN/proxy dependency,
// the proxy dialog, the account fields in the INI file, the window placement and the resize layout.
class TestSettingsPanel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadAppliesStoredOptions_data();
    void loadAppliesStoredOptions();
    void loadLeavesUnchangedSettingsAlone_data();
    void loadLeavesUnchangedSettingsAlone();
    void lanBoxGovernsProxyBox();
    void proxyDialog_data();
    void proxyDialog();
    void chartKindFollowsBox();
    void autostopIsStored();
    void accountFieldStoredWhenLeft();
    void pendingEditStoredOnClose();
    void entryHints_data();
    void entryHints();
    void typingThroughTheFormOpensNoBox();
    void characterWithoutByteIsRefused();
    void longestTextReadsBackOneMoreIsRefused_data();
    void longestTextReadsBackOneMoreIsRefused();
    void failedIniWriteIsReported();
    void linkInTheFilesPlaceIsReported();
    void unchangedFieldIsNotWritten_data();
    void unchangedFieldIsNotWritten();
    void boxTakingTheFocusDoesNotStoreTheField();
    void fullDiskAtStartKeepsTheAccountFile();
    void autostartBoxShowsAFailedRegistration();
    void placementRestored_data();
    void placementRestored();
    void resizeMovesPanels();

private:
    std::unique_ptr<MainWindow> loadForm();
    QString stored(const char* key) { return AppSettings::getAppSetting(QLatin1String(key), QStringLiteral("absent")); }
    QString storedField(int index);
    SeenDialog typeDomainAndLeave(MainWindow& form);
    void storeAccount(const QStringList& texts);
    void leave(MainWindow& form, QLineEdit* edit, Leave how);
    QCheckBox* box(MainWindow& form, const char* name) { return form.findChild<QCheckBox*>(QLatin1String(name)); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
    FakeProbe m_probe;
};

void TestSettingsPanel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = m_dir->filePath(QStringLiteral("Pegelwart.INI"));
    QSettings(QStringLiteral("Korvex Software"), QStringLiteral("Pegelwart")).clear();
}

void TestSettingsPanel::cleanup()
{
    cancelPendingAnswers();
    m_dir.reset();
}

std::unique_ptr<MainWindow> TestSettingsPanel::loadForm()
{
    auto form = std::make_unique<MainWindow>(StartMode::Interactive, m_probe, m_ini);
    form->load();
    form->show();
    return form;
}

// Types a domain into the domain box and leaves it with Tab; gives the box that the store opened.
SeenDialog TestSettingsPanel::typeDomainAndLeave(MainWindow& form)
{
    auto* domain = form.findChild<QLineEdit*>(QStringLiteral("domainEdit"));
    domain->setFocus();
    QTest::keyClicks(domain, QStringLiteral("x.example"));
    SeenDialog seen;
    answerMessageBox(QMessageBox::Ok, &seen);
    QTest::keyClick(domain, Qt::Key_Tab);
    (void)QTest::qWaitFor([&seen] { return seen.seen; }); // the caller checks seen
    return seen;
}

QString TestSettingsPanel::storedField(int index)
{
    IniStore ini;
    return StoredText::decodeStoredText(
        ini.readIniValue(QStringLiteral("common"), QString::number(index), QString(), m_ini));
}

void TestSettingsPanel::loadAppliesStoredOptions_data()
{
    QTest::addColumn<QVariantMap>("storedBefore");
    QTest::addColumn<int>("lan");
    QTest::addColumn<int>("proxy");
    QTest::addColumn<bool>("proxyEnabled");
    QTest::addColumn<bool>("chart3D");
    QTest::addColumn<int>("autoUnload");
    QTest::addColumn<QVariantMap>("storedAfter");

    QTest::newRow("nothing stored") << QVariantMap{} << 0 << 0 << false << false << 0
                                    << QVariantMap{{"LAN", "0"},
                                                   {"UseProxy", "absent"},
                                                   {"AutoUnload", "absent"},
                                                   {"3D", "absent"}};
    QTest::newRow("proxy without LAN") << QVariantMap{{"LAN", "0"}, {"UseProxy", "1"}} << 0 << 0 << false << false << 0
                                       << QVariantMap{{"LAN", "0"}, {"UseProxy", "1"}};
    QTest::newRow("proxy with LAN") << QVariantMap{{"LAN", "1"}, {"UseProxy", "1"}} << 1 << 1 << true << false << 0
                                    << QVariantMap{{"LAN", "1"}, {"UseProxy", "1"}};
    QTest::newRow("3D and autostop") << QVariantMap{{"3D", "1"}, {"AutoUnload", "1"}} << 0 << 0 << false << true << 1
                                     << QVariantMap{{"3D", "1"}, {"AutoUnload", "1"}};
    QTest::newRow("hand-edited text") << QVariantMap{{"LAN", "ja"}, {"3D", "x"}} << 0 << 0 << false << false << 0
                                      << QVariantMap{{"LAN", "0"}};
}

void TestSettingsPanel::loadAppliesStoredOptions()
{
    QFETCH(QVariantMap, storedBefore);
    QFETCH(QVariantMap, storedAfter);
    for (auto it = storedBefore.cbegin(); it != storedBefore.cend(); ++it) {
        QVERIFY(AppSettings::saveAppSetting(it.key(), it.value()));
    }
    bool dialogOpened = false;
    onNextModal(
        [&](QDialog* dialog) {
            dialogOpened = true;
            dialog->reject();
        },
        nullptr, 500);
    auto form = loadForm();
    QVERIFY(form);
    QTest::qWait(600);
    QVERIFY2(!dialogOpened, "no dialog may open while the window loads");
    QTEST(int(form->optionState(OptionBox::UsingLAN)), "lan");
    QTEST(int(form->optionState(OptionBox::Proxy)), "proxy");
    QTEST(box(*form, "proxyCheckBox")->isEnabled(), "proxyEnabled");
    QTEST(form->chartControl().chartKind() == ChartKind::ThreeD, "chart3D");
    QTEST(int(form->optionState(OptionBox::AutoStop)), "autoUnload");
    for (auto it = storedAfter.cbegin(); it != storedAfter.cend(); ++it) {
        QCOMPARE(stored(qPrintable(it.key())), it.value().toString());
    }
}

void TestSettingsPanel::loadLeavesUnchangedSettingsAlone_data()
{
    QTest::addColumn<QVariantMap>("storedBefore");
    QTest::addColumn<bool>("written");
    QTest::newRow("LAN clear") << QVariantMap{{"LAN", "0"}} << false;
    QTest::newRow("LAN grayed") << QVariantMap{{"LAN", "2"}} << false;
    QTest::newRow("every box ticked")
        << QVariantMap{{"LAN", "1"}, {"UseProxy", "1"}, {"AutoUnload", "1"}, {"3D", "1"}, {"ProxyPort", "3128"}}
        << false;
    // What the load stores where the file lacks it or holds what no box can show.
    QTest::newRow("LAN absent") << QVariantMap{{"AutoUnload", "1"}} << true;
    QTest::newRow("LAN hand-edited") << QVariantMap{{"LAN", "ja"}} << true;
}

// The load stores the LAN box's state, and the autostop box's when it is ticked, as it applies
// them. A file that already holds those values is left as it is, not written again.
void TestSettingsPanel::loadLeavesUnchangedSettingsAlone()
{
    QFETCH(QVariantMap, storedBefore);
    QFETCH(bool, written);
    for (auto it = storedBefore.cbegin(); it != storedBefore.cend(); ++it) {
        QVERIFY(AppSettings::saveAppSetting(it.key(), it.value()));
    }
    const QString file = AppSettings::appSettingsFile();
    const FileStamp before = FileStamp::of(file);
    QVERIFY(!before.bytes.isEmpty());
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const FileStamp after = FileStamp::of(file);
    QCOMPARE(after != before, written);
    QCOMPARE(stored("LAN"), QString::number(int(form->optionState(OptionBox::UsingLAN))));
    QCOMPARE(stored("AutoUnload"),
             storedBefore.value(QStringLiteral("AutoUnload"), QStringLiteral("absent")).toString());
}

void TestSettingsPanel::lanBoxGovernsProxyBox()
{
    auto form = loadForm();
    QVERIFY(form);
    QCheckBox* lan = box(*form, "lanCheckBox");
    QCheckBox* proxy = box(*form, "proxyCheckBox");
    QTest::mouseClick(lan, Qt::LeftButton);
    QCOMPARE(form->optionState(OptionBox::UsingLAN), BoxState::Ticked);
    QVERIFY(proxy->isEnabled());
    QCOMPARE(stored("LAN"), QStringLiteral("1"));

    answerInputBox(QStringLiteral("cache.example:3128"));
    QTest::mouseClick(proxy, Qt::LeftButton);
    QCOMPARE(stored("UseProxy"), QStringLiteral("1"));
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // Clearing LAN clears and disables the proxy box and stores both, without a dialog.
    bool dialogOpened = false;
    onNextModal(
        [&](QDialog* dialog) {
            dialogOpened = true;
            dialog->reject();
        },
        nullptr, 300);
    QTest::mouseClick(lan, Qt::LeftButton);
    QTest::qWait(400);
    QVERIFY(!dialogOpened);
    QCOMPARE(form->optionState(OptionBox::Proxy), BoxState::Clear);
    QVERIFY(!proxy->isEnabled());
    QCOMPARE(stored("LAN"), QStringLiteral("0"));
    QCOMPARE(stored("UseProxy"), QStringLiteral("0"));
}

void TestSettingsPanel::proxyDialog_data()
{
    QTest::addColumn<QStringList>("answers"); // input box answers; "?yes"/"?no" answer the retry question
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("port");
    QTest::newRow("accepted") << QStringList{"proxy.example:3128"} << "proxy.example"
                              << "3128";
    QTest::newRow("no name, given up") << QStringList{":8081", "?no"} << "absent"
                                       << "absent";
    QTest::newRow("no name, then right") << QStringList{":8081", "?yes", "proxy:65535"} << "proxy"
                                         << "65535";
    QTest::newRow("port above 65535") << QStringList{"proxy:65536", "?no"} << "absent"
                                      << "absent";
    QTest::newRow("cancelled") << QStringList{"!cancel"} << "absent"
                               << "absent";
    QTest::newRow("empty answer") << QStringList{"   "} << "absent"
                                  << "absent";
    QTest::newRow("refused, given up") << QStringList{"proxy:1", "?no"} << "absent"
                                       << "absent";
    QTest::newRow("refused, then right") << QStringList{"proxy", "?yes", "p2:32768"} << "p2"
                                         << "32768";
}

void TestSettingsPanel::proxyDialog()
{
    QFETCH(QStringList, answers);
    QVERIFY(AppSettings::saveAppSetting(QStringLiteral("LAN"), 1));
    auto form = loadForm();
    QVERIFY(form);
    QList<SeenDialog> seen(answers.size());
    // Answer each dialog in turn, one after the other.
    std::function<void(int)> answerFrom = [&](int i) {
        if (i >= answers.size()) {
            return;
        }
        onNextModal(
            [&, i](QDialog* dialog) {
                answerFrom(i + 1);
                const QString answer = answers[i];
                if (answer == QLatin1String("?yes") || answer == QLatin1String("?no")) {
                    pressButton(dialog, answer == QLatin1String("?yes") ? QMessageBox::Yes : QMessageBox::No);
                } else if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
                    if (answer == QLatin1String("!cancel")) {
                        input->reject();
                    } else {
                        input->setTextValue(answer);
                        input->accept();
                    }
                }
            },
            &seen[i]);
    };
    answerFrom(0);
    QTest::mouseClick(box(*form, "proxyCheckBox"), Qt::LeftButton);
    QTRY_VERIFY(seen[0].seen);
    QCOMPARE(seen[0].title, QStringLiteral("Pegelwart: Proxy-Einstellungen"));
    QVERIFY(seen[0].text.startsWith(QStringLiteral("Hier können Sie die Proxy-Einstellungen vornehmen.")));
    QCOMPARE(seen[0].preset, QStringLiteral("MeinProxy:8080"));
    for (int i = 0; i < answers.size(); ++i) {
        QTRY_VERIFY(seen[i].seen);
        if (answers[i].startsWith(QLatin1Char('?'))) {
            QCOMPARE(seen[i].text,
                     QStringLiteral("Ihre Eingabe war leider fehlerhaft. Möchten Sie es nochmal versuchen?"));
        } else {
            QCOMPARE(seen[i].preset, QStringLiteral("MeinProxy:8080")); // never the refused answer
        }
    }
    QTEST(stored("ProxyName"), "name");
    QTEST(stored("ProxyPort"), "port");
    // Whatever the dialog's outcome, the box stays ticked and stored.
    QCOMPARE(form->optionState(OptionBox::Proxy), BoxState::Ticked);
    QCOMPARE(stored("UseProxy"), QStringLiteral("1"));
}

void TestSettingsPanel::chartKindFollowsBox()
{
    auto form = loadForm();
    QVERIFY(form);
    QCheckBox* do3D = box(*form, "chart3DCheckBox");
    QTest::mouseClick(do3D, Qt::LeftButton);
    QCOMPARE(form->chartControl().chartKind(), ChartKind::ThreeD);
    QCOMPARE(stored("3D"), QStringLiteral("1"));
    QTest::mouseClick(do3D, Qt::LeftButton);
    QCOMPARE(form->chartControl().chartKind(), ChartKind::TwoD);
    QCOMPARE(stored("3D"), QStringLiteral("0"));
}

void TestSettingsPanel::autostopIsStored()
{
    auto form = loadForm();
    QVERIFY(form);
    QTest::mouseClick(box(*form, "autoStopCheckBox"), Qt::LeftButton);
    QCOMPARE(stored("AutoUnload"), QStringLiteral("1"));
    QTest::mouseClick(box(*form, "autoStopCheckBox"), Qt::LeftButton);
    QCOMPARE(stored("AutoUnload"), QStringLiteral("0"));
}

void TestSettingsPanel::accountFieldStoredWhenLeft()
{
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* check = form->findChild<QPushButton*>(QStringLiteral("checkButton"));
    const char* names[] = {"domainEdit", "loginEdit", "passwordEdit", "limitEdit"};
    const int keys[] = {0, 2, 3, 1};
    const QString texts[] = {QStringLiteral("www.beispiel.de"), QStringLiteral("web@1:x"),
                             QStringLiteral("Pä\\ss€wort"), QStringLiteral("1,5")};
    for (int i = 0; i < 4; ++i) {
        auto* edit = form->findChild<QLineEdit*>(QLatin1String(names[i]));
        edit->setFocus();
        edit->insert(texts[i]); // as typed; keyClicks knows no umlauts
        QVERIFY(!QFile::exists(m_ini) || storedField(keys[i]).isEmpty());
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(storedField(keys[i]), texts[i]);
        // The button follows the fields once the password box has been left.
        QCOMPARE(check->isEnabled(), i >= 2);
    }
    QFile file(m_ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray raw = file.readAll();
    QVERIFY(!raw.contains("beispiel"));
    QCOMPARE(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    // Emptying the password disables "&Prüfen" as soon as the box is left; the limit never does.
    auto* password = form->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    password->setFocus();
    QTest::keyClick(password, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(password, Qt::Key_Backspace);
    QVERIFY(check->isEnabled());
    QTest::keyClick(password, Qt::Key_Tab);
    QVERIFY(!check->isEnabled());
}

void TestSettingsPanel::pendingEditStoredOnClose()
{
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* domain = form->findChild<QLineEdit*>(QStringLiteral("domainEdit"));
    domain->setFocus();
    QTest::keyClicks(domain, QStringLiteral("neu.example"));
    form->close(); // the close button only hides; the edit must not be lost all the same
    QCOMPARE(storedField(0), QStringLiteral("neu.example"));
}

void TestSettingsPanel::entryHints_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint"); // empty: no hint

    const QString thousands = QStringLiteral("Bitte ohne Tausenderpunkt eingeben, Nachkommastellen mit Punkt, "
                                             "z. B. 1000 oder 1000.5.");
    QTest::newRow("thousands point") << "limitEdit"
                                     << "1.000"
                                     << "Das Limit „1.000“ wird als 1 MB gelesen. " + thousands;
    QTest::newRow("German decimal") << "limitEdit"
                                    << "1.000,5"
                                    << "Das Limit „1.000,5“ wird als 1 MB gelesen. " + thousands;
    QTest::newRow("decimal comma") << "limitEdit"
                                   << "1,5"
                                   << "Das Limit „1,5“ wird als 1 MB gelesen. " + thousands;
    QTest::newRow("unit")
        << "limitEdit"
        << "2.5 GB"
        << "Das Limit „2.5 GB“ wird als 2,5 MB gelesen. Bitte nur die Zahl in MB eingeben, z. B. 1000.";
    QTest::newRow("no number") << "limitEdit"
                               << "abc"
                               << "Das Limit „abc“ ist keine Zahl und wird als 0 MB gelesen. Bitte nur die Zahl in MB "
                                  "eingeben, z. B. 1000.";
    QTest::newRow("empty")
        << "limitEdit"
        << ""
        << "Das Limit ist leer und wird als 0 MB gelesen. Bitte das Limit in MB eingeben, z. B. 1000.";
    QTest::newRow("ten thousand") << "limitEdit"
                                  << "10.000"
                                  << "Das Limit „10.000“ wird als 10 MB gelesen. " + thousands;
    QTest::newRow("plain number") << "limitEdit"
                                  << "1000"
                                  << "";
    QTest::newRow("decimal point, blanks") << "limitEdit"
                                           << " 1000.5 "
                                           << "";
    QTest::newRow("login with colon")
        << "loginEdit"
        << "web:1"
        << "Der Login enthält einen Doppelpunkt („:“). Bei der Anmeldung am Server trennt "
           "der Doppelpunkt Login und Passwort; ein Login mit Doppelpunkt kann deshalb "
           "nicht übermittelt werden. Bitte prüfen Sie den Login.";
    QTest::newRow("login") << "loginEdit"
                           << "web@1"
                           << "";
}

// Leaving the limit or login box with a text that will not be read as typed tells the user how
// it is read, beside the box and without a box that would take the focus; the text is stored as
// typed all the same, and the hint stays until the text changes.
void TestSettingsPanel::entryHints()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* box = form->findChild<QLineEdit*>(edit);
    auto* sign = box->findChild<QAction*>(edit + QStringLiteral("Hint"));
    QVERIFY(sign);
    box->setFocus();
    box->setText(text);
    SeenDialog seen;
    answerMessageBox(QMessageBox::Ok, &seen);
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(storedField(edit == QLatin1String("limitEdit") ? 1 : 2), text);
    // The Tab went on to the next box: nothing took the focus on the way.
    QVERIFY(!box->hasFocus());
    QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == form.get());
    QCOMPARE(sign->isVisible(), !hint.isEmpty());
    QCOMPARE(sign->toolTip(), hint);
    if (!hint.isEmpty()) {
        // The sign in the box shows the warning picture.
        const QList<QToolButton*> buttons = box->findChildren<QToolButton*>();
        QVERIFY(std::any_of(buttons.cbegin(), buttons.cend(),
                            [](const QToolButton* button) { return button->isVisible() && !button->icon().isNull(); }));
    }
    QCOMPARE(box->toolTip(), hint);
    QCOMPARE(box->accessibleDescription(), hint);
    QTest::qWait(200);
    QVERIFY(!seen.seen);
    cancelPendingAnswers();

    // Typing in the box again takes the hint away until the box is left once more.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClicks(box, QStringLiteral("0"));
    QVERIFY(!sign->isVisible());
    QCOMPARE(box->accessibleDescription(), QString());
}

// A newcomer fills the form in its tab order and works on without waiting for the program: no
// hint opens a box, so no keystroke and no click is lost.
void TestSettingsPanel::typingThroughTheFormOpensNoBox()
{
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage()));
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    SeenDialog seen;
    answerMessageBox(QMessageBox::Ok, &seen);
    auto* domain = form->findChild<QLineEdit*>(QStringLiteral("domainEdit"));
    domain->setFocus();
    QTest::keyClicks(domain, QStringLiteral("127.0.0.1:%1").arg(server.port()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("web:1")); // login with a colon
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("geheim"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* limit = form->findChild<QLineEdit*>(QStringLiteral("limitEdit"));
    QCOMPARE(QApplication::focusWidget(), limit);
    // Into the empty limit, then a click on "Benutze &LAN" before the limit is typed.
    auto* lan = form->findChild<QCheckBox*>(QStringLiteral("lanCheckBox"));
    const Qt::CheckState lanBefore = lan->checkState();
    QTest::mouseClick(lan, Qt::LeftButton, {}, QPoint(8, lan->height() / 2));
    QVERIFY(lan->checkState() != lanBefore);
    QVERIFY(limit->findChild<QAction*>(QStringLiteral("limitEditHint"))->isVisible());
    QVERIFY(form->findChild<QLineEdit*>(QStringLiteral("loginEdit"))
                ->findChild<QAction*>(QStringLiteral("loginEditHint"))
                ->isVisible());
    QVERIFY2(!seen.seen, qPrintable(seen.text));

    // "1.000" and at once "&Prüfen": the click starts the check, the hint stands beside the limit.
    limit->setFocus();
    QTest::keyClicks(limit, QStringLiteral("1.000"));
    auto* check = form->findChild<QPushButton*>(QStringLiteral("checkButton"));
    QVERIFY(check->isEnabled());
    QTest::mouseClick(check, Qt::LeftButton);
    QCOMPARE(form->check().stage(), CheckStage::Fetching);
    QCOMPARE(storedField(1), QStringLiteral("1.000"));
    QAction* limitHint = limit->findChild<QAction*>(QStringLiteral("limitEditHint"));
    QVERIFY(limitHint->isVisible());
    QVERIFY(limitHint->toolTip().startsWith(QStringLiteral("Das Limit „1.000“ wird als 1 MB gelesen.")));
    // The check runs through: the only box is its limit warning, for a limit read as 1 MB.
    QTRY_VERIFY(seen.seen);
    QVERIFY2(seen.text.startsWith(QStringLiteral("Warnung:")), qPrintable(seen.text));
    cancelPendingAnswers();
}

void TestSettingsPanel::characterWithoutByteIsRefused()
{
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* login = form->findChild<QLineEdit*>(QStringLiteral("loginEdit"));
    login->setFocus();
    QTest::keyClicks(login, QStringLiteral("alt"));
    QTest::keyClick(login, Qt::Key_Tab);
    QCOMPARE(storedField(2), QStringLiteral("alt"));

    login->setFocus();
    login->setText(QStringLiteral("Ωmega"));
    SeenDialog seen;
    answerMessageBox(QMessageBox::Ok, &seen);
    QTest::keyClick(login, Qt::Key_Tab);
    QTRY_VERIFY(seen.seen);
    QVERIFY(seen.text.contains(QStringLiteral("„Login“")));
    QCOMPARE(storedField(2), QStringLiteral("alt"));
    QCOMPARE(login->text(), QStringLiteral("Ωmega")); // the run still uses what was typed
}

void TestSettingsPanel::longestTextReadsBackOneMoreIsRefused_data()
{
    QTest::addColumn<QString>("editName");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("password") << "passwordEdit" << 3 << "Passwort" << QStringLiteral("Pä$s€wört_9");
    QTest::newRow("login") << "loginEdit" << 2 << "Login" << QStringLiteral("nutzer-ß");
    QTest::newRow("domain") << "domainEdit" << 0 << "Domain-Name" << QStringLiteral("sub.beispiel-");
    QTest::newRow("limit") << "limitEdit" << 1 << "Limit in MB" << QStringLiteral("1234567890");
}

// A pasted text as long as the file can keep whole comes back exactly after a restart; one
// character more would come back as other text, so it is refused and the stored value stays.
void TestSettingsPanel::longestTextReadsBackOneMoreIsRefused()
{
    QFETCH(QString, editName);
    QFETCH(int, key);
    QFETCH(QString, caption);
    QFETCH(QString, pattern);
    constexpr int longest = 8190; // four digits per character and four for the mask in 32766
    QString text;
    while (text.size() < longest + 1) {
        text += pattern;
    }
    const QString tooLong = text.left(longest + 1);
    text.truncate(longest);
    // A limit, so that leaving the limit box on the way gives no hint of its own.
    SystemStoredTextRandom random;
    QVERIFY(IniStore().writeIniValue(QStringLiteral("common"), QStringLiteral("1"),
                                     *StoredText::encodeStoredText(QStringLiteral("1000"), random), m_ini));
    {
        auto form = loadForm();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto* edit = form->findChild<QLineEdit*>(editName);
        edit->setFocus();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(storedField(key), text);
    }
    {
        auto restarted = loadForm();
        QVERIFY(restarted);
        QVERIFY(QTest::qWaitForWindowActive(restarted.get()));
        auto* edit = restarted->findChild<QLineEdit*>(editName);
        QCOMPARE(edit->text(), text);

        QFile file(m_ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        edit->setFocus();
        edit->setText(tooLong);
        SeenDialog seen;
        answerMessageBox(QMessageBox::Ok, &seen);
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_VERIFY(seen.seen);
        QVERIFY2(seen.text.contains(QStringLiteral("\u201E%1\u201C ist zu lang").arg(caption)), qPrintable(seen.text));
        QVERIFY2(seen.text.contains(QStringLiteral("bis zu 8190 Zeichen")), qPrintable(seen.text));
        QCOMPARE(seen.icon, int(QMessageBox::Warning));
        QCOMPARE(storedField(key), text);
        file.seek(0);
        QCOMPARE(file.readAll(), before);
        QCOMPARE(edit->text(), tooLong); // the run still uses what was typed
    }
}

void TestSettingsPanel::failedIniWriteIsReported()
{
    QFile blocker(m_dir->filePath(QStringLiteral("datei")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_ini = m_dir->filePath(QStringLiteral("datei/Pegelwart.INI")); // its folder is a regular file
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const SeenDialog seen = typeDomainAndLeave(*form);
    QVERIFY(seen.seen);
    QVERIFY2(seen.text.contains(m_ini), qPrintable(seen.text));
    QCOMPARE(seen.title, QStringLiteral("Pegelwart"));
}

void TestSettingsPanel::storeAccount(const QStringList& texts)
{
    SystemStoredTextRandom random;
    for (int i = 0; i < texts.size(); ++i) {
        QVERIFY(IniStore().writeIniValue(QStringLiteral("common"), QString::number(i),
                                         *StoredText::encodeStoredText(texts.at(i), random), m_ini));
    }
}

void TestSettingsPanel::leave(MainWindow& form, QLineEdit* edit, Leave how)
{
    switch (how) {
    case Leave::Tab:
        QTest::keyClick(edit, Qt::Key_Tab);
        break;
    case Leave::Return:
        QTest::keyClick(edit, Qt::Key_Return);
        break;
    case Leave::HideButton:
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("hideButton")), Qt::LeftButton);
        break;
    case Leave::CloseButton:
        form.close();
        break;
    case Leave::End:
        form.requestUnload(UnloadReason::Program);
        break;
    case Leave::SessionEnd:
        form.requestUnload(UnloadReason::SessionEnd);
        break;
    }
}

void TestSettingsPanel::unchangedFieldIsNotWritten_data()
{
    QTest::addColumn<Leave>("how");
    QTest::addColumn<QString>("typed"); // typed over the stored text; "" types nothing
    QTest::newRow("tab") << Leave::Tab << "";
    QTest::newRow("return") << Leave::Return << "";
    QTest::newRow("hide button") << Leave::HideButton << "";
    QTest::newRow("close button") << Leave::CloseButton << "";
    QTest::newRow("end") << Leave::End << "";
    QTest::newRow("session end") << Leave::SessionEnd << "";
    QTest::newRow("changed and changed back, tab") << Leave::Tab << "www.beispiel.de";
    QTest::newRow("changed and changed back, end") << Leave::End << "www.beispiel.de";
}

// Every coding draws a new mask, so a field written again changes the file although its text did
// not: a field is written only when its text differs from the stored one. Leaving a field, hiding
// the window and ending the program leave the file as it is when nothing was changed.
void TestSettingsPanel::unchangedFieldIsNotWritten()
{
    QFETCH(Leave, how);
    QFETCH(QString, typed);
    storeAccount(
        {QStringLiteral("www.beispiel.de"), QStringLiteral("1000"), QStringLiteral("web1"), QStringLiteral("geheim")});
    const QByteArray before = fileBytes(m_ini);
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    for (const char* name : {"domainEdit", "loginEdit", "passwordEdit", "limitEdit"}) {
        auto* edit = form->findChild<QLineEdit*>(QLatin1String(name));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        if (!typed.isEmpty() && edit->objectName() == QLatin1String("domainEdit")) {
            edit->setText(QStringLiteral("anders.example"));
            edit->setText(typed);
        }
        leave(*form, edit, how);
        QCOMPARE(fileBytes(m_ini), before);
        if (form->isUnloaded()) {
            break;
        }
        form->showWindow();
    }
    QCOMPARE(fileBytes(m_ini), before);

    // A changed field is written once; leaving it again writes nothing more.
    auto again = loadForm();
    QVERIFY(QTest::qWaitForWindowActive(again.get()));
    auto* login = again->findChild<QLineEdit*>(QStringLiteral("loginEdit"));
    login->setFocus();
    QTRY_VERIFY(login->hasFocus());
    login->setText(QStringLiteral("web2"));
    QTest::keyClick(login, Qt::Key_Tab);
    QCOMPARE(storedField(2), QStringLiteral("web2"));
    const QByteArray changed = fileBytes(m_ini);
    QVERIFY(changed != before);
    login->setFocus();
    QTRY_VERIFY(login->hasFocus());
    QTest::keyClick(login, Qt::Key_Tab);
    again->requestUnload(UnloadReason::Program);
    QCOMPARE(fileBytes(m_ini), changed);
}

// A box that takes the focus from a field is not the user leaving the field: the field is stored
// when the user leaves it. Otherwise a box that tells of a failed write, taking the focus, would
// write the field again, fail again and open the next box.
void TestSettingsPanel::boxTakingTheFocusDoesNotStoreTheField()
{
    QFile blocker(m_dir->filePath(QStringLiteral("datei")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_ini = m_dir->filePath(QStringLiteral("datei/Pegelwart.INI"));
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* domain = form->findChild<QLineEdit*>(QStringLiteral("domainEdit"));
    domain->setFocus();
    QTRY_VERIFY(domain->hasFocus());
    QTest::keyClicks(domain, QStringLiteral("x.example"));
    BoxCounter boxes;
    boxes.answerAll();
    // A box of the program's own opens while the user types (the limit warning of a check, say).
    static_cast<MainView&>(*form).messageBox(QStringLiteral("Eine Meldung"), MainView::Icon::Information);
    QTRY_COMPARE(boxes.count, 1);
    QTest::qWait(500);
    QCOMPARE(boxes.count, 1);
    QCOMPARE(boxes.last.text, QStringLiteral("Eine Meldung"));

    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    domain->setFocus();
    QTRY_VERIFY(domain->hasFocus());
    QTest::keyClick(domain, Qt::Key_Tab);
    QTRY_COMPARE(boxes.count, 2);
    QVERIFY2(boxes.last.text.contains(m_ini), qPrintable(boxes.last.text));
    QTest::qWait(500);
    QCOMPARE(boxes.count, 2);
}

// A full disk at the start: the LAN box's state, absent from the file, is stored at load, cannot be
// written, and a box says so. Once it is answered and the program ends with the focus in a field,
// the account file is as it was: nothing was changed, so nothing is written, and a write that
// failed would have left it whole.
void TestSettingsPanel::fullDiskAtStartKeepsTheAccountFile()
{
    const QString settings = AppSettings::appSettingsFile();
    const QString folder = QFileInfo(settings).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    FullDisk disk(folder);
    if (!disk.isMounted()) {
        QSKIP("mounting a small file system needs root");
    }
    m_ini = disk.filePath(QStringLiteral("Pegelwart.INI"));
    storeAccount(
        {QStringLiteral("www.beispiel.de"), QStringLiteral("1000"), QStringLiteral("web1"), QStringLiteral("geheim")});
    QVERIFY(AppSettings::saveAppSetting(QStringLiteral("AutoUnload"), 1));
    const QByteArray account = fileBytes(m_ini);
    const QByteArray options = fileBytes(settings);
    QVERIFY(disk.fill(0));

    SeenDialog seen;
    answerMessageBox(QMessageBox::Ok, &seen);
    auto form = loadForm();
    QVERIFY(form);
    QTRY_VERIFY(seen.seen);
    QVERIFY2(seen.text.contains(settings), qPrintable(seen.text));
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto* domain = form->findChild<QLineEdit*>(QStringLiteral("domainEdit"));
    domain->setFocus();
    QTRY_VERIFY(domain->hasFocus());
    QTest::keyClick(domain, Qt::Key_Tab);
    form->requestUnload(UnloadReason::SessionEnd);
    QVERIFY(form->isUnloaded());
    QCOMPARE(fileBytes(m_ini), account);
    QCOMPARE(fileBytes(settings), options);
}

// Ticking "Auto&start" where the autostart folder cannot be made: the user is told, naming the
// entry's file, and the box comes back clear, as nothing was registered.
void TestSettingsPanel::autostartBoxShowsAFailedRegistration()
{
    const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/autostart");
    QVERIFY(QDir(folder).removeRecursively());
    QFile blocker(folder); // a file in the folder's place
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto restore = qScopeGuard([&] { QFile::remove(folder); });
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCheckBox* autostart = box(*form, "autoStartCheckBox");
    QVERIFY(!autostart->isChecked());
    SeenDialog seen;
    answerMessageBox(QMessageBox::Ok, &seen);
    QTest::mouseClick(autostart, Qt::LeftButton, {}, QPoint(8, autostart->height() / 2));
    QTRY_VERIFY(seen.seen);
    QVERIFY2(seen.text.contains(QStringLiteral("\u201E%1/Pegelwart.desktop\u201C").arg(folder)), qPrintable(seen.text));
    QCOMPARE(seen.icon, int(QMessageBox::Warning));
    QCOMPARE(autostart->checkState(), Qt::Unchecked);
    QCOMPARE(form->optionState(OptionBox::AutoStart), BoxState::Clear);
}

// The account file is a link (to a file of the user's, or one that somebody else put there): it is
// not written through, and the user learns why the field was not stored.
void TestSettingsPanel::linkInTheFilesPlaceIsReported()
{
    const QString target = m_dir->filePath(QStringLiteral("notizen.txt"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("meine Notizen\n");
    file.close();
    QVERIFY(QFile::link(target, m_ini));
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const SeenDialog seen = typeDomainAndLeave(*form);
    QVERIFY(seen.seen);
    QCOMPARE(seen.text,
             QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\n\nDie Datei \u201E%1\u201C "
                            "ist eine symbolische Verknüpfung, durch die Pegelwart nicht schreibt. Bitte "
                            "ersetzen Sie sie durch eine gewöhnliche Datei.")
                 .arg(m_ini));
    QCOMPARE(fileBytes(target), QByteArray("meine Notizen\n"));
    QVERIFY(QFileInfo(m_ini).isSymLink());
}

void TestSettingsPanel::placementRestored_data()
{
    // In twips on the primary screen; -1 stands for a key that is absent.
    QTest::addColumn<QList<double>>("topLeftWidthHeight");
    QTest::addColumn<bool>("placed");
    QTest::newRow("on screen") << QList<double>{1500, 1200, 9000, 7500} << true;
    QTest::newRow("nothing stored") << QList<double>{-1, -1, -1, -1} << false;
    QTest::newRow("negative position") << QList<double>{-32000, -32000, 9000, 7500} << false;
    QTest::newRow("beyond the right edge") << QList<double>{1500, 1e7, 9000, 7500} << false;
}

void TestSettingsPanel::placementRestored()
{
    QFETCH(QList<double>, topLeftWidthHeight);
    QFETCH(bool, placed);
    const char* keys[] = {"_Top", "_Left", "_Width", "_Height"};
    for (int i = 0; i < 4; ++i) {
        if (topLeftWidthHeight[i] != -1) {
            QVERIFY(AppSettings::saveAppSetting(QLatin1String(keys[i]), topLeftWidthHeight[i]));
        }
    }
    auto form = std::make_unique<MainWindow>(StartMode::Interactive, m_probe, m_ini);
    form->load();
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    auto px = [dpi](double t) { return qRound(Twips::toPixels(t, dpi)); };
    const QRect frame = form->frameGeometry();
    if (placed) {
        QCOMPARE(frame.top() - screen.top(), px(topLeftWidthHeight[0]));
        QCOMPARE(frame.left() - screen.left(), px(topLeftWidthHeight[1]));
        QCOMPARE(frame.width(), px(topLeftWidthHeight[2]));
        QCOMPARE(frame.height(), px(topLeftWidthHeight[3]));
    } else {
        QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 2);
        QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 2);
    }
    // What is stored at the next close reads back as the same place.
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QRect before = form->frameGeometry();
    form->close();
    auto again = std::make_unique<MainWindow>(StartMode::Interactive, m_probe, m_ini);
    again->load();
    QCOMPARE(again->frameGeometry(), before);
}

void TestSettingsPanel::resizeMovesPanels()
{
    auto form = loadForm();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto geometry = [&](const char* name) { return form->findChild<QWidget*>(QLatin1String(name))->geometry(); };
    const char* names[] = {"chartFrame", "chartArea", "chart", "settingsFrame", "controlFrame"};
    QList<QRect> before;
    for (const char* name : names) {
        before << geometry(name);
    }
    const QSize designSize = form->size();
    form->resize(designSize + QSize(60, 40));
    QTRY_COMPARE(form->size(), designSize + QSize(60, 40));
    // The chart frame, its area and the chart grow; the settings frame moves right and grows; the control frame moves
    // right and down.
    QCOMPARE(geometry("chartFrame"), before[0].adjusted(0, 0, 60, 40));
    QCOMPARE(geometry("chartArea"), before[1].adjusted(0, 0, 60, 40));
    QCOMPARE(geometry("chart"), before[2].adjusted(0, 0, 60, 40));
    QCOMPARE(geometry("settingsFrame"), before[3].translated(60, 0).adjusted(0, 0, 0, 40));
    QCOMPARE(geometry("controlFrame"), before[4].translated(60, 40));
    auto* label = form->findChild<QWidget*>(QStringLiteral("noDataLabel"));
    QVERIFY(qAbs(label->geometry().center().x() - geometry("chartArea").width() / 2) <= 1);

    // Back to the load-time size and no smaller: everything returns to its place.
    form->resize(designSize - QSize(100, 100));
    QTRY_COMPARE(form->size(), designSize);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(geometry(names[i]), before[i]);
    }
}

QTEST_MAIN(TestSettingsPanel)
#include "tst_settingspanel.moc"
