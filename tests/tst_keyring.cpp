// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fakeprobe.h"
#include "httptestserver.h"
#include "settings/inifile.h"
#include "settings/secretservicevault.h"
#include "settings/storedtext.h"
#include "trafficpages.h"
#include "window/mainwindow.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

// Account domain written into the file by tests that start no server; cleanup clears keyring items
// under this domain.
const QString Domain = QStringLiteral("127.0.0.1:9");
const QString Login = QStringLiteral("web123");
// Upper bound for each QTRY wait on a keyring round trip; the locked-keyring test adds the panel's
// retry interval to it.
constexpr int KeyringWaitMs = 10000;

// An unopenable file reads as a fixed marker text rather than an empty array, so it never equals
// an empty expectation; passwordLine finds no "3=" line in it and answers nullopt.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The raw value of the password key in the file's bytes; absent when there is no such line.
std::optional<QByteArray> passwordLine(const QString& path)
{
    // Splits on '\n' and drops a trailing '\r', so CRLF and LF files read alike. The first line
    // starting with "3=" wins, and mid(2) returns what follows; a bare "3=" gives a present but
    // empty array, which is how the tests tell an emptied key from a missing one.
    for (QByteArray line : fileBytes(path).split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.startsWith("3=")) {
            return line.mid(2);
        }
    }
    return std::nullopt;
}

// secret-tool, from outside the program, as a user would look.
QProcess* secretTool(const QStringList& arguments, const QByteArray& input = {})
{
    // The caller owns the returned process and must delete it (unique_ptr or delete). Input is
    // written and the write channel closed, so "store" reads the password from stdin up to end of
    // file.
    auto* process = new QProcess;
    process->start(QStringLiteral("secret-tool"), arguments);
    process->write(input);
    process->closeWriteChannel();
    process->waitForFinished(10000);
    return process;
}

// Attribute/value pairs as secret-tool takes them; lookup, search, store and clear all match on
// these three, so the window's items are found only when they carry the same ones.
QStringList attributes(const QString& domain, const QString& login)
{
    return {"application", "Pegelwart", "domain", domain, "login", login};
}

// The password the keyring holds for the account; absent when it holds none.
std::optional<QByteArray> keyringPassword(const QString& domain, const QString& login = Login)
{
    // A nonzero exit from "lookup" means no matching item. Otherwise stdout is the raw secret
    // bytes, which the tests compare against password.toUtf8().
    std::unique_ptr<QProcess> tool(secretTool(QStringList{"lookup"} + attributes(domain, login)));
    if (tool->exitCode() != 0) {
        return std::nullopt;
    }
    return tool->readAllStandardOutput();
}

QString keyringLabel(const QString& domain, const QString& login)
{
    // Both output streams are joined before scanning, so the label line is found whichever stream
    // carries it.
    std::unique_ptr<QProcess> tool(secretTool(QStringList{"search"} + attributes(domain, login)));
    const QString listing = QString::fromUtf8(tool->readAllStandardOutput() + tool->readAllStandardError());
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("label = "))) {
            // mid(8) drops the eight characters of "label = ".
            return line.mid(8);
        }
    }
    // Empty when no item matched or no label line appeared.
    return {};
}

// Stores under the label "Test"; a label of the window's own form therefore shows that the window
// wrote the item.
bool putInKeyring(const QString& domain, const QString& login, const QString& password)
{
    std::unique_ptr<QProcess> tool(
        secretTool(QStringList{"store", "--label=Test"} + attributes(domain, login), password.toUtf8()));
    return tool->exitCode() == 0;
}

