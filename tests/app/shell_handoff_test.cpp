// One program per user: a second start of the built vornbuilder hands its document to the running main
// window (here: this test process) and ends; the running side checks what it receives.
#include "neededlibraries.h"
#include "shelltestutil.h"

#include "app/handoff.h"
#include "platform/singleinstance.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <thread>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace vorn;
using namespace shelltest;

namespace {

// This process plays the running program. It claims the instance name in a private runtime folder
// and counts every dataReceived and raiseRequested signal. runningWindow also routes those same
// signals into a MainWindow, so a test can check both the counts and what the window did with
// them.
struct HandOff : ShellFixture {
    // The second start gets this folder as XDG_RUNTIME_DIR, so both processes look for the same
    // socket.
    QTemporaryDir runtime; // the user's runtime folder, for both processes
    std::unique_ptr<SingleInstance> instance;
    // The tests reset these counters before each case. They are incremented by the lambdas
    // connected in SetUp.
    int received = 0, raised = 0;

    void SetUp() override
    {
        ShellFixture::SetUp();
        instance = std::make_unique<SingleInstance>(instanceName(), runtime.path());
        // The test process must come out Primary so that every program started afterwards acts as
        // the sender.
        ASSERT_EQ(instance->claim(), SingleInstance::Role::Primary);
        ASSERT_TRUE(instance->listening());
        // These counters are connected before any window is, so they see each signal whether or
        // not a window is also connected.
        QObject::connect(instance.get(), &SingleInstance::dataReceived, [this] { ++received; });
        QObject::connect(instance.get(), &SingleInstance::raiseRequested, [this] { ++raised; });
    }
    void TearDown() override
    {
        // The instance is destroyed only after the fixture's own teardown has run.
        ShellFixture::TearDown();
        instance.reset();
    }

    MainWindow &runningWindow()
    {
        // The window's slots are connected to the signals before start() is called.
        MainWindow &w = makeWindow(QString(), QString(), true);
        QObject::connect(instance.get(), &SingleInstance::dataReceived, &w, &MainWindow::receiveHandOff);
        QObject::connect(instance.get(), &SingleInstance::raiseRequested, &w, &MainWindow::bringToFront);
        start();
        return w;
    }

