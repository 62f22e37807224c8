// One incoming XMPP stanza of 64 KiB to 1 MiB, arriving in reads of 16 KiB (a TLS record each) as
// a stanza from the server does, timed from its first read until the client reports the message
// or its stanza gate refuses the stanza and closes the stream: once through the program's client as
// it reads its socket (the stanza gate, then QXmpp's parser), once handed to QXmpp's parser read by
// read as QXmpp reads a socket by itself. Two shapes: a message whose body is one long text (as a
// picture's data is) and one with many small elements. Each is timed five times; the medians are
// printed as a table, with the stanza's elements and what the client made of it ("parsed", or
// "refused" over the gate's bounds). The program fails when the client takes more than the budget
// for a stanza of 1 MiB, when a stanza is neither reported nor refused, or when the time of those
// parsed grows faster than the stanza (more than three times linear from 64 KiB to the largest).

#include "vorn/xmpp/client.h"
#include "vorn/xmpp/stanza_gate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmppMessage.h>
#include <QXmppOutgoingClient.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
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

// What became of a stanza: the client reported its message, or the gate refused it.
enum class Outcome { Parsed, Refused, Lost };

const char* nameOf(Outcome outcome)
{
    return outcome == Outcome::Parsed ? "parsed" : outcome == Outcome::Refused ? "refused" : "LOST";
}

struct Timing
{
    double ms = 0;
    Outcome outcome = Outcome::Lost;
};

int elementsOf(const QByteArray& text)
{
    int elements = 0;
    for (int at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at + 1))
        elements += at + 1 < text.size() && text.at(at + 1) != '/' ? 1 : 0;
    return elements;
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
        QObject::connect(m_Client.stanzaGate(), &Vorn::Xmpp::StanzaGate::refused, [this] { ++m_Refusals; });
        deliver(StreamOpening);
    }

    void deliver(const QByteArray& data)
    {
        if (m_ThroughGate)
            m_Client.stanzaGate()->receive(data);
        else
            Vorn::Xmpp::StanzaGate::parse(m_Stream, data);
    }

    // The time from the first read of text until the client reported its message or refused it.
    Timing time(const QByteArray& text)
    {
        const int messages = m_Messages;
        const int refusals = m_Refusals;
        QElapsedTimer timer;
        timer.start();
        for (int at = 0; at < text.size(); at += ReadBytes)
            deliver(text.mid(at, ReadBytes));
        const double ms = timer.nsecsElapsed() / 1e6;
        if (m_Messages == messages + 1 && m_Refusals == refusals)
            return {ms, Outcome::Parsed};
        return {ms, m_Refusals == refusals + 1 && m_Messages == messages ? Outcome::Refused : Outcome::Lost};
    }

    // The gate reads nothing more of a stream it closed.
    bool closed() const { return m_Refusals > 0; }

private:
    Vorn::Xmpp::Client m_Client;
    QXmppOutgoingClient* m_Stream;
    bool m_ThroughGate;
    int m_Messages = 0;
    int m_Refusals = 0;
};

// The median time; the outcome when every run had the same.
Timing median(bool throughGate, const QByteArray& text)
{
    std::unique_ptr<Reader> reader;
    std::vector<double> times;
    Outcome outcome = Outcome::Lost;
    for (int run = 0; run < Runs; ++run) {
        if (!reader || reader->closed())
            reader = std::make_unique<Reader>(throughGate);
        const Timing timing = reader->time(text);
        if (run > 0 && timing.outcome != outcome)
            return {};
        outcome = timing.outcome;
        times.push_back(timing.ms);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], outcome};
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
    std::printf("bench_xmpp_stanza: %-14s %8s %9s %8s %12s %16s %18s\n", "shape", "KiB", "elements", "client",
        "client_ms", "qxmpp_alone_ms", "client_us_per_KiB");
    for (const Shape& shape : shapes) {
        double first = -1;
        double largest = -1;
        int largestKiB = 0;
        Timing last;
        for (int kib = 64; kib <= 1024; kib *= 2) {
            const QByteArray text = shape.make(kib * 1024);
            const Timing client = median(true, text);
            const Timing alone = median(false, text);
            std::printf("bench_xmpp_stanza: %-14s %8d %9d %8s %12.2f %16.2f %18.2f\n", shape.name, kib,
                elementsOf(text), nameOf(client.outcome), client.ms, alone.ms, client.ms * 1000 / kib);
            if (client.outcome == Outcome::Parsed) {
                if (kib == 64)
                    first = client.ms;
                largest = client.ms;
                largestKiB = kib;
            }
            last = client;
            withinBudget = withinBudget && client.outcome != Outcome::Lost && alone.outcome == Outcome::Parsed;
        }
        // Linear: 16 times the size takes about 16 times as long; a square would take 256 times.
        const double growth = first > 0 ? largest / first : -1;
        if (first > 0 && largestKiB > 64) {
            std::printf("bench_xmpp_stanza: %s %d KiB / 64 KiB time ratio %.1f (size ratio %d)\n", shape.name,
                largestKiB, growth, largestKiB / 64);
            withinBudget = withinBudget && growth <= 3 * (largestKiB / 64);
        }
        withinBudget = withinBudget && last.ms <= BudgetMs;
    }
    std::printf("bench_xmpp_stanza: budget_ms=%.0f for 1 MiB, linear growth: %s\n", BudgetMs,
        withinBudget ? "met" : "EXCEEDED");
    return withinBudget ? 0 : 1;
}
