// The test program is itself a first instance (its own id, its own runtime directory); the other
// side of every exchange is a real second process (single_instance_peer).

#include "peer_text.h"
#include "qtsingleapplication/qt_single_application.h"
#include "support/build_tree.h"

#include <QDateTime>
#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Milliseconds, and only an upper bound: the waits end as soon as their condition holds. It
// exceeds the 20000 the peer allows for one message, so a single send can time out and still be
// reported.
constexpr int kWait = 30000;

// A running peer process and the lines it printed.
class Peer
{
public:
    // The runtime directory decides whom the peer can meet: processes given the same directory and
    // the same id share a channel. Error output goes straight to the test's own, so it never mixes
    // with the lines parsed here.
    Peer(const QString& runtimeDir, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            // Output comes in arbitrary chunks, so an unfinished line waits in m_Partial. For
            // "first\nmess" followed by "age 6100\n", the first call appends "first" and keeps
            // "mess"; the second completes "message 6100".
            m_Partial += process.readAllStandardOutput();
            int end;
            while ((end = m_Partial.indexOf('\n')) >= 0) {
                lines << QString::fromUtf8(m_Partial.left(end));
                m_Partial.remove(0, end + 1);
            }
        });
        process.start(BuildTree::path(ZARN_SINGLE_INSTANCE_PEER), arguments);
    }
    ~Peer()
    {
        // A test that fails early returns with its peer still running. It is stopped here, while
        // lines and m_Partial still exist: process is declared first and therefore destroyed last,
        // after the members its output handler writes to. Tests declare the temporary directory
        // before the peer, so the process is gone before its directory is.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Suited to the QTRY macros, which keep the event loop turning. That matters when the test
    // program is itself the receiver: process.waitForFinished() would block the loop it receives
    // in, so it is used only where both sides are peers.
    bool finished() const { return process.state() == QProcess::NotRunning; }
    // Ask only after the process has ended. A killed peer reports CrashExit and matches no code,
    // not even 0.
    bool exitedWith(int code) const
    {
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == code;
    }
    // Messages a receiving peer printed, decoded.
    QStringList messages() const
    {
        QStringList result;
        for (const QString& line : lines) {
            // The prefix is 8 characters long, so mid(8) leaves just the hex. On a little-endian
            // machine "message 61006200" gives "ab". Status lines such as "first" are skipped.
            if (line.startsWith(QLatin1String("message ")))
                result << fromPeerText(line.mid(8).toLatin1());
        }
        return result;
    }

    QProcess process;
    QStringList lines;

private:
    QByteArray m_Partial;
};

// Writes one hex line per message, each ended by a line break, as the peer's send mode expects.
// The peer splits at the breaks and discards the piece after the last one: "a" and an empty
// message become "6100\n\n", which splits into three pieces and yields two messages. Returns an
// empty path when the file cannot be opened.
QString writeMessages(const QTemporaryDir& dir, const QString& name, const QStringList& messages)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const QString& message : messages)
        file.write(toPeerText(message) + '\n');
    return path;
}

// Finds the socket by file type, so the tests need not know how the channel names its files.
// Returns the first one found, or an empty string when there is none.
QString socketIn(const QString& directory)
{
    // Without QDir::System the listing leaves out sockets.
    const QStringList names = QDir(directory).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = QDir(directory).filePath(name);
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode))
            return path;
    }
    return {};
}

// The process id keeps parallel test runs apart, and the counter separates calls within one run,
// including repeated rows of one test. With process id 1234, a first call with "probe" gives
// "test-probe-1234-1". Message files take their names from here too.
QString uniqueId(const char* what)
{
    static int counter = 0;
    return QStringLiteral("test-%1-%2-%3")
        .arg(QLatin1String(what))
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

// The length field that opens a frame: four bytes, most significant first, counting the UTF-8
// bytes that follow. header(10) is 00 00 00 0A.
QByteArray header(quint32 length)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(length, bytes.data());
    return bytes;
}

} // namespace

