// Floods of the SIP back end on loopback, with the tests' private Kamailio as the registrar and a
// scripted sender (tests/support/sip_sender.h): the memory of this process (PSS) signed in, at its
// highest during each flood (read every 250 ms beside the GUI thread, which answers the flood) and once
// it has settled (--settle-seconds after its end, longer than the half minute a SIP transaction
// outlives its answer):
// 1. --invites INVITEs in --seconds from one user of the registrar, through it, each cancelled
//    --cancel-ms after it left; how many rang in at the back end (after one call that rang and was
//    cancelled before, which the figure the floods are measured from includes);
// 2. as many INVITEs in as long, sent straight to the back end's port from a host that is not the
//    registrar (127.0.0.2); how many were answered;
// 3. a stranger's TCP connection to each port the process listens on, streaming --stream-mb MB of a
//    request whose body never ends.
// The back end alone, signed in over UDP; the server counts with no figure, the sender with the
// process's (a few kB).

#include "process_memory.h"
#include "support/backend_signing.h"
#include "support/private_kamailio.h"
#include "support/sip_sender.h"
#include "vorn/backend/call_record.h"
#include "vorn/sip/service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Vorn::Backend::CallRecord;

constexpr int TimeoutMs = 20000;
constexpr int IncomingState = 2; // MediaEngine::CallBasePtr::Incoming
const QString Alice = QStringLiteral("alice");
const QString AlicePassword = QStringLiteral("alice-secret");
const QString Flooder = QStringLiteral("2002");
const QString FlooderPassword = QStringLiteral("peer-secret");
const QString StrangerHost = QStringLiteral("127.0.0.2");

void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double mib(long kb)
{
    return double(kb) / 1024.0;
}

// The PSS of this process at rest: the median of readings over two seconds.
long restingPss()
{
    std::vector<long> readings;
    for (int i = 0; i < 5; ++i) {
        idle(400);
        readings.push_back(Bench::processTreePssAside().programKb);
    }
    std::sort(readings.begin(), readings.end());
    return readings.at(readings.size() / 2);
}

// The highest PSS of this process while run() runs, read every 250 ms beside the GUI thread, which
// answers the flood.
long peakPssDuring(const std::function<void(QEventLoop&)>& run)
{
    Bench::PeakPss peak(250);
    QEventLoop loop;
    run(loop);
    loop.exec();
    return peak.stop();
}

// Sends count INVITEs spread over ms, each cancelled cancelMs after it left (when cancelMs >= 0).
void flood(SipSender& sender, const QByteArray& to, int count, int ms, int cancelMs, QEventLoop& done)
{
    auto* tick = new QTimer(&done);
    auto sent = std::make_shared<int>(0);
    QObject::connect(tick, &QTimer::timeout, &done, [&sender, to, count, cancelMs, tick, sent, &done] {
        if (*sent == count) {
            tick->stop();
            QTimer::singleShot(std::max(cancelMs, 0) + 500, &done, &QEventLoop::quit);
            return;
        }
        ++*sent;
        const QByteArray call = sender.send("INVITE", to, {}, "application/sdp", sender.sdp());
        if (cancelMs >= 0) {
            QTimer::singleShot(cancelMs, &sender, [&sender, call] {
                sender.cancel(call);
                QTimer::singleShot(2000, &sender, [&sender, call] { sender.forget(call); });
            });
        } else {
            QTimer::singleShot(2000, &sender, [&sender, call] { sender.forget(call); });
        }
    });
    tick->start(std::max(1, ms / std::max(1, count)));
}

// The TCP ports this process listens on (its sockets among /proc/net/tcp's listening ones).
QList<quint16> listeningTcpPorts()
{
    QSet<QByteArray> inodes;
    static const QRegularExpression socket(QStringLiteral("socket:\\[(\\d+)\\]"));
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = socket.match(QFile::symLinkTarget(fds.filePath(fd)));
        if (match.hasMatch())
            inodes.insert(match.captured(1).toLatin1());
    }
    QList<quint16> ports;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        QFile file {QLatin1String(table)};
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // sl local_address rem_address st ... inode (the tenth field); 0A: listening
            if (fields.size() > 9 && fields.at(3) == "0A" && inodes.contains(fields.at(9)))
                ports.append(quint16(fields.at(1).split(':').value(1).toUInt(nullptr, 16)));
        }
    }
    return ports;
}

