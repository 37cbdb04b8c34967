// SPDX-FileCopyrightText: 2004-2026 Korvex Software
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/activationtoken.h"
#include "desktop/singleinstance.h"
#include "filedescriptor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The account that plays the other user of the machine.
constexpr uid_t OtherUser = 65534;

// Runs a Python snippet as the other user; the extra arguments follow as sys.argv[1:].
QProcess* startAsOtherUser(const QString& script, const QStringList& arguments, QObject* parent)
{
    // A parent owns the process; runAsOtherUser passes none and frees it through a unique_ptr
    // instead.
    auto* process = new QProcess(parent);
    // Forwarding lets the helper's output and any Python traceback show up in the test log.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // setpriv sets real and effective user and group to OtherUser and drops supplementary groups
    // before Python starts. Everything after the script becomes sys.argv[1:].
    process->start(QStringLiteral("setpriv"),
                   QStringList{QStringLiteral("--reuid=%1").arg(OtherUser), QStringLiteral("--regid=%1").arg(OtherUser),
                               QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"),
                               QStringLiteral("-c"), script} +
                       arguments);
    return process;
}

int runAsOtherUser(const QString& script, const QStringList& arguments)
{
    const std::unique_ptr<QProcess> process(startAsOtherUser(script, arguments, nullptr));
    // Gives -1 when the helper does not finish within 10 s or never starts, so a failure can't be
    // mistaken for exit code 0.
    return process->waitForFinished(10000) ? process->exitCode() : -1;
}

// A folder every user may create files in, as the shared temporary folder is.
bool makeShared(const QTemporaryDir& dir)
{
    // 01777 lets every user create entries. The sticky bit keeps them from removing or renaming
    // entries they don't own, as in the system temporary folder.
    return chmod(QFile::encodeName(dir.path()).constData(), 01777) == 0;
}

// Waits until a file exists; the other user's helper writes it once it listens.
bool appears(const QString& path)
{
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(path) && !deadline.hasExpired()) {
        // qWait keeps the event loop running between 20 ms polls. A timeout shows up only as the
        // final exists() check returning false.
        QTest::qWait(20);
    }
    return QFileInfo::exists(path);
}

// Milliseconds of processor time this process has used.
qint64 processorTimeMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    // For example, 2 s and 350000000 ns give 2000 + 350 = 2350 ms.
    return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

// The sockets a child process finds open when it starts.
int socketsInheritedByAChild()
{
    QProcess list;
    list.start(QStringLiteral("/bin/ls"), {QStringLiteral("-l"), QStringLiteral("/proc/self/fd")});
    // Each open socket shows up in the child's descriptor list as a link to "socket:[...]", so
    // counting that text counts sockets. Callers compare against an earlier count, so descriptors
    // the child always has cancel out.
    return list.waitForFinished(10000) ? int(list.readAllStandardOutput().count("socket:")) : -1;
}

} // namespace

// One instance per user over a real local socket in the temporary runtime folder.
class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void socketLivesInTheUsersRuntimeFolder();
    void secondStartFindsTheFirstAndAsksItToShow();
    void crashedInstanceLeavesNothingInTheWay();
    void withoutRuntimeFolderTheSocketLivesInAPrivateOne();
    void folderPlantedByAnotherUserIsNotUsed_data();
    void folderPlantedByAnotherUserIsNotUsed();
    void serverOfAnotherUserIsNeverAsked();
    void clientOfAnotherUserIsDropped();
    void overlongRequestDropsItsClient_data();
    void overlongRequestDropsItsClient();
    void activationTokenTravelsWithTheRequest_data();
    void activationTokenTravelsWithTheRequest();
    void secondStartSendsOnlyAValidToken_data();
    void secondStartSendsOnlyAValidToken();
    void tokenOfThisStartComesFromTheEnvironment();
    void requestInPiecesBesideASilentClient();
    void busyInstanceIsWaitedForAndAHungOneReplaced();
    void socketsStayOutOfChildProcesses();
    void endingInstanceRemovesOnlyItsOwnSocket();

private:
    // Changing to another user needs root, and the tests that depend on this skip without it.
    bool canActAsOtherUser() const { return geteuid() == 0; }
};