// Slots that use m_App share one live first instance and run in declaration order. Messages
// arriving with no receiver connected are kept, so a test must consume what it sends and drop its
// connections, or the next test sees the leftovers. Tests that need a crash, an exit or a bad
// client use a separate receiving peer in a fresh directory instead.
class QtSingleApplicationTest : public QObject
{
    Q_OBJECT

public:
    // The application is only referenced and must outlive this object.
    QtSingleApplicationTest(QtSingleApplication& app, const QString& runtimeDir)
        : m_App(app)
        , m_RuntimeDir(runtimeDir)
    {
    }

private slots:
    void firstInstanceReceivesExactMessage_data();
    void firstInstanceReceivesExactMessage();
    void senderRefusesOversizedMessage();
    void noFirstInstanceMeansNoDelivery();
    void firstInstanceCannotSendToItself();
    void messagesWaitForTheFirstReceiver();
    void killedFirstInstanceDoesNotBlockNewOne();
    void cleanExitLeavesNoChannelBehind();
    void oldLockOfLiveInstanceHolds();
    void messagesKeepOrderPerSender();
    void badFramesAreDropped_data();
    void badFramesAreDropped();
    void otherUserIsRejected();

private:
    // A sender peer in the test program's own runtime directory, to the test program.
    std::unique_ptr<Peer> sendToUs(const QStringList& messages)
    {
        // A new file for each sender, because several may run at once and read theirs at different
        // times.
        const QString file = writeMessages(m_Files, uniqueId("file"), messages);
        return std::make_unique<Peer>(m_RuntimeDir, QStringList {QStringLiteral("send"), m_App.id(), file});
    }

    QtSingleApplication& m_App;
    QString m_RuntimeDir;
    // Lives as long as the test object, so a message file is still there whenever a peer gets
    // round to opening it.
    QTemporaryDir m_Files;
};

void QtSingleApplicationTest::firstInstanceReceivesExactMessage_data()
{
    QTest::addColumn<QString>("message");

    // The size limit counts encoded bytes, not QChars: this text has half as many characters as
    // the limit has bytes, and still fills it.
    QString large;
    // Two bytes of UTF-8 each, filling the allowed size exactly.
    large.fill(QChar(0x00E9), QtSingleApplication::maxMessageSize / 2);

    QTest::newRow("activation") << QStringLiteral("activate!");
    QTest::newRow("command line") << QStringLiteral("--zarn:room?id=42 --callto:sip:anna@example.org");
    // Starts with a byte order mark, which a careless UTF-8 decoder swallows.
    QTest::newRow("non-ASCII") << QChar(0xFEFF)
            + QString::fromUtf8(u8"Gr\u00FC\u00DFe \u65E5\u672C\u8A9E \U0001F389 \u0645\u0631\u062D\u0628\u0627");
    QTest::newRow("line breaks and NUL") << QStringLiteral("one\ntwo\r\n") + QChar(0) + QStringLiteral("three");
    // A message without content is still a message and must produce one signal. It travels through
    // the file as a blank line.
    QTest::newRow("empty") << QString();
    QTest::newRow("largest allowed") << large;
}

void QtSingleApplicationTest::firstInstanceReceivesExactMessage()
{
    QFETCH(QString, message);
    QSignalSpy received(&m_App, &QtSingleApplication::messageReceived);
    bool inGuiThread = false;
    const QMetaObject::Connection connection = connect(&m_App, &QtSingleApplication::messageReceived, this,
        [&inGuiThread] { inGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread(); });

    auto sender = sendToUs({message});
    QTRY_VERIFY_WITH_TIMEOUT(sender->finished(), kWait);
    // The lambda writes to a local variable while both m_App and this live on, so the connection
    // has to end within this function.
    disconnect(connection);

    QCOMPARE(sender->lines, QStringList {QStringLiteral("sent")});
    QVERIFY(sender->exitedWith(0));
    // Compared without further waiting: the signal must have been emitted by the time the sender
    // is seen to have finished.
    QCOMPARE(received.count(), 1);
    const QString got = received.at(0).at(0).toString();
    QCOMPARE(got.size(), message.size());
    QCOMPARE(got, message);
    QVERIFY(inGuiThread);
}

void QtSingleApplicationTest::senderRefusesOversizedMessage()
{
    QSignalSpy received(&m_App, &QtSingleApplication::messageReceived);
    // Each 'x' is one byte in UTF-8, so this is exactly one byte over the limit. The second
    // message shows that a refusal does not spoil later sends; the peer still exits with 1 because
    // one of the two failed.
    const QString tooLong(QtSingleApplication::maxMessageSize + 1, QLatin1Char('x'));
    auto sender = sendToUs({tooLong, QStringLiteral("after")});
    QTRY_VERIFY_WITH_TIMEOUT(sender->finished(), kWait);

    QCOMPARE(sender->lines, (QStringList {QStringLiteral("failed"), QStringLiteral("sent")}));
    QVERIFY(sender->exitedWith(1));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("after"));
}