// Streams megabytes of one request's body to the port from the stranger's address; false when the
// port took no connection.
bool stream(quint16 port, int megabytes, QEventLoop& done)
{
    auto* socket = new QTcpSocket(&done);
    socket->bind(QHostAddress(StrangerHost));
    socket->connectToHost(QHostAddress::LocalHost, port);
    if (!socket->waitForConnected(2000))
        return false;
    const QByteArray chunk(64 * 1024, 'x');
    auto left = std::make_shared<qint64>(qint64(megabytes) * 1024 * 1024);
    socket->write("INVITE sip:alice@localhost SIP/2.0\r\nVia: SIP/2.0/TCP 127.0.0.2:5060;branch=z9hG4bKflood\r\n"
                  "Content-Length: 999999999\r\n\r\n");
    const auto more = [socket, chunk, left, &done] {
        while (*left > 0 && socket->bytesToWrite() < 4 * chunk.size()) {
            socket->write(chunk);
            *left -= chunk.size();
        }
        if (*left <= 0 && socket->bytesToWrite() == 0)
            QTimer::singleShot(2000, &done, &QEventLoop::quit);
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, &done, more);
    QObject::connect(
        socket, &QTcpSocket::disconnected, &done, [&done] { QTimer::singleShot(500, &done, &QEventLoop::quit); });
    more();
    return true;
}