// Locks the login collection over the Secret Service; success is judged only by a normal reply
// coming back.
bool lockKeyring()
{
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"));
    const QDBusMessage reply = service.call(
        QStringLiteral("Lock"),
        QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/collection/login")}));
    return reply.type() == QDBusMessage::ReplyMessage;
}

/// The Secret Service's secret: (session, parameters, value, content type).
struct TestSecret
{
    // Fields are marshalled in declaration order, which must match the Secret Service's secret
    // structure: object path, parameter bytes, value bytes, content type string.
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// Writes the four fields in the structure's order; changing the order breaks marshalling of the
// unlock call.
QDBusArgument& operator<<(QDBusArgument& argument, const TestSecret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

// Reads the fields back in the same order as operator<< writes them.
const QDBusArgument& operator>>(const QDBusArgument& argument, TestSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

// As the session's log-in does it: GNOME Keyring's own interface, without a dialog.
bool unlockKeyring()
{
    // Registers the D-Bus marshalling for TestSecret before QVariant::fromValue(master) is sent;
    // Q_DECLARE_METATYPE below supplies its type id.
    qDBusRegisterMetaType<TestSecret>();
    QDBusInterface service(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                           QStringLiteral("org.freedesktop.Secret.Service"));
    // A "plain" session takes an empty string variant as input; the reply's second argument is the
    // session's object path, used in the secret below.
    const QDBusMessage opened = service.call(QStringLiteral("OpenSession"), QStringLiteral("plain"),
                                             QVariant::fromValue(QDBusVariant(QString())));
    if (opened.type() != QDBusMessage::ReplyMessage) {
        return false;
    }
    // Parameters stay empty for a plain session; the value is the master password from
    // PW_TEST_KEYRING_PASSWORD, empty when that variable is unset.
    const TestSecret master{qdbus_cast<QDBusObjectPath>(opened.arguments().value(1)),
                            {},
                            qgetenv("PW_TEST_KEYRING_PASSWORD"),
                            QStringLiteral("text/plain")};
    QDBusInterface internal(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                            QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"));
    const QDBusMessage unlocked = internal.call(
        QStringLiteral("UnlockWithMasterPassword"),
        QVariant::fromValue(QDBusObjectPath("/org/freedesktop/secrets/collection/login")), QVariant::fromValue(master));
    // The D-Bus error text goes to the log so a failed unlock can be told apart from a late one.
    if (unlocked.type() != QDBusMessage::ReplyMessage) {
        qWarning() << unlocked.errorMessage();
    }
    return unlocked.type() == QDBusMessage::ReplyMessage;
}

} // namespace

Q_DECLARE_METATYPE(TestSecret)

// The password in the desktop's keyring, with GNOME Keyring on a private session bus: what the
// window stores there and takes back, how it moves an old file's password, what it does without a
// keyring, and where the headless check looks.
class TestKeyring : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void typedPasswordGoesToKeyring_data();
    void typedPasswordGoesToKeyring();
    void passwordInFileMovesToKeyring();
    void loginChangeMovesTheItem();
    void clearedPasswordLeavesTheKeyring();
    void withoutKeyringPasswordStaysInFile();
    void automaticCheckWaitsForKeyring();
    void headlessCheckLooksInOrder_data();
    void headlessCheckLooksInOrder();
    void lockedKeyringIsWaitedFor();
    // Leaves the keyring locked: the last one.
    void lockedKeyringKeepsTheFile();

private:
    /// Writes the account file; an empty password is written as an empty value.
    void writeIni(const QString& domain, const QString& password, const QString& login = Login);
    // Builds an interactive window on m_ini with the given vault, loads it, shows it and waits for
    // activation.
    std::unique_ptr<MainWindow> loadForm(PasswordVault& vault);
    void typeAndLeave(MainWindow& form, const char* edit, const QString& text);
    QAction* passwordHint(MainWindow& form);
    // Runs the installed program's headless check on m_ini and returns its exit code, -1 on
    // timeout or -2 on a crash.
    int runCheck(const QStringList& environment, QString* output);

    // Recreated for each test, so every test starts with no INI file.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
    FakeProbe m_probe;
    // Recreated for each test, so no keyring state held by a vault carries over from the previous
    // test.
    std::unique_ptr<SecretServiceVault> m_vault;
    /// Once locked, the keyring's items can no longer be cleared without a dialog.
    bool m_keyringLocked = false;
};

// The INI path lies inside the fresh temporary directory, and the file does not exist until
// writeIni creates it.
void TestKeyring::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = m_dir->filePath(QStringLiteral("Pegelwart.INI"));
    m_vault = std::make_unique<SecretServiceVault>(SecretServiceVault::Mode::Window);
}

// The vault goes first, then the directory with the INI. Once a test has locked the keyring,
// clearing is skipped; otherwise the items of both logins used here are removed, neu456 being the
// one loginChangeMovesTheItem creates.
void TestKeyring::cleanup()
{
    m_vault.reset();
    m_dir.reset();
    if (m_keyringLocked) {
        return;
    }
    for (const QString& login : {Login, QStringLiteral("neu456")}) {
        delete secretTool(QStringList{"clear"} + attributes(Domain, login));
    }
}

// Keys 0 to 2 in section "common" hold the domain, a fixed "1000" and the login, each coded by
// StoredText with fresh random bytes, so two calls never give the same bytes.
void TestKeyring::writeIni(const QString& domain, const QString& password, const QString& login)
{
    SystemStoredTextRandom random;
    IniStore ini;
    const QString values[] = {domain, QStringLiteral("1000"), login};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(ini.writeIniValue(QStringLiteral("common"), QString::number(i),
                                  *StoredText::encodeStoredText(values[i], random), m_ini));
    }
    // Key 3 is the password. An empty one is written as an empty value, not as a coded empty
    // string, so passwordLine returns a present but empty array.
    QVERIFY(ini.writeIniValue(QStringLiteral("common"), QStringLiteral("3"),
                              password.isEmpty() ? QString() : *StoredText::encodeStoredText(password, random), m_ini));
}

std::unique_ptr<MainWindow> TestKeyring::loadForm(PasswordVault& vault)
{
    // The vault is set before load(), so loading can already ask the keyring for the password.
    auto form = std::make_unique<MainWindow>(StartMode::Interactive, m_probe, m_ini);
    form->panel().setPasswordVault(&vault);
    form->load();
    form->show();
    // The focus leaving a box stores it; only an active window has a focus.
    if (!QTest::qWaitForWindowActive(form.get())) {
        qWarning("the window did not become active");
    }
    return form;
}

// Focus is set before the text changes and Tab moves it away, because the window stores a box's
// value when focus leaves it. The box is looked up by object name.
void TestKeyring::typeAndLeave(MainWindow& form, const char* edit, const QString& text)
{
    auto* box = form.findChild<QLineEdit*>(QLatin1String(edit));
    box->setFocus();
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Tab);
}

