// One incoming XMPP stanza of 64 KiB to 1 MiB, arriving in reads of 16 KiB (a TLS record each) as
// a stanza from the server does, timed from its first read until the client reports the message:
// once through the program's client as it reads its socket (the stanza gate, then QXmpp's parser),
// once handed to QXmpp's parser read by read as QXmpp reads a socket by itself. Two shapes: a
// message whose body is one long text (as a picture's data is) and one with many small elements.
// Each is timed five times; the medians are printed as a table. The program fails when the
// client takes more than the budget for a stanza of 1 MiB, or when its time grows faster than the
// stanza (more than three times linear from 64 KiB to 1 MiB).

#include "vorn/xmpp/client.h"
#include "vorn/xmpp/stanza_gate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmppMessage.h>
#include <QXmppOutgoingClient.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int ReadBytes = 16 * 1024;
constexpr int Runs = 5;
constexpr double BudgetMs = 100;
const QByteArray StreamOpening = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                                 "xmlns:stream='http://etherx.jabber.org/streams' from='localhost' id='b1' "
                                 "version='1.0'>";

// A message of exactly size bytes whose content repeats piece.
QByteArray stanza(int size, const QByteArray& piece, const QByteArray& close)
{
    const QByteArray open = "<message from='bob@localhost/desk' to='alice@localhost/zarn' type='chat' id='m1'>";
    QByteArray text = open;
    const int room = size - open.size() - close.size();
    text += piece.repeated(room / piece.size());
    text += QByteArray(room % piece.size(), ' ');
    text += close;
    return text;
}

// The client's stream, opened; deliver hands it data as a socket's read would.
class Reader
{
public:
    explicit Reader(bool throughGate)
        : m_Stream(m_Client.findChild<QXmppOutgoingClient*>())
        , m_ThroughGate(throughGate)
    {
        QObject::connect(&m_Client, &QXmppClient::messageReceived, [this](const QXmppMessage&) { ++m_Messages; });
        deliver(StreamOpening);
    }

    void deliver(const QByteArray& data)
    {
        if (m_ThroughGate)
            m_Client.stanzaGate()->receive(data);
        else
            Vorn::Xmpp::StanzaGate::parse(m_Stream, data);
    }

    // The time from the first read of text until the client reported its message; -1 when it did not.
    double timeMs(const QByteArray& text)
    {
        const int before = m_Messages;
        QElapsedTimer timer;
        timer.start();
        for (int at = 0; at < text.size(); at += ReadBytes)
            deliver(text.mid(at, ReadBytes));
        const double ms = timer.nsecsElapsed() / 1e6;
        return m_Messages == before + 1 ? ms : -1;
    }

private:
    Vorn::Xmpp::Client m_Client;
    QXmppOutgoingClient* m_Stream;
    bool m_ThroughGate;
    int m_Messages = 0;
};

double medianMs(bool throughGate, const QByteArray& text)
{
    Reader reader(throughGate);
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        const double ms = reader.timeMs(text);
        if (ms < 0)
            return -1;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    struct Shape
    {
        const char* name;
        std::function<QByteArray(int)> make;
    };
    const std::vector<Shape> shapes = {
        {"long_text", [](int size) { return stanza(size, "QUJDRA==", "</message>"); }},
        {"many_elements",
            [](int size) {
                return stanza(size, "<x xmlns='urn:zarn:bench'><y a='1'>ab</y></x>", "<body>hi</body></message>");
            }},
    };
    bool withinBudget = true;
    std::printf("bench_xmpp_stanza: reads of %d bytes, median of %d runs\n", ReadBytes, Runs);
    std::printf("bench_xmpp_stanza: %-14s %8s %16s %16s %18s\n", "shape", "KiB", "client_ms", "qxmpp_alone_ms",
        "client_us_per_KiB");
    for (const Shape& shape : shapes) {
        double first = 0;
        double last = 0;
        for (int kib = 64; kib <= 1024; kib *= 2) {
            const QByteArray text = shape.make(kib * 1024);
            const double client = medianMs(true, text);
            const double alone = medianMs(false, text);
            std::printf("bench_xmpp_stanza: %-14s %8d %16.2f %16.2f %18.2f\n", shape.name, kib, client, alone,
                client * 1000 / kib);
            if (kib == 64)
                first = client;
            last = client;
            withinBudget = withinBudget && client >= 0 && alone >= 0;
        }
        // Linear: 16 times the size takes about 16 times as long; a square would take 256 times.
        const double growth = first > 0 ? last / first : -1;
        std::printf("bench_xmpp_stanza: %s 1 MiB / 64 KiB time ratio %.1f (size ratio 16)\n", shape.name, growth);
        withinBudget = withinBudget && last <= BudgetMs && growth > 0 && growth <= 48;
    }
    std::printf("bench_xmpp_stanza: budget_ms=%.0f for 1 MiB, linear growth: %s\n", BudgetMs,
        withinBudget ? "met" : "EXCEEDED");
    return withinBudget ? 0 : 1;
}