void TestSingleInstance::socketLivesInTheUsersRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runner script points the runtime folder into the temporary area, so the test never
    // touches the real session's folder.
    QVERIFY2(runtime.startsWith(QDir::tempPath()), "run by run-test.sh in a temporary home");
    QCOMPARE(SingleInstance::defaultSocketPath(), runtime + "/pegelwart.socket");
}

void TestSingleInstance::secondStartFindsTheFirstAndAsksItToShow()
{
    SingleInstance first;
    // First means this object now listens on the default path. The next check then requires that
    // no group or other read/write bit is set on the socket.
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    // Only this user may connect.
    QCOMPARE(QFileInfo(SingleInstance::defaultSocketPath()).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    {
        // The second start lives only inside this block, so the show request must still arrive
        // after that start has gone.
        SingleInstance second;
        QCOMPARE(second.claim(), SingleInstance::Claim::AlreadyRunning);
        QVERIFY(second.askRunningToShow());
    }
    QTRY_COMPARE(shown.count(), 1);
    // Asking without wanting the window (a start with the session) shows nothing.
    QCOMPARE(SingleInstance().claim(), SingleInstance::Claim::AlreadyRunning);
    // Gives a stray request time to arrive before the count is checked again.
    QTest::qWait(100);
    QCOMPARE(shown.count(), 1);
}

void TestSingleInstance::crashedInstanceLeavesNothingInTheWay()
{
    // A socket file that nobody listens on any more, as a killed instance leaves it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pegelwart.socket"));
    // Python binds and exits without listen or unlink, which leaves a socket file that nobody
    // accepts on.
    QVERIFY(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])"),
                               path}) == 0);
    QVERIFY(QFileInfo::exists(path));
    SingleInstance next(path);
    // claim must get past the stale file and listen itself. The next line's start then finds it
    // running.
    QCOMPARE(next.claim(), SingleInstance::Claim::First);
    QCOMPARE(SingleInstance(path).claim(), SingleInstance::Claim::AlreadyRunning);
}

void TestSingleInstance::withoutRuntimeFolderTheSocketLivesInAPrivateOne()
{
    QTemporaryDir temp;
    // A shared, sticky TMPDIR stands in for the system temporary folder that the fallback path is
    // built under.
    QVERIFY(makeShared(temp));
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    // The environment is changed only around defaultSocketPath and put back at once, so later
    // tests see the runner's values.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString path = SingleInstance::defaultSocketPath();
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("TMPDIR", tmpdir);

    QVERIFY2(path.startsWith(temp.path() + QLatin1Char('/')), qPrintable(path));
    struct stat folder
    {};
    // lstat and not stat: a symlink in place of the folder must not pass as a folder.
    QCOMPARE(lstat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder), 0);
    QVERIFY(S_ISDIR(folder.st_mode));
    QCOMPARE(folder.st_uid, geteuid());
    // No group or other permission bits may be set: mode & 077 must be 0.
    QCOMPARE(folder.st_mode & 077, 0u);
}

void TestSingleInstance::folderPlantedByAnotherUserIsNotUsed_data()
{
    QTest::addColumn<QString>("plant");
    // The other user creates the folder the program would make, before the program's first start.
    QTest::newRow("open folder") << QStringLiteral(
        "import os, sys; os.mkdir(sys.argv[1]); os.chmod(sys.argv[1], 0o777)");
    QTest::newRow("private folder") << QStringLiteral("import os, sys; os.mkdir(sys.argv[1], 0o700)");
    QTest::newRow("link to a folder of its own") << QStringLiteral(
        "import os, sys; os.mkdir(sys.argv[1] + '.x', 0o777); os.symlink(sys.argv[1] + '.x', sys.argv[1])");
}

void TestSingleInstance::folderPlantedByAnotherUserIsNotUsed()
{
    if (!canActAsOtherUser()) {
        QSKIP("needs root to act as another user");
    }
    QFETCH(QString, plant);
    QTemporaryDir temp;
    QVERIFY(makeShared(temp));
    // "runtime-" plus this user's login name is the folder name the program would create under
    // TMPDIR.
    const QString planted =
        temp.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(getpwuid(geteuid())->pw_name));
    // Exit code 0 confirms the plant took place; -1 would mean the helper timed out.
    QCOMPARE(runAsOtherUser(plant, {planted}), 0);

    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString path = SingleInstance::defaultSocketPath();
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("TMPDIR", tmpdir);

    // No socket in a folder someone else controls: the guard is off instead.
    QVERIFY2(path.isEmpty(), qPrintable(path));
    // With the empty path the program still starts as First, but a later start has nothing to
    // reach, so askRunningToShow returns false.
    SingleInstance first(path);
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QVERIFY(!SingleInstance(path).askRunningToShow());
}