void QtSingleApplicationTest::noFirstInstanceMeansNoDelivery()
{
    QTemporaryDir runtime;
    Peer probe(runtime.path(), {QStringLiteral("probe"), uniqueId("probe")});
    QVERIFY(probe.process.waitForFinished(kWait));
    QVERIFY(probe.exitedWith(0));
    QCOMPARE(probe.lines.size(), 1);
    const QString line = probe.lines.first();
    QVERIFY2(line.startsWith(QLatin1String("running=0 sent=0 ms=")), qPrintable(line));
    // Failure has to be immediate, not the result of the 5000 ms the probe allows. Splitting
    // "running=0 sent=0 ms=12" at '=' gives "running", "0 sent", "0 ms" and "12", so section 3 is
    // the elapsed time.
    QVERIFY2(line.section(QLatin1Char('='), 3).toInt() < 1000, qPrintable(line));
}

void QtSingleApplicationTest::firstInstanceCannotSendToItself()
{
    QSignalSpy received(&m_App, &QtSingleApplication::messageReceived);
    QVERIFY(!m_App.isRunning());
    QVERIFY(!m_App.sendMessage(QStringLiteral("to myself"), 1000));
    // The peer's message serves as a marker: had the refused one been queued or delivered, the
    // count would be 2 by the time this one has arrived.
    auto sender = sendToUs({QStringLiteral("from a peer")});
    QTRY_VERIFY_WITH_TIMEOUT(sender->finished(), kWait);
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("from a peer"));
}

void QtSingleApplicationTest::messagesWaitForTheFirstReceiver()
{
    // Nothing listens yet, as while the program starts: the messages are acknowledged and kept.
    auto early = sendToUs({QStringLiteral("early one"), QStringLiteral("early two")});
    QTRY_VERIFY_WITH_TIMEOUT(early->finished(), kWait);
    QVERIFY(early->exitedWith(0));
    // Lets pending events run while nobody is connected; a signal emitted now would be lost, and
    // the comparison further down would fail.
    QCoreApplication::processEvents();

    QStringList received;
    const QMetaObject::Connection connection = connect(&m_App, &QtSingleApplication::messageReceived, this,
        [&received](const QString& message) { received << message; });
    // Not from inside connect(): the receiver is complete first.
    QCOMPARE(received, QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(
        received, (QStringList {QStringLiteral("early one"), QStringLiteral("early two")}), kWait);

    // Each is delivered once: a later message comes alone.
    auto later = sendToUs({QStringLiteral("later")});
    QTRY_VERIFY_WITH_TIMEOUT(later->finished(), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, kWait);
    // One more turn of the event loop, so that a repeated delivery would land in the list before
    // it is compared.
    QCoreApplication::processEvents();
    disconnect(connection);
    QCOMPARE(
        received, (QStringList {QStringLiteral("early one"), QStringLiteral("early two"), QStringLiteral("later")}));
}

void QtSingleApplicationTest::killedFirstInstanceDoesNotBlockNewOne()
{
    QTemporaryDir runtime;
    const QString id = uniqueId("stale");
    {
        Peer crashed(runtime.path(), {QStringLiteral("receive"), id});
        // Waiting for "first" makes sure the peer has claimed the id before it is killed. The kill
        // gives it no chance to clean up.
        QTRY_COMPARE_WITH_TIMEOUT(crashed.lines, QStringList {QStringLiteral("first")}, kWait);
        crashed.process.kill();
        QVERIFY(crashed.process.waitForFinished(kWait));
    }
    // The crash left its lock file and socket behind.
    QVERIFY(!socketIn(runtime.path()).isEmpty());
    QCOMPARE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size(), 2);

    Peer first(runtime.path(), {QStringLiteral("receive"), id});
    QTRY_COMPARE_WITH_TIMEOUT(first.lines, QStringList {QStringLiteral("first")}, kWait);

    const QString file = writeMessages(m_Files, uniqueId("file"), {QStringLiteral("after the crash")});
    Peer sender(runtime.path(), {QStringLiteral("send"), id, file});
    QVERIFY(sender.process.waitForFinished(kWait));
    QVERIFY(sender.exitedWith(0));
    // The receiver's output reaches this process separately from the sender's exit, so it may
    // still be on its way.
    QTRY_COMPARE_WITH_TIMEOUT(first.messages(), QStringList {QStringLiteral("after the crash")}, kWait);
}