QAction* TestKeyring::passwordHint(MainWindow& form)
{
    return form.findChild<QAction*>(QStringLiteral("passwordEditHint"));
}

void TestKeyring::typedPasswordGoesToKeyring_data()
{
    // Three rows: plain ASCII, umlauts with the euro sign, and the longest value the file can
    // keep.
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << QStringLiteral("Ge@heim-99");
    QTest::newRow("umlauts") << QStringLiteral("Grüße aus Köln, Maß 3 € ÄÖÜ");
    // The longest that the file could keep, should the keyring ever fail.
    QString longest;
    // Each piece is six UTF-16 units, so 1365 pieces make exactly 8190 and the loop stops there;
    // left(8190) would trim any overshoot.
    while (longest.size() < 8190) {
        longest += QStringLiteral("aÄ9;€ ");
    }
    QTest::newRow("8190 characters") << longest.left(8190);
}

void TestKeyring::typedPasswordGoesToKeyring()
{
    QFETCH(QString, password);
    // No password in the file, so anything the keyring later holds came from typing.
    writeIni(Domain, QString());
    const QByteArray before = fileBytes(m_ini);
    {
        // The window lives only in this block, so anything it writes on closing is already in the
        // file when the bytes are compared.
        auto form = loadForm(*m_vault);
        typeAndLeave(*form, "passwordEdit", password);
        QTRY_COMPARE_WITH_TIMEOUT(keyringPassword(Domain), std::optional(password.toUtf8()), KeyringWaitMs);
        // The label carries login and domain in the window's own format.
        QCOMPARE(keyringLabel(Domain, Login), QStringLiteral("Pegelwart: web123 @ 127.0.0.1:9"));
        QVERIFY(!passwordHint(*form)->isVisible());
    }
    // The keyring has it: the file, its password key empty, is not even rewritten.
    QCOMPARE(fileBytes(m_ini), before);
    QCOMPARE(passwordLine(m_ini), std::optional(QByteArray()));

    // The next start takes it back exactly, after the window is up, and the check may start.
    SecretServiceVault vault(SecretServiceVault::Mode::Window);
    auto form = loadForm(vault);
    auto* box = form->findChild<QLineEdit*>(QStringLiteral("passwordEdit"));
    QTRY_COMPARE_WITH_TIMEOUT(box->text(), password, KeyringWaitMs);
    // The check button becomes usable only once the password has arrived.
    QTRY_VERIFY(form->findChild<QPushButton*>(QStringLiteral("checkButton"))->isEnabled());
}

