// The SIP tests' other party as a process of its own (support/sip_peer_process.h), for the tests and
// benchmarks of the whole program, which must not carry liblinphone before the program loads it, nor
// count the peer's memory and processor time as the program's.
//
//   sip_peer_agent <registrar uri> <user> <password> <domain> [<picture size>]
//
// It registers, answers every call that rings in and writes one line a state on stdout:
// "registered", "failed", "ringing", "connected", "hearing" (the call's first audio packets came),
// "seeing <width>x<height>" (the call's video brought pictures of that size, again at each new
// size), "ended <packets received>". With a picture size (the library's names: "qvga", "cif", ...)
// its calls take video, sent from the library's still picture at that size. It reads "hangup",
// "transfer <address>" (hands the current call to the address: REFER) and "quit" on stdin and ends
// when stdin closes.
#include "support/sip_peer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5 && args.size() != 6) {
        std::fprintf(stderr, "usage: sip_peer_agent <registrar> <user> <password> <domain> [<picture size>]\n");
        return 2;
    }
    SipPeer peer;
    if (args.size() == 6)
        peer.setVideo(true, args.at(5).toLatin1().constData(), true);
    quint64 packets = 0;
    QSize seen;
    QObject::connect(&peer, &SipPeer::registrationChanged, &app, [](SipPeer::Registration registration) {
        if (registration == SipPeer::Registration::Ok)
            say("registered");
        else if (registration == SipPeer::Registration::Failed)
            say("failed");
    });
    QObject::connect(&peer, &SipPeer::callStateChanged, &app, [&peer, &packets, &seen](SipPeer::CallState state) {
        switch (state) {
        case SipPeer::CallState::IncomingReceived:
            say("ringing");
            // Out of the library's callback.
            QTimer::singleShot(0, &peer, [&peer] { peer.answer(); });
            break;
        case SipPeer::CallState::StreamsRunning:
            say("connected");
            break;
        case SipPeer::CallState::End:
        case SipPeer::CallState::Error:
            say("ended " + QByteArray::number(qMax(packets, peer.audioPacketsReceived())));
            packets = 0;
            seen = QSize();
            break;
        default:
            break;
        }
    });
    // The packet count of a call is gone once it ended: keep the last one seen.
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, &peer, [&peer, &packets, &seen] {
        if (peer.callState() != SipPeer::CallState::StreamsRunning)
            return;
        const quint64 received = peer.audioPacketsReceived();
        if (packets == 0 && received > 0)
            say("hearing");
        packets = qMax(packets, received);
        const QSize pictures = peer.receivedVideoSize();
        if (pictures.isValid() && pictures != seen) {
            seen = pictures;
            say("seeing " + QByteArray::number(seen.width()) + 'x' + QByteArray::number(seen.height()));
        }
    });
    counter.start(100);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, int(got));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (command == "hangup")
                peer.hangUp();
            else if (command.startsWith("transfer "))
                peer.transfer(QString::fromUtf8(command.mid(9)));
            else if (command == "quit")
                app.quit();
        }
    });

    peer.signIn({args.at(2), args.at(3), args.at(4), args.at(1), QString()});
    return app.exec();
}