void TestSingleInstance::serverOfAnotherUserIsNeverAsked()
{
    if (!canActAsOtherUser()) {
        QSKIP("needs root to act as another user");
    }
    // Another user listens first where the socket is to be, and records what reaches it.
    QTemporaryDir temp;
    QVERIFY(makeShared(temp));
    const QString path = temp.filePath(QStringLiteral("pegelwart.socket"));
    const QString received = temp.filePath(QStringLiteral("received"));
    const QString ready = temp.filePath(QStringLiteral("ready"));
    // The helper binds, opens the socket to everyone, listens, and creates the ready file only
    // then. After that it appends up to 100 bytes from each client to the received file, waiting
    // at most 2 s per client.
    QProcess* listener = startAsOtherUser(QStringLiteral(R"(
import os, socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
server.listen(4)
open(sys.argv[3], 'w').close()
with open(sys.argv[2], 'wb') as out:
    while True:
        client, _ = server.accept()
        client.settimeout(2)
        try:
            out.write(client.recv(100)); out.flush()
        except OSError:
            pass
)"),
                                          {path, received, ready}, this);
    // Without this wait the start could find nothing listening, and the check below would pass
    // without testing anything.
    QVERIFY(appears(ready));

    // A start neither takes it for a running instance nor hands it a request.
    QVERIFY(!SingleInstance(path).askRunningToShow());
    SingleInstance start(path);
    QCOMPARE(start.claim(), SingleInstance::Claim::First);
    // The helper flushes after each write, so once it is killed the file holds everything it
    // received.
    listener->kill();
    listener->waitForFinished();
    QFile file(received);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY2(!file.readAll().contains("show"), "the other user's server got the request");
}

void TestSingleInstance::clientOfAnotherUserIsDropped()
{
    if (!canActAsOtherUser()) {
        QSKIP("needs root to act as another user");
    }
    QTemporaryDir temp;
    QVERIFY(makeShared(temp));
    const QString path = temp.filePath(QStringLiteral("pegelwart.socket"));
    SingleInstance running(path);
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    // Made reachable by mistake: the peer's user still decides.
    QVERIFY(QFile::setPermissions(path, QFile::Permissions(0x7777)));
    QSignalSpy shown(&running, &SingleInstance::showRequested);

    // The helper sends a well-formed request and then stays connected for a second, so the server
    // handles it while the peer is still there.
    QProcess* client = startAsOtherUser(
        QStringLiteral("import socket, sys, time\ns = socket.socket(socket.AF_UNIX)\ns.connect(sys.argv[1])\n"
                       "s.sendall(b'show\\n')\ntime.sleep(1)"),
        {path}, this);
    QVERIFY(client->waitForFinished(10000));
    QCOMPARE(client->exitCode(), 0);
    // The request came from another user, so no signal may follow even though the text is valid.
    QCOMPARE(shown.count(), 0);
    // The same request from this user still shows the window.
    QVERIFY(SingleInstance(path).askRunningToShow());
    QTRY_COMPARE(shown.count(), 1);
}

void TestSingleInstance::overlongRequestDropsItsClient_data()
{
    QTest::addColumn<QByteArray>("request");
    // The rows are a megabyte with no line end, a line of MaxRequestLength bytes before its line
    // end, and a valid "show" coming after such an overrun. The last row must be ignored too.
    QTest::newRow("a megabyte without a line end") << QByteArray(1 << 20, 'x');
    QTest::newRow("a line longer than any request") << QByteArray(SingleInstance::MaxRequestLength, 'x') + '\n';
    QTest::newRow("a request behind a long line")
        << QByteArray(SingleInstance::MaxRequestLength, 'x') + QByteArray("show\n");
}