void TestKeyring::passwordInFileMovesToKeyring()
{
    const QString password = QStringLiteral("alt-Paßwort");
    writeIni(Domain, password);
    const QByteArray before = fileBytes(m_ini);
    // The coded value as it stands in the file, used below to build the expected bytes.
    const QByteArray coded = *passwordLine(m_ini);
    QVERIFY(!coded.isEmpty());
    auto form = loadForm(*m_vault);
    // The file's password serves at once.
    QCOMPARE(form->accountText(AccountField::Password), password);
    QTRY_COMPARE_WITH_TIMEOUT(keyringPassword(Domain), std::optional(password.toUtf8()), KeyringWaitMs);
    // Once the keyring holds the password, the file's value is emptied.
    QTRY_COMPARE(passwordLine(m_ini), std::optional(QByteArray()));
    // Only the password's value went; every other byte stayed.
    QByteArray expected = before;
    // Removing only the coded value from the earlier bytes gives the expected file, so any other
    // rewritten byte fails the comparison.
    expected.replace("3=" + coded, "3=");
    QCOMPARE(fileBytes(m_ini), expected);
    QVERIFY(!passwordHint(*form)->isVisible());
    // Moving the password raises no message box.
    QVERIFY(form->findChildren<QMessageBox*>().isEmpty());
}

void TestKeyring::loginChangeMovesTheItem()
{
    const QString password = QStringLiteral("Ge@heim-99");
    // The password exists only in the keyring, put there under the old login.
    writeIni(Domain, QString());
    QVERIFY(putInKeyring(Domain, Login, password));
    auto form = loadForm(*m_vault);
    QTRY_COMPARE_WITH_TIMEOUT(form->accountText(AccountField::Password), password, KeyringWaitMs);
    typeAndLeave(*form, "loginEdit", QStringLiteral("neu456"));
    // The item is stored under the new login first; the old login's item then goes away.
    QTRY_COMPARE_WITH_TIMEOUT(keyringPassword(Domain, QStringLiteral("neu456")), std::optional(password.toUtf8()),
                              KeyringWaitMs);
    QTRY_COMPARE(keyringPassword(Domain, Login), std::nullopt);
    QCOMPARE(keyringLabel(Domain, QStringLiteral("neu456")), QStringLiteral("Pegelwart: neu456 @ 127.0.0.1:9"));
    // Moving the item never puts the password in the file.
    QCOMPARE(passwordLine(m_ini), std::optional(QByteArray()));
}

void TestKeyring::clearedPasswordLeavesTheKeyring()
{
    writeIni(Domain, QString());
    QVERIFY(putInKeyring(Domain, Login, QStringLiteral("Ge@heim-99")));
    auto form = loadForm(*m_vault);
    QTRY_COMPARE_WITH_TIMEOUT(form->accountText(AccountField::Password), QStringLiteral("Ge@heim-99"), KeyringWaitMs);
    // Clearing the box and leaving it removes the keyring item instead of storing an empty secret.
    typeAndLeave(*form, "passwordEdit", QString());
    QTRY_COMPARE_WITH_TIMEOUT(keyringPassword(Domain), std::nullopt, KeyringWaitMs);
    // With no password, the check cannot be started.
    QVERIFY(!form->findChild<QPushButton*>(QStringLiteral("checkButton"))->isEnabled());
    QCOMPARE(passwordLine(m_ini), std::optional(QByteArray()));
}

void TestKeyring::withoutKeyringPasswordStaysInFile()
{
    // A bus that cannot be reached stands for a desktop without a keyring.
    SecretServiceVault absent(SecretServiceVault::Mode::Window,
                              QDBusConnection::connectToBus(QStringLiteral("disabled:"), QStringLiteral("absent")));
    const QString old = QStringLiteral("alt-Paßwort");
    writeIni(Domain, old);
    const QByteArray before = fileBytes(m_ini);
    // With no reachable keyring, the file's password is used as loaded.
    auto form = loadForm(absent);
    QCOMPARE(form->accountText(AccountField::Password), old);
    // The hint says so beside the field, without a box.
    QTRY_VERIFY(passwordHint(*form)->isVisible());
    QVERIFY2(passwordHint(*form)->toolTip().contains(QStringLiteral("nur maskiert")),
             qPrintable(passwordHint(*form)->toolTip()));
    QVERIFY(passwordHint(*form)->toolTip().contains(QStringLiteral("kein Schlüsselbund")));
    // Nothing is rewritten while the keyring is missing.
    QCOMPARE(fileBytes(m_ini), before);

    // A typed password goes into the file, coded as before, and the hint stays.
    const QString typed = QStringLiteral("Grüße-99");
    typeAndLeave(*form, "passwordEdit", typed);
    // QTRY retries until key 3 decodes to the typed text, which shows it was written with the same
    // coding as the file's other values.
    QTRY_COMPARE(StoredText::decodeStoredText(QString::fromLatin1(passwordLine(m_ini).value_or("0000"))), typed);
    QTRY_VERIFY(passwordHint(*form)->isVisible());
    QVERIFY(form->findChildren<QMessageBox*>().isEmpty());
    // No item reached the real keyring, because this window only ever spoke to the unreachable
    // bus.
    QCOMPARE(keyringPassword(Domain), std::nullopt);
}