void QtSingleApplicationTest::cleanExitLeavesNoChannelBehind()
{
    QTemporaryDir runtime;
    const QString id = uniqueId("clean");
    Peer first(runtime.path(), {QStringLiteral("receive"), id});
    QTRY_COMPARE_WITH_TIMEOUT(first.lines, QStringList {QStringLiteral("first")}, kWait);
    QVERIFY(!socketIn(runtime.path()).isEmpty());

    // Closing the peer's standard input makes its read return 0, which quits its event loop; main
    // then returns and destroys the application object normally.
    first.process.closeWriteChannel();
    QVERIFY(first.process.waitForFinished(kWait));
    QVERIFY(first.exitedWith(0));
    // The lock file must be gone as well as the socket.
    QCOMPARE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList());

    Peer probe(runtime.path(), {QStringLiteral("probe"), id});
    QVERIFY(probe.process.waitForFinished(kWait));
    QVERIFY2(probe.lines.value(0).startsWith(QLatin1String("running=0 ")), qPrintable(probe.lines.value(0)));
}

void QtSingleApplicationTest::oldLockOfLiveInstanceHolds()
{
    QTemporaryDir runtime;
    const QString id = uniqueId("old");
    Peer first(runtime.path(), {QStringLiteral("receive"), id});
    QTRY_COMPARE_WITH_TIMEOUT(first.lines, QStringList {QStringLiteral("first")}, kWait);

    // Age every file of the channel, as after a week of running.
    const QStringList names = QDir(runtime.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    // With no file to age, the test would pass without checking anything.
    QVERIFY(!names.isEmpty());
    for (const QString& name : names) {
        QFile file(QDir(runtime.path()).filePath(name));
        // ReadWrite keeps the existing content; WriteOnly alone would truncate the lock file and
        // change more than its age.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-7), QFileDevice::FileModificationTime));
    }

    Peer probe(runtime.path(), {QStringLiteral("probe"), id});
    QVERIFY(probe.process.waitForFinished(kWait));
    // Ownership must follow from the first process being alive, not from how recent its files are.
    // The probe must both see it and get its message through.
    QVERIFY2(probe.lines.value(0).startsWith(QLatin1String("running=1 sent=1 ")), qPrintable(probe.lines.value(0)));
    QTRY_COMPARE_WITH_TIMEOUT(first.messages(), QStringList {QStringLiteral("probe")}, kWait);
}

void QtSingleApplicationTest::messagesKeepOrderPerSender()
{
    constexpr int kSenders = 4;
    constexpr int kMessages = 25;
    QSignalSpy received(&m_App, &QtSingleApplication::messageReceived);
    std::vector<std::unique_ptr<Peer>> senders;
    for (int s = 0; s < kSenders; ++s) {
        QStringList messages;
        for (int n = 0; n < kMessages; ++n)
            messages << QStringLiteral("%1:%2").arg(s).arg(n);
        // All four senders are started before any is waited for, so their messages can interleave.
        senders.push_back(sendToUs(messages));
    }
    for (const auto& sender : senders) {
        QTRY_VERIFY_WITH_TIMEOUT(sender->finished(), kWait);
        QVERIFY(sender->exitedWith(0));
    }
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), kSenders * kMessages, kWait);

    // Order is promised within one sender only, so arrivals are sorted by sender first: "2:7"
    // appends 7 to list 2. Each list must then read 0 to 24, which also catches a lost message
    // offset by a duplicate.
    QVector<QList<int>> perSender(kSenders);
    for (const QList<QVariant>& arguments : received) {
        const QStringList parts = arguments.at(0).toString().split(QLatin1Char(':'));
        QCOMPARE(parts.size(), 2);
        perSender[parts.at(0).toInt()] << parts.at(1).toInt();
    }
    QList<int> expected;
    for (int n = 0; n < kMessages; ++n)
        expected << n;
    for (int s = 0; s < kSenders; ++s)
        QCOMPARE(perSender.at(s), expected);
}

void QtSingleApplicationTest::badFramesAreDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // True when the receiver must close the connection itself; otherwise the frame is incomplete.
    QTest::addColumn<bool>("droppedByReceiver");

    // The whole oversized message follows: a receiver without the bound would take it.
    QTest::newRow("length above the bound")
        << header(QtSingleApplication::maxMessageSize + 1) + QByteArray(QtSingleApplication::maxMessageSize + 1, 'x')
        << true;
    // No body follows, so the receiver must decide from the header alone. Read as a signed 32-bit
    // number this length is -1, which would slip under an upper bound.
    QTest::newRow("largest length field") << header(0xFFFFFFFFu) << true;
    // C3 opens a two-byte character but 28 cannot continue it, and FF and FE never occur in UTF-8.
    // The next row spells '/' in two bytes where one is required.
    QTest::newRow("invalid UTF-8") << header(4) + QByteArray("\xC3\x28\xFF\xFE", 4) << true;
    QTest::newRow("overlong UTF-8") << header(2) + QByteArray("\xC0\xAF", 2) << true;
    // The frame is complete at two bytes, but E2 opens a three-byte character. Waiting for more
    // input would be wrong here; the text itself is bad.
    QTest::newRow("UTF-8 cut inside a character") << header(2) + QByteArray("a\xE2", 2) << true;
    // The explicit size is needed because the bytes are NULs. Only two of the four header bytes
    // arrive, and in the next row three of ten announced bytes.
    QTest::newRow("header cut short") << QByteArray("\0\0", 2) << false;
    QTest::newRow("message cut short") << header(10) + QByteArray("abc") << false;
}