void TestSingleInstance::overlongRequestDropsItsClient()
{
    QFETCH(QByteArray, request);
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("pegelwart.socket"));
    SingleInstance running(path);
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&running, &SingleInstance::showRequested);

    QLocalSocket client;
    client.connectToServer(path);
    QVERIFY(client.waitForConnected(1000));
    client.write(request);
    // The server must close the connection itself. QTRY waits up to its default timeout for that.
    QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(shown.count(), 0);
    // The instance still serves the next start.
    QVERIFY(SingleInstance(path).askRunningToShow());
    QTRY_COMPARE(shown.count(), 1);
}

void TestSingleInstance::activationTokenTravelsWithTheRequest_data()
{
    QTest::addColumn<QByteArray>("request");
    // The token that came with each "show", in order; an empty one where none (valid) came.
    QTest::addColumn<QList<QByteArray>>("shows");
    // Exactly ActivationToken::MaxLength bytes is the longest accepted token; the "one too long"
    // row adds a single byte.
    const QByteArray longest(ActivationToken::MaxLength, 'a');
    QTest::newRow("show alone") << QByteArray("show\n") << QList<QByteArray>{""};
    QTest::newRow("wayland token") << QByteArray("token 3f2a9c1e0b7d4e5f8a6b\nshow\n")
                                   << QList<QByteArray>{"3f2a9c1e0b7d4e5f8a6b"};
    QTest::newRow("x11 start-up id") << QByteArray("token xfce4-panel-1234-rechner-_TIME98765\nshow\n")
                                     << QList<QByteArray>{"xfce4-panel-1234-rechner-_TIME98765"};
    QTest::newRow("longest token") << QByteArray("token " + longest + "\nshow\n") << QList<QByteArray>{longest};
    // A token serves only the next show, so the second show carries none.
    QTest::newRow("used once") << QByteArray("token abc\nshow\nshow\n") << QList<QByteArray>{"abc", ""};
    QTest::newRow("the later token counts") << QByteArray("token abc\ntoken def\nshow\n") << QList<QByteArray>{"def"};
    QTest::newRow("token without show shows nothing") << QByteArray("token abc\n") << QList<QByteArray>{};
    // Not what a desktop hands out: the window still comes, without the token.
    QTest::newRow("one too long") << QByteArray("token " + longest + "a\nshow\n") << QList<QByteArray>{""};
    QTest::newRow("blank inside") << QByteArray("token abc def\nshow\n") << QList<QByteArray>{""};
    QTest::newRow("control character") << QByteArray("token abc\x1b[2J\nshow\n") << QList<QByteArray>{""};
    QTest::newRow("carriage return") << QByteArray("token abc\r\nshow\n") << QList<QByteArray>{""};
    QTest::newRow("not ASCII") << QByteArray("token r\xc3\xa4tsel\nshow\n") << QList<QByteArray>{""};
    QTest::newRow("empty") << QByteArray("token \nshow\n") << QList<QByteArray>{""};
    // The invalid later line clears "abc" and does not leave it in place.
    QTest::newRow("an invalid token drops the earlier one")
        << QByteArray("token abc\ntoken a b\nshow\n") << QList<QByteArray>{""};
}

void TestSingleInstance::activationTokenTravelsWithTheRequest()
{
    QFETCH(QByteArray, request);
    QFETCH(QList<QByteArray>, shows);
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("pegelwart.socket"));
    SingleInstance running(path);
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    QList<QByteArray> received;
    connect(&running, &SingleInstance::showRequested, this,
            [&received](const QByteArray& token) { received.append(token); });

    QLocalSocket client;
    client.connectToServer(path);
    QVERIFY(client.waitForConnected(1000));
    client.write(request);
    // The whole request is flushed before disconnecting, so the server gets all of it even though
    // the client is gone.
    QVERIFY(client.waitForBytesWritten(1000));
    client.disconnectFromServer();
    // A token left over from that client never reaches the next one's request.
    QVERIFY(SingleInstance(path).askRunningToShow());
    // One more show is expected from the second start, and its token must be empty. For example,
    // in "token abc\n" shows is empty and received is {""}, so "abc" did not carry over.
    QTRY_COMPARE(received.size(), shows.size() + 1);
    QCOMPARE(received.mid(0, shows.size()), shows);
    QCOMPARE(received.constLast(), QByteArray());
}