void TestKeyring::automaticCheckWaitsForKeyring()
{
    // The server answers the traffic page only for this login and password, and it records each
    // request with the credentials it carried.
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage(), Login.toUtf8(), "Ge@heim-99"));
    const QString domain = QStringLiteral("127.0.0.1:%1").arg(server.port());
    writeIni(domain, QString());
    QVERIFY(putInKeyring(domain, Login, QStringLiteral("Ge@heim-99")));
    // Started with the session: the password arrives after the load, and the check still goes out
    // with it; the window waits for it in the automatic-check mode.
    MainWindow form(StartMode::Autostart, m_probe, m_ini);
    form.panel().setPasswordVault(m_vault.get());
    form.load();
    QVERIFY(form.startsHidden());
    // True once any recorded request carried the right password, showing that the automatic check
    // waited for the keyring.
    const auto authenticated = [&server] {
        const QList<HttpTestServer::Request> requests = server.requests();
        return std::any_of(requests.cbegin(), requests.cend(), [](const HttpTestServer::Request& request) {
            return request.hasCredentials && request.password == "Ge@heim-99";
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(authenticated(), KeyringWaitMs);
    // Cleanup clears only the fixed Domain, so the item stored under this server's port is cleared
    // here.
    delete secretTool(QStringList{"clear"} + attributes(domain, Login));
}

void TestKeyring::headlessCheckLooksInOrder_data()
{
    // Each row sets the keyring item, the file's password and extra environment entries; an empty
    // string stands for none, and the last column is the expected exit code.
    QTest::addColumn<QString>("inKeyring");
    QTest::addColumn<QString>("inFile");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");
    const QString right = QStringLiteral("Ge@heim-99");
    const QString wrong = QStringLiteral("falsch");
    QTest::newRow("keyring") << right << QString() << QStringList{} << 0;
    QTest::newRow("keyring before the file") << right << wrong << QStringList{} << 0;
    // PEGELWART_PASSWORD beats a wrong keyring item.
    QTest::newRow("environment before the keyring")
        << wrong << QString() << QStringList{"PEGELWART_PASSWORD=" + right} << 0;
    QTest::newRow("file without keyring item") << QString() << right << QStringList{} << 0;
    // Without a given bus, nothing is guessed or launched.
    QTest::newRow("no bus given") << right << QString() << QStringList{"DBUS_SESSION_BUS_ADDRESS="} << 3;
}

void TestKeyring::headlessCheckLooksInOrder()
{
    QFETCH(QString, inKeyring);
    QFETCH(QString, inFile);
    QFETCH(QStringList, environment);
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage(), Login.toUtf8(), "Ge@heim-99"));
    // The domain carries the server's port, so file and keyring entries point at this test's
    // server.
    const QString domain = QStringLiteral("127.0.0.1:%1").arg(server.port());
    writeIni(domain, inFile);
    if (!inKeyring.isEmpty()) {
        QVERIFY(putInKeyring(domain, Login, inKeyring));
    }
    QString output;
    const int ran = runCheck(environment, &output);
    // Cleared before any assertion, so a failing QVERIFY, which returns at once, cannot leave the
    // item behind.
    delete secretTool(QStringList{"clear"} + attributes(domain, Login));
    // The check's output must never contain the password.
    QVERIFY2(!output.contains(QStringLiteral("Ge@heim")), qPrintable(output));
    QFETCH(int, exitCode);
    QCOMPARE(ran, exitCode);
}