void QtSingleApplicationTest::badFramesAreDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, droppedByReceiver);

    QTemporaryDir runtime;
    const QString id = uniqueId("bad");
    // The receiver is a separate process, so a crash on bad input shows up as a failed check
    // instead of ending the test program.
    Peer first(runtime.path(), {QStringLiteral("receive"), id});
    QTRY_COMPARE_WITH_TIMEOUT(first.lines, QStringList {QStringLiteral("first")}, kWait);

    QLocalSocket bad;
    bad.connectToServer(socketIn(runtime.path()));
    QVERIFY(bad.waitForConnected(kWait));
    bad.write(bytes);
    bad.flush();
    if (droppedByReceiver)
        QTRY_COMPARE_WITH_TIMEOUT(bad.state(), QLocalSocket::UnconnectedState, kWait);
    // Nothing may come back for a bad frame, since an answer would tell the sender it was
    // accepted.
    QCOMPARE(bad.readAll(), QByteArray());

    // A good message gets through, also while an incomplete frame keeps its connection open.
    const QString file = writeMessages(m_Files, uniqueId("file"), {QStringLiteral("good")});
    Peer sender(runtime.path(), {QStringLiteral("send"), id, file});
    QTRY_VERIFY_WITH_TIMEOUT(sender.finished(), kWait);
    QVERIFY(sender.exitedWith(0));
    QTRY_COMPARE_WITH_TIMEOUT(first.messages(), QStringList {QStringLiteral("good")}, kWait);
    // Ends the incomplete frame's connection while the receiver still runs. The final comparison
    // then shows that the fragment was not delivered as a message on disconnect.
    bad.abort();

    QVERIFY(!first.finished());
    first.process.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(first.finished(), kWait);
    QVERIFY(first.exitedWith(0));
    QCOMPARE(first.messages(), QStringList {QStringLiteral("good")});
}

void QtSingleApplicationTest::otherUserIsRejected()
{
    if (::geteuid() != 0)
        QSKIP("Needs root to act as another user");
    QTemporaryDir runtime;
    const QString id = uniqueId("foreign");
    Peer first(runtime.path(), {QStringLiteral("receive"), id});
    QTRY_COMPARE_WITH_TIMEOUT(first.lines, QStringList {QStringLiteral("first")}, kWait);

    // This mode gets the socket path instead of the id, because it writes a raw frame without
    // going through QtSingleApplication.
    Peer intruder(runtime.path(), {QStringLiteral("foreign"), socketIn(runtime.path())});
    QTRY_VERIFY_WITH_TIMEOUT(intruder.finished(), kWait);
    // Must match kExitSkipped in the peer.
    if (intruder.exitedWith(77))
        QSKIP("Cannot change user here");
    QVERIFY(intruder.exitedWith(0));
    QCOMPARE(intruder.lines, QStringList {QStringLiteral("dropped")});

    const QString file = writeMessages(m_Files, uniqueId("file"), {QStringLiteral("same user")});
    Peer sender(runtime.path(), {QStringLiteral("send"), id, file});
    QTRY_VERIFY_WITH_TIMEOUT(sender.finished(), kWait);
    QVERIFY(sender.exitedWith(0));
    // An exact match, so it also proves that the other user's text never reached the receiver.
    QTRY_COMPARE_WITH_TIMEOUT(first.messages(), QStringList {QStringLiteral("same user")}, kWait);
}

int main(int argc, char** argv)
{
    // Never the user's real runtime directory: a running client must not see these tests.
    QTemporaryDir runtime;
    if (!runtime.isValid())
        return 1;
    // Has to be set before the application object is created below, so that its channel lands in
    // the temporary directory. That directory is declared first and therefore removed last, after
    // the application has been destroyed.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QtSingleApplication app(QStringLiteral("test-%1").arg(QCoreApplication::applicationPid()), argc, argv);
    QtSingleApplicationTest test(app, runtime.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qt_single_application.moc"