void TestSingleInstance::secondStartSendsOnlyAValidToken_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("arrives");
    QTest::newRow("none") << QByteArray() << QByteArray();
    QTest::newRow("valid") << QByteArray("gnome-shell/Terminal/2310-1-rechner_TIME4711")
                           << QByteArray("gnome-shell/Terminal/2310-1-rechner_TIME4711");
    // A line end in the token would make a request of its own.
    QTest::newRow("with a line end") << QByteArray("abc\nshow") << QByteArray();
    // A token of MaxRequestLength bytes cannot fit into a request once "token " is put in front,
    // so the show arrives without it.
    QTest::newRow("too long") << QByteArray(SingleInstance::MaxRequestLength, 'a') << QByteArray();
}

void TestSingleInstance::secondStartSendsOnlyAValidToken()
{
    QFETCH(QByteArray, token);
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("pegelwart.socket"));
    SingleInstance running(path);
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&running, &SingleInstance::showRequested);

    QVERIFY(SingleInstance(path).askRunningToShow(token));
    QTRY_COMPARE(shown.count(), 1);
    // QTEST compares against the "arrives" column of the current row.
    QTEST(shown.at(0).at(0).toByteArray(), "arrives");
    // A line end passed on raw would produce a second show, so a short wait checks that none
    // comes.
    QTest::qWait(100);
    QCOMPARE(shown.count(), 1);
}

void TestSingleInstance::tokenOfThisStartComesFromTheEnvironment()
{
    const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
    const QByteArray x11 = qgetenv("DESKTOP_STARTUP_ID");
    const auto tokenWith = [](const char* waylandToken, const char* x11Id) {
        // A null pointer means unset, while an empty string sets the variable to empty, as the
        // last case uses.
        for (auto [name, value] : {std::pair{"XDG_ACTIVATION_TOKEN", waylandToken}, {"DESKTOP_STARTUP_ID", x11Id}}) {
            if (value) {
                qputenv(name, value);
            } else {
                qunsetenv(name);
            }
        }
        return ActivationToken::fromEnvironment();
    };
    QCOMPARE(tokenWith(nullptr, nullptr), QByteArray());
    // When both variables hold valid values, the Wayland token wins.
    QCOMPARE(tokenWith("wl-token", "x11-id"), QByteArray("wl-token"));
    QCOMPARE(tokenWith(nullptr, "x11-id_TIME1"), QByteArray("x11-id_TIME1"));
    // The tab makes the Wayland token invalid, so the start-up id is used instead.
    QCOMPARE(tokenWith("kaputt\ttoken", "x11-id"), QByteArray("x11-id"));
    QCOMPARE(tokenWith("", ""), QByteArray());
    qputenv("XDG_ACTIVATION_TOKEN", wayland);
    qputenv("DESKTOP_STARTUP_ID", x11);
    // qgetenv gives a null array for an unset variable, so a variable that was absent is unset
    // again rather than left empty.
    if (wayland.isNull()) {
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }
    if (x11.isNull()) {
        qunsetenv("DESKTOP_STARTUP_ID");
    }
}

void TestSingleInstance::requestInPiecesBesideASilentClient()
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("pegelwart.socket"));
    SingleInstance running(path);
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    QList<QByteArray> received;
    connect(&running, &SingleInstance::showRequested, this,
            [&received](const QByteArray& token) { received.append(token); });

    // One start connects and says nothing; another sends its request in pieces, as a busy system
    // may deliver it.
    QLocalSocket silent;
    silent.connectToServer(path);
    QVERIFY(silent.waitForConnected(1000));
    QLocalSocket slow;
    slow.connectToServer(path);
    QVERIFY(slow.waitForConnected(1000));
    // Together the pieces hold "token abc\nsh", spaced 50 ms apart so they arrive as separate
    // reads; the rest follows later.
    for (const char* piece : {"tok", "en abc\nsh"}) {
        slow.write(piece);
        QVERIFY(slow.waitForBytesWritten(1000));
        QTest::qWait(50);
    }
    // Neither holds up a start that asks meanwhile.
    QVERIFY(SingleInstance(path).askRunningToShow());
    // The new start's show arrives with an empty token while both other clients are still open, so
    // neither blocks the server and the half-sent "abc" does not leak into it.
    QTRY_COMPARE(received, QList<QByteArray>{""});
    slow.write("ow\n");
    QVERIFY(slow.waitForBytesWritten(1000));
    // Completing the line gives the slow client its show, with its own token.
    QTRY_COMPARE(received, (QList<QByteArray>{"", "abc"}));
}

