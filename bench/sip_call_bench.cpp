// Calls of the SIP back end on loopback, with the tests' private Kamailio as the registrar and a SIP
// agent in a process of its own that answers every call: the time from the call request to the
// peer ringing (its INVITE arrived, its 180 on the way) and to the call connected at the program,
// median and longest of --calls; the memory of this process (PSS) signed in and with one audio call
// up; the processor time of this process over --idle-seconds of one call with its audio flowing; the
// same two figures for one video call, with the media library's still picture as the camera on both
// sides (the program's at 640 x 480, its default size; the peer's at 640 x 480 too).
// The peers and the server run as child processes and count with neither figure.

#include "process_memory.h"
#include "samples.h"
#include "support/backend_signing.h"
#include "support/private_kamailio.h"
#include "support/sip_peer_process.h"
#include "vorn/backend/call_record.h"
#include "vorn/sip/service.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

using Vorn::Backend::CallRecord;
using Vorn::Backend::Request;

constexpr int ConnectedState = 3; // MediaEngine::CallBasePtr::Connected
constexpr int TimeoutMs = 20000;
const QString Alice = QStringLiteral("alice");
const QString AlicePassword = QStringLiteral("alice-secret");
const QString Peer = QStringLiteral("2002");
const QString PeerPassword = QStringLiteral("peer-secret");
// The other party of the video call.
const QString VideoPeer = QStringLiteral("2003");
constexpr int VideoFlowing = 3; // CallRecord's video state with video both ways

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop as the program's does, asleep until something happens (QTest's waits sleep
// 10 ms at a time between turns, which delays every callback and wakes the process 100 times a
// second), until done() holds, looked at every millisecond; false after the timeout.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

// Runs the event loop for that long, asleep but for what the program's objects do.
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

// One call to the peer; the times to its ringing and to connected, in ms. Its session stays up.
struct PlacedCall
{
    int session = 0;
    double ringingMs = -1;
    double connectedMs = -1;
};

// Calls to one peer (its user name), with "audio" or "video".
class Caller
{
public:
    Caller(BackendTest::Signing& alice, SipPeerProcess& peer, const QString& user, const QString& media)
        : m_Alice(alice)
        , m_Peer(peer)
        , m_User(user)
        , m_Media(media)
    {
        QObject::connect(alice.connection.get(), &Vorn::Backend::Connection::callChanged, alice.connection.get(),
            [this](const CallRecord& call) {
                if (call.state == ConnectedState && m_Current.connectedMs < 0) {
                    m_Current.session = call.session;
                    m_Current.connectedMs = double(m_Clock.nsecsElapsed()) / 1e6;
                }
                m_VideoState = call.videoState;
            });
        QObject::connect(&peer, &SipPeerProcess::lineRead, alice.connection.get(), [this](const QByteArray& line) {
            if (line == "ringing" && m_Current.ringingMs < 0)
                m_Current.ringingMs = double(m_Clock.nsecsElapsed()) / 1e6;
        });
    }

    bool place(PlacedCall* placed)
    {
        m_Current = {};
        const int connectedBefore = m_Peer.count("connected");
        m_Clock.start();
        if (m_Alice.connection->send(Request::StartCall,
                {{QStringLiteral("addresses"), QStringList {m_User}}, {QStringLiteral("media"), m_Media}})
            == 0)
            return false;
        if (!waitFor([this] { return m_Current.connectedMs >= 0 && m_Current.ringingMs >= 0; }, TimeoutMs))
            return false;
        // Its audio runs at the peer too.
        if (!waitFor([&] { return m_Peer.count("connected") > connectedBefore; }, TimeoutMs))
            return false;
        *placed = m_Current;
        return true;
    }

    bool hangUp(int session)
    {
        const int endedBefore = endedCalls();
        m_Alice.connection->send(Request::EndCall, {{QStringLiteral("session"), session}});
        return waitFor([&] { return endedCalls() > endedBefore; }, TimeoutMs);
    }

    // The video state the last call record told.
    int videoState() const { return m_VideoState; }

private:
    BackendTest::Signing& m_Alice;
    SipPeerProcess& m_Peer;
    QString m_User;
    QString m_Media;
    QElapsedTimer m_Clock;
    PlacedCall m_Current;
    int m_VideoState = 0;

    int endedCalls() const
    {
        const QByteArrayList lines = m_Peer.lines();
        return int(std::count_if(
            lines.cbegin(), lines.cend(), [](const QByteArray& line) { return line.startsWith("ended "); }));
    }
};

// One call left up: the memory once it settled, its processor share over that many seconds, and
// the memory after them.
struct IdleCall
{
    Bench::TreePss inCall;
    Bench::TreePss afterIdle;
    double cpuShare = 0;
};

IdleCall measureIdleCall(int idleSeconds)
{
    IdleCall measured;
    idle(2000);
    measured.inCall = Bench::processTreePss();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    idle(idleSeconds * 1000);
    measured.cpuShare = (cpuSeconds() - cpuBefore) / (double(wall.nsecsElapsed()) / 1e9) * 100.0;
    measured.afterIdle = Bench::processTreePss();
    return measured;
}