int fail(const char* what)
{
    std::fprintf(stderr, "bench_sip_flood: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption invitesOption(QStringLiteral("invites"), QStringLiteral("INVITEs of each flood."),
        QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("Seconds each flood lasts."),
        QStringLiteral("s"), QStringLiteral("10"));
    const QCommandLineOption cancelOption(QStringLiteral("cancel-ms"),
        QStringLiteral("Milliseconds after which each INVITE is cancelled."), QStringLiteral("ms"),
        QStringLiteral("200"));
    const QCommandLineOption streamOption(QStringLiteral("stream-mb"),
        QStringLiteral("Megabytes the stranger's connection streams."), QStringLiteral("mb"), QStringLiteral("100"));
    const QCommandLineOption settleOption(QStringLiteral("settle-seconds"),
        QStringLiteral("Seconds after a flood before its after-figure."), QStringLiteral("s"), QStringLiteral("40"));
    parser.addOptions({invitesOption, secondsOption, cancelOption, streamOption, settleOption});
    parser.process(app);
    const int invites = std::max(1, parser.value(invitesOption).toInt());
    const int floodMs = std::max(1, parser.value(secondsOption).toInt()) * 1000;
    const int cancelMs = parser.value(cancelOption).toInt();
    const int streamMb = std::max(1, parser.value(streamOption).toInt());
    const int settleMs = std::max(1, parser.value(settleOption).toInt()) * 1000;

    PrivateKamailio server;
    QString error;
    if (!server.addUser(Alice, AlicePassword) || !server.addUser(Flooder, FlooderPassword) || !server.start(&error))
        return fail(qPrintable(QStringLiteral("the SIP server did not start: ") + error));

    Vorn::Sip::Service service;
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    options.core.mediaFiles = true;
    service.setOptions(options);
    BackendTest::Signing alice(service,
        QStringLiteral("sip://localhost:%1").arg(server.port(PrivateKamailio::Transport::Udp)), QStringLiteral("SIP"));
    if (!alice.signIn(Alice, AlicePassword) || alice.failure() != 0)
        return fail("the sign-in failed");
    int rang = 0;
    QObject::connect(alice.connection.get(), &Vorn::Backend::Connection::callChanged, alice.connection.get(),
        [&rang](const CallRecord& call) { rang += call.state == IncomingState ? 1 : 0; });
    // One call rings in and is cancelled first: what the first call sets up for good (the media
    // engine's) counts in the figure the floods are measured from.
    SipSender flooder {QLatin1String(PrivateKamailio::Host)};
    flooder.setAccount(Flooder, FlooderPassword, QLatin1String(PrivateKamailio::Domain));
    flooder.setTarget(QLatin1String(PrivateKamailio::Host), quint16(server.port(PrivateKamailio::Transport::Udp)));
    const QByteArray aliceAddress = server.addressOf(Alice).toUtf8();
    const QByteArray first = flooder.send("INVITE", aliceAddress, {}, "application/sdp", flooder.sdp());
    QEventLoop ringing;
    QTimer::singleShot(TimeoutMs, &ringing, &QEventLoop::quit);
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &ringing, [&] {
        if (rang > 0)
            ringing.quit();
    });
    look.start(10);
    ringing.exec();
    if (rang == 0)
        return fail("the first call did not ring in");
    flooder.cancel(first);
    idle(settleMs);
    rang = 0;
    const long signedIn = restingPss();
    std::printf("memory signed in, after one call: %.1f MiB PSS\n", mib(signedIn));

    // 1. Through the registrar, as one of its users.
    const long registrarPeak
        = peakPssDuring([&](QEventLoop& done) { flood(flooder, aliceAddress, invites, floodMs, cancelMs, done); });
    idle(settleMs);
    const long registrarAfter = restingPss();
    std::printf("%d INVITEs in %d s through the registrar, each cancelled after %d ms: %d rang in; "
                "highest %.1f MiB (%+.1f), %d s after %.1f MiB (%+.1f)\n",
        invites, floodMs / 1000, cancelMs, rang, mib(registrarPeak), mib(registrarPeak - signedIn), settleMs / 1000,
        mib(registrarAfter), mib(registrarAfter - signedIn));

    // 2. Straight to the port, from another host.
    static const QRegularExpression contact(QStringLiteral("sip:[^@>]*@([0-9.]+):(\\d+)"));
    const QRegularExpressionMatch port = contact.match(server.contactOf(Alice));
    if (!port.hasMatch())
        return fail("no contact of the back end");
    SipSender stranger {StrangerHost};
    if (!stranger.isBound())
        return fail("the second loopback address is not there");
    stranger.setAccount(QStringLiteral("bob"), QString(), QLatin1String(PrivateKamailio::Domain));
    stranger.setTarget(port.captured(1), quint16(port.captured(2).toUInt()));
    const int rangBefore = rang;
    const QByteArray direct = "sip:alice@" + port.captured(1).toUtf8() + ':' + port.captured(2).toUtf8();
    const long strangerPeak
        = peakPssDuring([&](QEventLoop& done) { flood(stranger, direct, invites, floodMs, cancelMs, done); });
    idle(settleMs);
    const long strangerAfter = restingPss();
    std::printf("%d INVITEs in %d s straight to the port from another host: %d answered, %d rang in; "
                "highest %.1f MiB (%+.1f), %d s after %.1f MiB (%+.1f)\n",
        invites, floodMs / 1000, stranger.answeredCount(), rang - rangBefore, mib(strangerPeak),
        mib(strangerPeak - signedIn), settleMs / 1000, mib(strangerAfter), mib(strangerAfter - signedIn));

    // 3. A stranger's connection to each listening port.
    const QList<quint16> ports = listeningTcpPorts();
    long streamPeak = Bench::processTreePssAside().programKb;
    int taken = 0;
    for (quint16 listening : ports) {
        streamPeak = std::max(streamPeak, peakPssDuring([&](QEventLoop& done) {
            if (stream(listening, streamMb, done))
                ++taken;
            else
                QTimer::singleShot(0, &done, &QEventLoop::quit);
        }));
    }
    idle(settleMs);
    const long streamAfter = restingPss();
    std::printf("a stranger's %d MB over TCP: %d listening ports, %d took the connection; highest %.1f MiB (%+.1f), "
                "%d s after %.1f MiB (%+.1f)\n",
        streamMb, int(ports.size()), taken, mib(streamPeak), mib(streamPeak - signedIn), settleMs / 1000,
        mib(streamAfter), mib(streamAfter - signedIn));
    return 0;
}