    // Starts the program a second time and serves it until it has ended; returns its exit code.
    int secondStart(const QStringList &args, const QString &workingFolder = {})
    {
        // secondStart returns -2 when the program did not start, -1 when it crashed or was still
        // running after 30 s (it is then killed), and otherwise its exit code.
        QProcess p;
        if (!startSecond(p, args, workingFolder))
            return -2;
        QDeadlineTimer deadline(30000);
        // QTest::qWait runs this process's event loop, which is what lets the primary read the
        // request and answer it. A blocking waitForFinished would leave the second start
        // unanswered (see AStartThatCannotHandOverSaysSoAndFails).
        while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(10);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    bool startSecond(QProcess &p, const QStringList &args, const QString &workingFolder = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The second start shares the runtime folder but gets a config folder of its own inside
        // the fixture's folder.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("second-config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        p.setProcessEnvironment(env);
        // Relative arguments resolve against this folder, which is the fixture's folder unless a
        // case names another one.
        p.setWorkingDirectory(workingFolder.isEmpty() ? dir.path() : workingFolder);
        p.start(QStringLiteral(VORNBUILDER_EXE), args);
        return p.waitForStarted(10000);
    }
};

// frame builds one data message: the magic VRN1, the kind byte 1, an 8-byte little-endian tag, a
// 4-byte little-endian length, then the bytes. The length is a separate parameter so that a test
// can announce a length other than bytes.size(). For example, frame(tag, "abc", 3) is 5 + 12 + 3 =
// 20 bytes.
QByteArray frame(quint64 tag, const QByteArray &bytes, quint32 length)
{
    QByteArray f("VRN1\x01", 5);
    char header[12];
    qToLittleEndian<quint64>(tag, header);
    qToLittleEndian<quint32>(length, header + 8);
    return f + QByteArray(header, 12) + bytes;
}

} // namespace

// For every case the program is started again with that case's arguments. The start must exit 0
// and must raise the window exactly once. It hands over only the paths it accepts: an existing
// file whose extension is .vornskin, .vornproject or lower-case .txt. A skin opens as a tab, a
// .txt opens as a launcher list, and a project is sent but opens neither.
TEST_F(HandOff, SecondStartHandsOverOnlyExistingDocumentsAndAlwaysBringsTheWindowForward)
{
    MainWindow &w = runningWindow();
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    for (const char *name : {"a.vornskin", "L.TXT", "p.vornproject", "list.txt", "note.md", "sub/rel.vornskin"})
        writeFile(dir.filePath(QString::fromUtf8(name)), "x");
    writeFile(dir.filePath(QStringLiteral("😀.vornskin")), "x");
    struct Case {
        const char *name;
        QStringList args;
        QString folder; // the second start's current folder
        int handedOver; // messages with a path
        QString opened; // the skin tab that appears, or nothing
        QString list;   // the launcher list that opens, or nothing
    };
    const Case cases[] = {
        {"skin", {dir.filePath(QStringLiteral("a.vornskin"))}, {}, 1, dir.filePath(QStringLiteral("a.vornskin")), {}},
        {"relative skin path",
         {QStringLiteral("rel.vornskin")},
         dir.filePath(QStringLiteral("sub")),
         1,
         dir.filePath(QStringLiteral("sub/rel.vornskin")),
         {}},
        {"launcher list",
         {dir.filePath(QStringLiteral("list.txt"))},
         {},
         1,
         {},
         dir.filePath(QStringLiteral("list.txt"))},
        {"upper-case extension", {dir.filePath(QStringLiteral("L.TXT"))}, {}, 0, {}, {}},
        {"project", {dir.filePath(QStringLiteral("p.vornproject"))}, {}, 1, {}, {}},
        {"other extension", {dir.filePath(QStringLiteral("note.md"))}, {}, 0, {}, {}},
        {"missing file", {dir.filePath(QStringLiteral("gone.vornskin"))}, {}, 0, {}, {}},
        {"no argument", {}, {}, 0, {}, {}},
        // The emoji has no place in the ANSI code page: the path arrives with '?' and names no file.
        {"character outside the code page", {dir.filePath(QStringLiteral("😀.vornskin"))}, {}, 1, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The counters and the host's list record are cleared so that each case counts only its
        // own start.
        received = raised = 0;
        host->lists.clear();
        const int tabsBefore = w.documents().size();
        EXPECT_EQ(secondStart(c.args, c.folder), 0);
        EXPECT_EQ(received, c.handedOver);
        EXPECT_EQ(raised, 1);
        // The tab count grows by one only in the cases that expect a skin to open.
        EXPECT_EQ(w.documents().size(), tabsBefore + (c.opened.isEmpty() ? 0 : 1));
        if (!c.opened.isEmpty()) {
            // The new tab is the last entry of documents(). The static_cast relies on the
            // fixture's window creating TestSkinDocument tabs.
            auto *doc = static_cast<TestSkinDocument *>(w.documents().back());
            EXPECT_EQ(doc->filePath(), c.opened);
            EXPECT_FALSE(doc->loadedBatch); // handed-over skins are edited, never built
        }
        EXPECT_EQ(host->lists, c.list.isEmpty() ? QStringList() : QStringList{c.list});
    }
    // None of the cases shows a box, not even those whose file is missing, unnamed or unreadable.
    EXPECT_TRUE(boxes.shown.empty());
}

// The second start runs from inside the modal dialog's event loop, and the hand-off must still
// open its tab there. code starts at -3 so that a lambda which never ran cannot be mistaken for
// secondStart's -2 or -1.
TEST_F(HandOff, ASkinArrivesWhileAModalWindowIsOpen)
{
    MainWindow &w = runningWindow();
    const QString skin = dir.filePath(QStringLiteral("while-modal.vornskin"));
    writeFile(skin, "x");
    const int before = w.documents().size();
    QDialog modal(&w);
    modal.setModal(true);
    int code = -3;
    QTimer::singleShot(0, &modal, [&] {
        code = secondStart({skin});
        modal.reject();
    });
    modal.exec();
    EXPECT_EQ(code, 0);
    ASSERT_EQ(w.documents().size(), before + 1);
    EXPECT_EQ(static_cast<TestSkinDocument *>(w.documents().back())->filePath(), skin);
}

TEST_F(HandOff, ADamagedSkinIsReportedByTheRunningProgramAfterTheSecondStartHasEnded)
{
    MainWindow &w = makeWindow(QString(), QString());
    QObject::connect(instance.get(), &SingleInstance::dataReceived, &w, &MainWindow::receiveHandOff);
    start();
    const int before = w.documents().size();
    const QString skin = dir.filePath(QStringLiteral("broken.vornskin"));
    // 64 'z' bytes are enough to make the skin damaged for the running program.
    writeFile(skin, QByteArray(64, 'z'));
    QProcess second;
    bool shown = false, secondEndedFirst = false;
    // The message stays open until the second start has ended (or long enough to tell that it cannot).
    dialogs::setHandler([&](dialogs::Kind, const QString &, const QString &, int) {
        shown = true;
        QDeadlineTimer deadline(15000);
        while (second.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(10);
        secondEndedFirst = second.state() == QProcess::NotRunning;
        return dialogs::Answer::Ok;
    });
    ASSERT_TRUE(startSecond(second, {skin}));
    QDeadlineTimer deadline(30000);
    // The loop waits for both things: the box has been shown, and the second process has ended.
    while (!(shown && second.state() == QProcess::NotRunning) && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(secondEndedFirst);
    // The second start still exits 0; the damage is reported only by the running program.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(w.documents().size(), before); // and the damaged skin got no tab
}

// These cases call receiveHandOff directly with crafted bytes and bypass the socket. Only
// kHandOffTag is accepted, and only bytes that name an existing file. The path ends at the first
// NUL or at the end of the bytes, and anything after the NUL is ignored.
TEST_F(HandOff, TheReceiverIgnoresWhatASecondStartWouldNotSend)
{
    MainWindow &w = runningWindow();
    const QString skin = dir.filePath(QStringLiteral("r.vornskin"));
    writeFile(skin, "x");
    const QByteArray path = skin.toUtf8();
    struct Case {
        const char *name;
        quint64 tag;
        QByteArray bytes;
        bool opens;
    };
    const Case cases[] = {
        {"as sent", kHandOffTag, path + '\0', true},
        {"other tag", 16889, path + '\0', false},
        {"empty", kHandOffTag, QByteArray(), false},
        {"only the terminator", kHandOffTag, QByteArray(1, '\0'), false},
        {"text after the terminator is not part of the path", kHandOffTag, path + '\0' + "garbage", true},
        {"without terminator", kHandOffTag, path, true},
        {"a folder", kHandOffTag, dir.filePath(QStringLiteral("f.vornskin")).toUtf8() + '\0', false},
        {"missing file", kHandOffTag, dir.filePath(QStringLiteral("no.vornskin")).toUtf8() + '\0', false},
    };
    // The folder is created before the loop runs, because the "a folder" case needs f.vornskin to
    // exist as a directory.
    QDir(dir.path()).mkdir(QStringLiteral("f.vornskin"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = w.documents().size();
        w.receiveHandOff(c.tag, c.bytes);
        QTest::qWait(0); // the document opens after the hand-off has been answered
        EXPECT_EQ(w.documents().size(), before + (c.opens ? 1 : 0));
    }
    // Nothing a sender supplies here, valid or not, shows a box.
    EXPECT_TRUE(boxes.shown.empty());
}

// Raw socket writes are used here. Three things make the primary hang up without emitting
// anything: a bad magic, an unknown kind byte, or an announced length above kMaxData. A frame is
// reassembled across writes of 3, 10 and 7 bytes. Two requests in one write are both handled, and
// each handled request is answered with the two bytes RD.
TEST_F(HandOff, MalformedMessagesAreDroppedWithoutEffect)
{
    struct Case {
        const char *name;
        std::vector<QByteArray> writes;
        int received, raised;
    };
    const QByteArray good = frame(kHandOffTag, "abc", 3);
    const Case cases[] = {
        {"wrong magic", {QByteArray("HELLO-WORLD-1234567")}, 0, 0},
        {"unknown kind", {QByteArray("VRN1\x07", 5)}, 0, 0},
        {"length beyond the bound", {frame(kHandOffTag, "abc", SingleInstance::kMaxData + 1)}, 0, 0},
        {"split over writes", {good.left(3), good.mid(3, 10), good.mid(13)}, 1, 0},
        {"two requests in one write", {good + QByteArray("VRN1\x02", 5)}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        received = raised = 0;
        // Each case uses a fresh socket, since a hang-up leaves the previous one unconnected.
        QLocalSocket s;
        s.connectToServer(instance->serverName());
        ASSERT_TRUE(s.waitForConnected(2000));
        for (const QByteArray &bytes : c.writes) {
            s.write(bytes);
            s.flush();
            // The pause lets the writes arrive as separate reads on the primary's side.
            QTest::qWait(20);
        }
        QDeadlineTimer deadline(2000);
        // The loop ends early once the expected signals have arrived or the primary has hung up.
        // The further 20 ms pause catches any extra signal.
        while (!deadline.hasExpired() && received + raised < c.received + c.raised &&
               s.state() == QLocalSocket::ConnectedState)
            QTest::qWait(10);
        QTest::qWait(20);
        EXPECT_EQ(received, c.received);
        EXPECT_EQ(raised, c.raised);
        if (c.received + c.raised == 0) // the primary hung up on the sender
            EXPECT_EQ(s.state(), QLocalSocket::UnconnectedState);
        else // every request was received and handled
            EXPECT_EQ(s.readAll(), QByteArray("RD").repeated(c.received + c.raised));
    }
}

// Connects a foreign sender and lets the primary accept it.
std::unique_ptr<QLocalSocket> connectTo(const SingleInstance &instance)
{
    auto s = std::make_unique<QLocalSocket>();
    s->connectToServer(instance.serverName());
    // connectTo returns null when no connection is made within 2 s. The short wait runs the event
    // loop so the primary accepts the socket.
    if (!s->waitForConnected(2000))
        return nullptr;
    QTest::qWait(20);
    return s;
}

// Waits (serving the primary) until the primary has hung up on `s`.
bool droppedWithin(QLocalSocket &s, int ms)
{
    QDeadlineTimer deadline(ms);
    while (s.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        QTest::qWait(10);
    // droppedWithin is true once the socket has left the connected state, whether or not the
    // deadline expired.
    return s.state() != QLocalSocket::ConnectedState;
}

// Sends a front request through `s` and returns the answers that came within two seconds (serving the
// primary meanwhile).
QByteArray raiseThrough(QLocalSocket &s)
{
    // A front request is only the magic and the kind byte 2, with no tag or length. The loop waits
    // for the two-byte answer.
    s.write(QByteArray("VRN1\x02", 5));
    QDeadlineTimer deadline(2000);
    while (s.bytesAvailable() < 2 && !deadline.hasExpired())
        QTest::qWait(10);
    return s.readAll();
}

TEST_F(HandOff, ASenderThatFallsSilentBeforeItsRequestIsWholeIsDropped)
{
    instance->setIdleTimeout(150); // 30 seconds in the program
    const QByteArray good = frame(kHandOffTag, "abc", 3);
    for (const QByteArray &sent : {QByteArray(), good.left(3), good.left(good.size() - 1)}) {
        // The trace shows how many bytes were sent before the sender fell silent: 0, 3 or 19 of
        // the 20-byte frame.
        SCOPED_TRACE(sent.size());
        std::unique_ptr<QLocalSocket> s = connectTo(*instance);
        ASSERT_TRUE(s);
        s->write(sent);
        s->flush();
        EXPECT_TRUE(droppedWithin(*s, 5000));
        EXPECT_EQ(received + raised, 0);
    }
}

// The primary serves at most eight connections at once. A ninth connection is accepted by the
// socket, but its request is not read until a slot frees. raised ends at 2: one front request
// through the first sender, then the ninth's.
TEST_F(HandOff, EightSendersAreServedAtOnceAndTheNextWaitsItsTurn)
{
    std::vector<std::unique_ptr<QLocalSocket>> senders;
    for (int i = 0; i < 8; ++i) {
        senders.push_back(connectTo(*instance));
        ASSERT_TRUE(senders.back());
    }
    // The ninth is neither served nor hung up on while the eight are held.
    std::unique_ptr<QLocalSocket> ninth = connectTo(*instance);
    ASSERT_TRUE(ninth);
    ninth->write(QByteArray("VRN1\x02", 5));
    QTest::qWait(300);
    EXPECT_EQ(ninth->state(), QLocalSocket::ConnectedState);
    EXPECT_EQ(ninth->bytesAvailable(), 0);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(raiseThrough(*senders.front()), QByteArray("RD"));
    // Once one of the eight has gone, the ninth is served.
    senders.front()->disconnectFromServer();
    QDeadlineTimer deadline(5000);
    while (ninth->bytesAvailable() < 2 && !deadline.hasExpired())
        QTest::qWait(10);
    EXPECT_EQ(ninth->readAll(), QByteArray("RD"));
    EXPECT_EQ(raised, 2);
}

// All twelve connect and write before this process runs its event loop, so the primary meets them
// already waiting. Each sender disconnects on its RD answer, which frees a slot for the next,
// because only eight are served at a time.
TEST_F(HandOff, QueuedSendersAreServedInTheOrderTheyCame)
{
    // Twelve senders connect and send before the primary serves any: the kernel queues them.
    std::vector<std::unique_ptr<QLocalSocket>> senders;
    for (int i = 0; i < 12; ++i) {
        auto s = std::make_unique<QLocalSocket>();
        s->connectToServer(instance->serverName());
        ASSERT_TRUE(s->waitForConnected(2000));
        // The payload is the decimal text of i, so the length is 2 bytes from i = 10 onwards. For
        // example, i = 11 sends "11" with length 2.
        s->write(frame(kHandOffTag, QByteArray::number(i), 1 + (i >= 10)));
        ASSERT_TRUE(s->waitForBytesWritten(2000));
        // A sender goes once its request has been handled, as a second start does.
        QLocalSocket *raw = s.get();
        QObject::connect(raw, &QLocalSocket::readyRead, raw, [raw] {
            if (raw->bytesAvailable() >= 2)
                raw->disconnectFromServer();
        });
        senders.push_back(std::move(s));
    }
    QList<QByteArray> order;
    // Connecting now still sees every request, because nothing has been served before the event
    // loop runs below.
    QObject::connect(instance.get(), &SingleInstance::dataReceived,
                     [&](quint64, const QByteArray &bytes) { order << bytes; });
    QDeadlineTimer deadline(10000);
    while (order.size() < 12 && !deadline.hasExpired())
        QTest::qWait(10);
    QList<QByteArray> expected;
    for (int i = 0; i < 12; ++i)
        expected << QByteArray::number(i);
    EXPECT_EQ(order, expected);
}

// Eight idle connections fill every slot for 500 ms while twenty second starts queue behind them.
// Once they are released, every start must be served and every skin must open. The opened paths
// are compared sorted, because the starts race one another.
TEST_F(HandOff, TwentySimultaneousStartsAllOpenTheirDocuments)
{
    MainWindow &w = runningWindow();
    const int before = w.documents().size();
    std::vector<std::unique_ptr<QProcess>> starts;
    QStringList skins;
    for (int i = 0; i < 20; ++i) {
        skins << dir.filePath(QStringLiteral("many%1.vornskin").arg(i));
        writeFile(skins.back(), "x");
    }
    // Eight idle connections are held as well while the starts come.
    std::vector<std::unique_ptr<QLocalSocket>> held;
    for (int i = 0; i < 8; ++i)
        held.push_back(connectTo(*instance));
    for (const QString &skin : skins) {
        starts.push_back(std::make_unique<QProcess>());
        ASSERT_TRUE(startSecond(*starts.back(), {skin}));
    }
    QTest::qWait(500);
    held.clear();
    // The generous 120 s deadline covers twenty program starts on a slow machine.
    QDeadlineTimer deadline(120000);
    const auto running = [&] {
        return std::any_of(starts.begin(), starts.end(),
                           [](const auto &p) { return p->state() != QProcess::NotRunning; });
    };
    while (running() && !deadline.hasExpired())
        QTest::qWait(10);
    QTest::qWait(100); // the documents open after the hand-offs have been answered
    for (auto &p : starts) {
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        // The second start's standard error is printed when it failed, to show why.
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    ASSERT_EQ(w.documents().size(), before + 20);
    QStringList opened;
    for (int i = before; i < w.documents().size(); ++i)
        opened << static_cast<TestSkinDocument *>(w.documents()[i])->filePath();
    opened.sort();
    skins.sort();
    EXPECT_EQ(opened, skins);
}

TEST_F(HandOff, AStartThatCannotHandOverSaysSoAndFails)
{
    // A program that holds the lock but never answers: the start waits its time, then says so.
    QTemporaryDir silent;
    // The holder claims in a folder of its own, so the fixture's listening instance does not
    // answer this start.
    SingleInstance holder(instanceName(), silent.path());
    ASSERT_EQ(holder.claim(), SingleInstance::Role::Primary);
    const QString skin = dir.filePath(QStringLiteral("lost.vornskin"));
    writeFile(skin, "x");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), silent.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VORN_HANDOFF_SECONDS"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VORNBUILDER_EXE), {skin});
    // The holder's event loop is not run here, so its socket accepts but never answers.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains("did not take")) << err.toStdString();
    EXPECT_TRUE(err.contains("lost.vornskin")) << err.toStdString();
}

// A killed primary leaves a socket file that nobody listens on. A sender must give up within its
// time when there is no primary. A sender must keep trying when a primary appears later over that
// stale file, and its message must then arrive whole, followed by its front request.
TEST(HandOffChannel, ASenderGivesUpWithoutAPrimaryAndWaitsForOneStartingOverAStaleSocket)
{
    QTemporaryDir folder;
    const QString name = QStringLiteral("handoff-start");
#if defined(Q_OS_UNIX)
    // What a killed primary leaves: a socket file nobody listens on.
    {
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        // The path must be shorter than sun_path, so that the zero-initialised address keeps a
        // terminating NUL.
        ASSERT_LT(path.size(), qsizetype(sizeof sa.sun_path));
        memcpy(sa.sun_path, path.constData(), size_t(path.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // The socket is bound but never put into listening, and is then closed, which leaves only
        // the file behind.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa), 0);
        ::close(fd);
        ASSERT_TRUE(QFileInfo::exists(folder.filePath(name)));
    }
#endif
    // Without a primary the sender gives up.
    EXPECT_FALSE(SingleInstance(name, folder.path()).sendToPrimary(std::nullopt, true, 200));

    // With one that starts while the sender tries, the message arrives whole.
    std::atomic<bool> done = false;
    // delivered is read only after join, which orders it after the thread's write. done is atomic
    // because it is read while the thread is still running.
    bool delivered = false;
    std::thread sender([&] {
        delivered = SingleInstance(name, folder.path()).sendToPrimary(SingleInstance::Data{7, "payload"}, true, 10000);
        done = true;
    });
    // The pause lets the sender start retrying before any primary exists. The claim below must
    // then succeed over the stale file.
    QTest::qWait(300);
    SingleInstance primary(name, folder.path());
    ASSERT_EQ(primary.claim(), SingleInstance::Role::Primary);
    EXPECT_TRUE(primary.listening());
    QByteArray bytes;
    int raised = 0;
    QObject::connect(&primary, &SingleInstance::dataReceived, [&](quint64 tag, const QByteArray &b) {
        EXPECT_EQ(tag, 7u);
        bytes = b;
    });
    QObject::connect(&primary, &SingleInstance::raiseRequested, [&] { ++raised; });
    // qWait serves the primary's events until the sender reports that it is done.
    QDeadlineTimer deadline(15000);
    while (!done && !deadline.hasExpired())
        QTest::qWait(10);
    sender.join();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(bytes, QByteArray("payload"));
    // raised is 1 because the sender asked for a front request along with its data.
    EXPECT_EQ(raised, 1);
}

TEST_F(HandOff, ASecondClaimInTheSameFolderIsSecondary)
{
    // The fixture's instance already holds this name and folder, so this claim is refused and does
    // not listen.
    SingleInstance other(instanceName(), runtime.path());
    EXPECT_EQ(other.claim(), SingleInstance::Role::Secondary);
    EXPECT_FALSE(other.listening());
}

#ifdef __linux__
TEST(HandOffChannel, TheDesktopProgramDoesNotLoadQtNetwork)
{
    // The channel is the program's own on POSIX: Qt Network and the Kerberos and proxy libraries it brings
    // would cost every start some milliseconds.
    const std::optional<QByteArray> needed = neededLibraries(QStringLiteral(VORNBUILDER_EXE));
    // neededLibraries yields nothing when readelf cannot be run, and the test is then skipped.
    if (!needed)
        GTEST_SKIP() << "readelf is not available";
    // Finding the Widgets library confirms that the list was read at all before its absence of Qt
    // Network is trusted.
    ASSERT_TRUE(needed->contains("libQt6Widgets"));
    EXPECT_FALSE(needed->contains("libQt6Network"));
}
#endif

// handOffData sends only an existing file. It encodes the path in the ANSI code page and ends it
// with a NUL; no data comes for an empty path or a missing file. handOffPath turns the bytes back
// into the same path.
TEST(HandOffData, OnlyExistingDocumentsAreSentAsAnsiPathsWithATerminator)
{
    QTemporaryDir dir;
    const QString skin = dir.filePath(QStringLiteral("中文.vornskin"));
    writeFile(skin, "x");
    const std::optional<SingleInstance::Data> data = handOffData(skin);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->tag, kHandOffTag);
    // The expected tail is 13 bytes: the four bytes of the two characters plus the 9 of .vornskin.
    EXPECT_TRUE(data->bytes.endsWith(QByteArray("\xd6\xd0\xce\xc4.vornskin", 13) + '\0')); // GBK
    EXPECT_EQ(handOffPath(data->tag, data->bytes), skin);
    EXPECT_FALSE(handOffData(QString()).has_value());
    EXPECT_FALSE(handOffData(dir.filePath(QStringLiteral("no.vornskin"))).has_value());
}