int TestKeyring::runCheck(const QStringList& environment, QString* output)
{
    QProcess process;
    QProcessEnvironment processEnvironment = QProcessEnvironment::systemEnvironment();
    // DISPLAY and QT_QPA_PLATFORM are removed so the check runs without a display;
    // PEGELWART_PASSWORD is removed so only a row's own entry can supply it.
    processEnvironment.remove(QStringLiteral("DISPLAY"));
    processEnvironment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    processEnvironment.remove(QStringLiteral("PEGELWART_PASSWORD"));
    for (const QString& entry : environment) {
        // The name is the text before the first '='; section(…, 1) keeps everything after it, so a
        // value that itself contains '=' stays whole.
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString value = entry.section(QLatin1Char('='), 1);
        if (value.isEmpty()) {
            processEnvironment.remove(name);
        } else {
            processEnvironment.insert(name, value);
        }
    }
    process.setProcessEnvironment(processEnvironment);
    // PW_PEGELWART is the program's path, given at build time.
    process.start(QStringLiteral(PW_PEGELWART), {"--check", "--ini", m_ini});
    // Waits up to 30 s while still running the event loop; a hung check is killed and reported as
    // -1.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    *output = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // A crash gives -2, so it can never pass for an expected exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

void TestKeyring::lockedKeyringIsWaitedFor()
{
    const QString password = QStringLiteral("Ge@heim-99");
    writeIni(Domain, QString());
    QVERIFY(putInKeyring(Domain, Login, password));
    // Locked before the window loads, so the first lookup meets a locked collection.
    QVERIFY(lockKeyring());
    auto form = loadForm(*m_vault);
    auto* checkButton = form->findChild<QPushButton*>(QStringLiteral("checkButton"));
    QVERIFY(form->accountText(AccountField::Password).isEmpty());
    // While the keyring is locked, no password is shown and no check can start.
    QVERIFY(!checkButton->isEnabled());
    // Locked at logon, the keyring usually unlocks with the session a little later.
    QTest::qWait(500);
    QVERIFY(unlockKeyring());
    // The wait allows one full retry interval of the panel plus the usual keyring time, since the
    // window only looks again after KeyringRetryMs.
    QTRY_COMPARE_WITH_TIMEOUT(form->accountText(AccountField::Password), password,
                              SettingsPanel::KeyringRetryMs + KeyringWaitMs);
    QVERIFY(checkButton->isEnabled());
    QVERIFY(form->findChildren<QMessageBox*>().isEmpty());
}

// Declared last because it leaves the keyring locked and cleanup cannot clear it after that.
void TestKeyring::lockedKeyringKeepsTheFile()
{
    HttpTestServer server;
    server.setRoute("/logs/traffic.html", HttpTestServer::page(samplePage(), Login.toUtf8(), "Ge@heim-99"));
    const QString domain = QStringLiteral("127.0.0.1:%1").arg(server.port());
    QVERIFY(putInKeyring(domain, Login, QStringLiteral("Ge@heim-99")));
    QVERIFY(lockKeyring());
    // Set straight after locking, so cleanup skips clearing even if a later step fails.
    m_keyringLocked = true;

    // The window: the file's password serves while the keyring stays locked, and nothing is taken
    // out of the file.
    const QString old = QStringLiteral("alt-Paßwort");
    writeIni(domain, old);
    const QByteArray before = fileBytes(m_ini);
    {
        auto form = loadForm(*m_vault);
        QCOMPARE(form->accountText(AccountField::Password), old);
        // The hint's tooltip names the locked keyring, and the file's password still allows the
        // check.
        QTRY_VERIFY_WITH_TIMEOUT(passwordHint(*form)->isVisible(), KeyringWaitMs);
        QVERIFY(passwordHint(*form)->toolTip().contains(QStringLiteral("gesperrt")));
        QVERIFY(form->findChild<QPushButton*>(QStringLiteral("checkButton"))->isEnabled());
        // With the keyring locked, nothing is moved out of the file.
        QCOMPARE(fileBytes(m_ini), before);
        QVERIFY(form->findChildren<QMessageBox*>().isEmpty());
    }

    // The headless check neither unlocks nor waits: with the password only in the locked keyring
    // it says why it cannot check.
    writeIni(domain, QString());
    QString output;
    // Exit code 3 with a "TRAFFIC UNKNOWN" line; the empty request list shows it never reached the
    // server.
    QCOMPARE(runCheck({}, &output), 3);
    QVERIFY2(output.startsWith(QStringLiteral("TRAFFIC UNKNOWN")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("gesperrt")), qPrintable(output));
    QVERIFY(server.requests().isEmpty());
}

QTEST_MAIN(TestKeyring)
#include "tst_keyring.moc"