void TestSingleInstance::busyInstanceIsWaitedForAndAHungOneReplaced()
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("pegelwart.socket"));
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Value-initialising address left the rest of sun_path zero, which terminates the copied path.
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const auto* listenerAddress = reinterpret_cast<const sockaddr*>(&address);
    // An instance that hangs: it listens, but takes no connection, and its queue is full.
    const FileDescriptor hung(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // A backlog of 0, and nothing ever calls accept.
    QVERIFY(::bind(hung.get(), listenerAddress, sizeof address) == 0 && ::listen(hung.get(), 0) == 0);
    std::vector<FileDescriptor> queued;
    for (;;) {
        FileDescriptor client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        // Non-blocking connects fill the queue until the kernel refuses with EAGAIN. The open
        // clients are kept in queued so the queue stays full, and the size limit stops a loop that
        // never fills it.
        if (::connect(client.get(), listenerAddress, sizeof address) != 0) {
            QCOMPARE(errno, EAGAIN);
            break;
        }
        queued.push_back(std::move(client));
        QVERIFY(queued.size() < 100);
    }

    // A start waits as long as it would for a busy instance, asleep, then gives up.
    QElapsedTimer waited;
    waited.start();
    const qint64 processorBefore = processorTimeMs();
    QVERIFY(!SingleInstance(path).askRunningToShow());
    // The start must wait at least 900 ms and less than 5 s before giving up.
    QVERIFY2(waited.elapsed() >= 900 && waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
    // Less than 300 ms of processor time means the wait was spent asleep, not retrying in a tight
    // loop.
    QVERIFY2(processorTimeMs() - processorBefore < 300, "waited by trying again and again");
    // The next start takes its place, as it would a crashed one's.
    SingleInstance next(path);
    // The hung listener is still bound, yet claim must take the path over, the same as for a dead
    // socket file.
    QCOMPARE(next.claim(), SingleInstance::Claim::First);
    QCOMPARE(SingleInstance(path).claim(), SingleInstance::Claim::AlreadyRunning);
}

void TestSingleInstance::socketsStayOutOfChildProcesses()
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("pegelwart.socket"));
    // Counted before the instance exists, so sockets the test process already had cancel out.
    const int before = socketsInheritedByAChild();
    QVERIFY(before >= 0);
    SingleInstance running(path);
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&running, &SingleInstance::showRequested);
    QLocalSocket client;
    client.connectToServer(path);
    QVERIFY(client.waitForConnected(1000));
    client.write("show\n");
    // By now both the listening socket and an accepted connection exist in this process when the
    // child starts.
    QTRY_COMPARE(shown.count(), 1);
    // A browser the program opens must hold neither end: after a crash, a listener kept alive in
    // it would still take connections, and every later start would take it for the program.
    QCOMPARE(socketsInheritedByAChild(), before);
}

void TestSingleInstance::endingInstanceRemovesOnlyItsOwnSocket()
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("pegelwart.socket"));
    // Held by pointer so each instance can be destroyed at a chosen moment.
    auto first = std::make_unique<SingleInstance>(path);
    QCOMPARE(first->claim(), SingleInstance::Claim::First);
    // The socket is made elsewhere and moved in; nothing of the making is left.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("pegelwart.socket")});

    // A later start that found the first deaf has put its own socket there.
    QVERIFY(QFile::remove(path));
    auto second = std::make_unique<SingleInstance>(path);
    QCOMPARE(second->claim(), SingleInstance::Claim::First);
    QSignalSpy shown(second.get(), &SingleInstance::showRequested);
    // Destroying the first instance must not delete the second's socket at the same path; the next
    // ask reaching the second proves it.
    first.reset();
    QVERIFY(SingleInstance(path).askRunningToShow());
    QTRY_COMPARE(shown.count(), 1);
    second.reset();
    // The second instance owns the socket now, so ending it removes the file.
    QVERIFY(!QFileInfo::exists(path));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