int fail(const char* what)
{
    std::fprintf(stderr, "bench_sip_call: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption callsOption(
        QStringLiteral("calls"), QStringLiteral("Calls to time."), QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption idleOption(QStringLiteral("idle-seconds"),
        QStringLiteral("Seconds of one call whose processor time is measured."), QStringLiteral("s"),
        QStringLiteral("30"));
    parser.addOptions({callsOption, idleOption});
    parser.process(app);
    const int calls = qMax(1, parser.value(callsOption).toInt());
    const int idleSeconds = qMax(1, parser.value(idleOption).toInt());

    PrivateKamailio server;
    QString error;
    if (!server.addUser(Alice, AlicePassword) || !server.addUser(Peer, PeerPassword)
        || !server.addUser(VideoPeer, PeerPassword) || !server.start(&error))
        return fail(qPrintable(QStringLiteral("the SIP server did not start: ") + error));
    SipPeerProcess peer;
    if (!peer.start(server.registrarUri(PrivateKamailio::Transport::Udp), Peer, PeerPassword,
            QLatin1String(PrivateKamailio::Domain), &error))
        return fail(qPrintable(error));

    Vorn::Sip::Service service;
    Vorn::Sip::Service::Options options;
    options.core.bindAddress = QLatin1String(PrivateKamailio::Host);
    // No sound device on a build machine: silence played, nothing recorded; the codec still runs.
    options.core.mediaFiles = true;
    service.setOptions(options);
    BackendTest::Signing alice(service,
        QStringLiteral("sip://localhost:%1").arg(server.port(PrivateKamailio::Transport::Udp)), QStringLiteral("SIP"));
    if (!alice.signIn(Alice, AlicePassword) || alice.failure() != 0)
        return fail("the sign-in failed");
    // Settled after the sign-in.
    idle(2000);
    const Bench::TreePss signedIn = Bench::processTreePss();

    Caller caller(alice, peer, Peer, QStringLiteral("audio"));
    std::vector<double> ringing;
    std::vector<double> connected;
    for (int i = 0; i < calls; ++i) {
        PlacedCall placed;
        if (!caller.place(&placed))
            return fail("a call did not connect");
        ringing.push_back(placed.ringingMs);
        connected.push_back(placed.connectedMs);
        if (!caller.hangUp(placed.session))
            return fail("a call did not end");
    }
    std::printf("calls: %d\n", calls);
    std::printf("dial to ringing: median %.1f ms, max %.1f ms (budget 100 ms)\n", Bench::median(ringing),
        *std::max_element(ringing.cbegin(), ringing.cend()));
    std::printf("dial to connected: median %.1f ms, max %.1f ms\n", Bench::median(connected),
        *std::max_element(connected.cbegin(), connected.cend()));

    PlacedCall held;
    if (!caller.place(&held))
        return fail("the measured call did not connect");
    const IdleCall audio = measureIdleCall(idleSeconds);
    caller.hangUp(held.session);

    std::printf("memory signed in: %.1f MiB PSS\n", mib(signedIn.programKb));
    std::printf("memory with one audio call: %.1f MiB PSS, %.1f MiB above signed in (budget 25 MiB); "
                "after %d s of it %.1f MiB\n",
        mib(audio.inCall.programKb), mib(audio.inCall.programKb - signedIn.programKb), idleSeconds,
        mib(audio.afterIdle.programKb));
    std::printf(
        "processor of one audio call over %d s: %.2f %% of one core (budget 5 %%)\n", idleSeconds, audio.cpuShare);
    std::printf("peer received %lld audio packets in the last call\n", qint64(peer.lastCallPackets()));

    // One video call: the library's still picture as the camera on both sides.
    SipPeerProcess videoPeer;
    videoPeer.setVideo(QStringLiteral("vga"));
    if (!videoPeer.start(server.registrarUri(PrivateKamailio::Transport::Udp), VideoPeer, PeerPassword,
            QLatin1String(PrivateKamailio::Domain), &error))
        return fail(qPrintable(error));
    alice.connection->send(Request::ConfigureMedia,
        {{QStringLiteral("captureDevice"), QStringLiteral("StaticImage: Static picture")},
            {QStringLiteral("captureWidth"), 640}, {QStringLiteral("captureHeight"), 480}});
    Caller videoCaller(alice, videoPeer, VideoPeer, QStringLiteral("video"));
    PlacedCall videoCall;
    if (!videoCaller.place(&videoCall)
        || !waitFor([&] { return videoCaller.videoState() == VideoFlowing && videoPeer.seenPictureSize().isValid(); },
            TimeoutMs))
        return fail("the video call did not carry video");
    const IdleCall video = measureIdleCall(idleSeconds);
    const QSize seen = videoPeer.seenPictureSize();
    videoCaller.hangUp(videoCall.session);
    std::printf("memory with one video call: %.1f MiB PSS, %.1f MiB above signed in (no budget); "
                "after %d s of it %.1f MiB\n",
        mib(video.inCall.programKb), mib(video.inCall.programKb - signedIn.programKb), idleSeconds,
        mib(video.afterIdle.programKb));
    std::printf(
        "processor of one video call over %d s: %.2f %% of one core (no budget)\n", idleSeconds, video.cpuShare);
    std::printf("video peer received %dx%d pictures, %lld audio packets\n", seen.width(), seen.height(),
        qint64(videoPeer.lastCallPackets()));
    return 0;
}
