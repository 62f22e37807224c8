// One incoming XMPP stanza of 64 KiB to 1 MiB, arriving in reads of 16 KiB (a TLS record each) as a
// stanza from the server does, timed from its first read until the client reports the message (or
// iq) or its stanza gate refuses the stanza and closes the stream: once through the program's
// client as it reads its socket (the stanza gate, then QXmpp's parser), once handed to QXmpp's
// parser read by read as QXmpp reads a socket by itself. Six shapes: a message whose body is one
// long text (as a picture's data is), one with many small elements, one with elements of as many
// attributes as the gate allows, the first two again inside an extension's elements as deep as the
// gate allows, and the user's own server's answer to the roster request (contacts each in a group,
// the largest stanza a user meets that is dense with elements and attributes; "parsed" once QXmpp's
// roster manager holds every contact). Each is timed five times; the medians are printed as a table, with the
// stanza's elements, its weight (StanzaScanner::unitWeight) and what the client made of it
// ("parsed", or "refused" over the gate's bounds). A second table times the heaviest stanzas the
// gate lets through, text, small elements or elements of many attributes at depths from 1 to the
// deepest allowed, each as large as the gate's limits allow (inside an extension nothing reads,
// and from 8 deep inside one of a namespace the program reads, as a stranger may send it; the
// first three also as the payload of an iq answer from a stranger that no extension takes, "_iq"),
// and one at the element limit whose deep text takes the weight left ("crowded+deep"). The
// program fails when the client takes more than the budget for a stanza of 1 MiB or for any of
// the heaviest, when a stanza is neither reported nor refused, or when the time of those parsed
// grows faster than the stanza (more than three times linear from 64 KiB to the largest). The
// budget is of the processor time the client takes (the wall time is shown too: on a loaded
// machine it holds the wait for a processor). Once QXmpp alone took over two seconds for a shape,
// its larger sizes show -1 there. "--only NAME" times the shapes whose name holds NAME alone,
// "--client" the client alone (QXmpp alone shows -1), to profile one.

#include "samples.h"
#include "vorn/xmpp/client.h"
#include "vorn/xmpp/stanza_gate.h"
#include "vorn/xmpp/stanza_scanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QXmppIq.h>
#include <QXmppMessage.h>
#include <QXmppOutgoingClient.h>
#include <QXmppRosterManager.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int ReadBytes = 16 * 1024;
constexpr int Runs = 5;
constexpr double BudgetMs = 100;
constexpr double AloneSecondsAtMost = 2;
const QByteArray StreamOpening = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                                 "xmlns:stream='http://etherx.jabber.org/streams' from='localhost' id='b1' "
                                 "version='1.0'>";

// A message of exactly size bytes whose content repeats piece, after opening (inside the message).
QByteArray stanza(int size, const QByteArray& piece, const QByteArray& close, const QByteArray& opening = {})
{
    const QByteArray open
        = "<message from='bob@localhost/desk' to='alice@localhost/zarn' type='chat' id='m1'>" + opening;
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
    // The processor time the client's thread took: on a machine others load, what the stanza
    // costs without the wait for a processor.
    double cpuMs = 0;
};

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The weight the gate gives the stanza: each byte counted once for each element it sits in.
double weightMiBOf(const QByteArray& text)
{
    Vorn::Xmpp::StanzaScanner scanner({1LL << 40, 1 << 20, 1 << 30, 1LL << 40, 1 << 30, 1 << 30});
    const QByteArray stream = StreamOpening + text;
    qint64 boundary = -1;
    // Up to the stanza's last byte, which ends it and weighs 1.
    scanner.scan(stream.constData(), stream.size() - 1, &boundary);
    return (scanner.unitWeight() + 1) / 1048576.0;
}

// The items of a roster answer.
int itemsOf(const QByteArray& text)
{
    return text.count("<item ");
}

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
        QObject::connect(&m_Client, &QXmppClient::messageReceived, [this](const QXmppMessage&) { ++m_Reported; });
        // An answer no extension took, as QXmpp reports it.
        QObject::connect(&m_Client, &QXmppClient::iqReceived, [this](const QXmppIq&) { ++m_Reported; });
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
        const int reported = m_Reported;
        const int refusals = m_Refusals;
        // QXmpp's roster manager takes a roster answer and reports nothing of it; it forgets its
        // contacts at the end of a stream, as here.
        auto* roster = m_Client.findExtension<QXmppRosterManager>();
        const int rosterItems = itemsOf(text);
        if (rosterItems > 0)
            emit m_Client.disconnected();
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        for (int at = 0; at < text.size(); at += ReadBytes)
            deliver(text.mid(at, ReadBytes));
        const double ms = timer.nsecsElapsed() / 1e6;
        const double cpuMs = threadCpuMs() - cpuStart;
        if (rosterItems > 0 && roster && roster->getRosterBareJids().size() == rosterItems)
            ++m_Reported;
        if (m_Reported == reported + 1 && m_Refusals == refusals)
            return {ms, Outcome::Parsed, cpuMs};
        return {ms, m_Refusals == refusals + 1 && m_Reported == reported ? Outcome::Refused : Outcome::Lost, cpuMs};
    }

    // The gate reads nothing more of a stream it closed.
    bool closed() const { return m_Refusals > 0; }

private:
    Vorn::Xmpp::Client m_Client;
    QXmppOutgoingClient* m_Stream;
    bool m_ThroughGate;
    int m_Reported = 0;
    int m_Refusals = 0;
};

// The median time; the outcome when every run had the same.
Timing median(bool throughGate, const QByteArray& text)
{
    std::unique_ptr<Reader> reader;
    std::vector<double> times;
    std::vector<double> cpuTimes;
    Outcome outcome = Outcome::Lost;
    for (int run = 0; run < Runs; ++run) {
        if (!reader || reader->closed())
            reader = std::make_unique<Reader>(throughGate);
        const Timing timing = reader->time(text);
        if (run > 0 && timing.outcome != outcome)
            return {};
        outcome = timing.outcome;
        times.push_back(timing.ms);
        cpuTimes.push_back(timing.cpuMs);
    }
    return {Bench::percentile(times, 0.5), outcome, Bench::percentile(cpuTimes, 0.5)};
}

const QByteArray Text = "QUJDRA==";
const QByteArray Elements = "<z><y a='1'>ab</y></z>";
// An element of as many attributes as the gate allows it (each a node to build, as an element is).
const QByteArray Attributes = [] {
    QByteArray element = "<z";
    for (int n = 0; n < Vorn::Xmpp::StanzaGate::MaxElementAttributes; ++n)
        element += " a" + QByteArray::number(n) + "=''";
    return element + "/>";
}();

// How deep the piece's own elements go.
int depthOf(const QByteArray& piece)
{
    return piece == Elements ? 2 : piece == Attributes ? 1 : 0;
}

const QByteArray UnknownNs = "urn:zarn:bench";
// A namespace the program reads (carbon copies), which a stranger's message may carry too.
const QByteArray ReadNs = "urn:xmpp:carbons:2";

// A message of size bytes with piece repeated inside elements of an extension (in ns), the piece's
// bytes (or its outer elements) depth deep, the message counted as 1.
QByteArray nested(int size, const QByteArray& piece, int depth, const QByteArray& ns = UnknownNs)
{
    const int levels = depth - 1 - depthOf(piece);
    if (levels < 1)
        return stanza(size, piece, "<body>hi</body></message>");
    const QByteArray opening = "<x xmlns='" + ns + "'>" + QByteArray("<x>").repeated(levels - 1);
    return stanza(size, piece, QByteArray("</x>").repeated(levels) + "<body>hi</body></message>", opening);
}

// Whether the gate lets the message through.
bool allowed(const QByteArray& text)
{
    using Vorn::Xmpp::StanzaScanner;
    StanzaScanner scanner(Vorn::Xmpp::StanzaGate::limits());
    const QByteArray stream = StreamOpening + text;
    qint64 boundary = -1;
    return scanner.scan(stream.constData(), stream.size(), &boundary) == StanzaScanner::Fine;
}

// The largest such message the gate lets through.
// The same payload as an answer from a stranger that no extension takes.
QByteArray asAnswer(QByteArray message)
{
    message.replace("<message ", "<iq ").replace("type='chat'", "type='result'");
    message.replace("<body>hi</body></message>", "</iq>");
    return message;
}

QByteArray heaviest(const QByteArray& piece, int depth, const QByteArray& ns, bool answer)
{
    for (int size = int(Vorn::Xmpp::StanzaGate::MaxStanzaBytes);; size -= std::max(1, size / 100)) {
        const QByteArray text = answer ? asAnswer(nested(size, piece, depth, ns)) : nested(size, piece, depth, ns);
        if (allowed(text))
            return text;
    }
}

// The element limit and the weight limit reached in one message, as near as they can be together
// (elements as deep as allowed would weigh far more than the limit): small elements up to the
// element limit, and after them as much text as deep as allowed as the weight left takes.
QByteArray crowdedAndDeep()
{
    using Vorn::Xmpp::StanzaGate;
    const int levels = StanzaGate::MaxDepth - 1;
    // The message, the crowd's element, each piece's two, the deep elements and the body.
    const int pieces = (StanzaGate::MaxStanzaElements - 3 - levels) / 2;
    const QByteArray crowd = "<x xmlns='urn:zarn:bench'>" + Elements.repeated(pieces) + "</x>";
    const QByteArray deepOpen = "<x xmlns='urn:zarn:bench'>" + QByteArray("<x>").repeated(levels - 1);
    const QByteArray deepClose = QByteArray("</x>").repeated(levels) + "<body>hi</body></message>";
    for (int repeats = int(StanzaGate::MaxStanzaBytes) / Text.size();; repeats -= std::max(1, repeats / 100)) {
        const QByteArray text = "<message from='bob@localhost/desk' to='alice@localhost/zarn' type='chat' id='m1'>"
            + crowd + deepOpen + Text.repeated(repeats) + deepClose;
        if (allowed(text) || repeats <= 1)
            return text;
    }
}

// The answer of the user's own server to the roster request, of size bytes at most: contacts
// each in one of 40 groups, as a directory-fed roster has them.
QByteArray roster(int size)
{
    const QByteArray open = "<iq type='result' id='roster1' to='alice@localhost/zarn'>"
                            "<query xmlns='jabber:iq:roster' ver='v1'>";
    const QByteArray close = "</query></iq>";
    QByteArray items;
    for (int n = 0;; ++n) {
        const QByteArray item = "<item jid='contact" + QByteArray::number(n) + "@directory.example.test' name='Contact "
            + QByteArray::number(n) + "' subscription='both'><group>Department " + QByteArray::number(n % 40)
            + "</group></item>";
        if (open.size() + items.size() + item.size() + close.size() > size)
            break;
        items += item;
    }
    return open + items + close;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // "--only NAME": the shapes whose name holds NAME alone (to profile one).
    const QStringList arguments = application.arguments();
    const int onlyAt = arguments.indexOf(QStringLiteral("--only"));
    const QString only = onlyAt > 0 && onlyAt + 1 < arguments.size() ? arguments.at(onlyAt + 1) : QString();
    const auto chosen = [&only](const char* name) { return QLatin1String(name).contains(only); };
    // "--client": the client alone, without QXmpp's own reading (to profile the client).
    const bool clientAlone = arguments.contains(QStringLiteral("--client"));
    struct Shape
    {
        const char* name;
        std::function<QByteArray(int)> make;
    };
    // Elements of an extension QXmpp does not know, each inside the one before, down to where the
    // piece's own elements still fit under the gate's depth limit.
    const std::vector<Shape> shapes = {
        {"long_text", [](int size) { return stanza(size, "QUJDRA==", "</message>"); }},
        {"many_elements",
            [](int size) {
                return stanza(size, "<x xmlns='urn:zarn:bench'><y a='1'>ab</y></x>", "<body>hi</body></message>");
            }},
        {"many_attributes", [](int size) { return stanza(size, Attributes, "<body>hi</body></message>"); }},
        {"nested_text", [](int size) { return nested(size, Text, Vorn::Xmpp::StanzaGate::MaxDepth); }},
        {"nested_elements", [](int size) { return nested(size, Elements, Vorn::Xmpp::StanzaGate::MaxDepth); }},
        {"roster", roster},
    };
    bool withinBudget = true;
    std::printf("bench_xmpp_stanza: reads of %d bytes, median of %d runs\n", ReadBytes, Runs);
    std::printf("bench_xmpp_stanza: %-15s %8s %9s %10s %8s %12s %13s %16s %18s\n", "shape", "KiB", "elements",
        "weight_MiB", "client", "client_ms", "client_cpu_ms", "qxmpp_alone_ms", "client_us_per_KiB");
    for (const Shape& shape : shapes) {
        if (!chosen(shape.name))
            continue;
        double first = -1;
        double largest = -1;
        int largestKiB = 0;
        Timing last;
        // QXmpp alone takes minutes for the largest nested stanzas; it is timed while it takes seconds.
        bool timeAlone = !clientAlone;
        for (int kib = 64; kib <= 1024; kib *= 2) {
            const QByteArray text = shape.make(kib * 1024);
            const Timing client = median(true, text);
            const Timing alone = timeAlone ? median(false, text) : Timing {-1, Outcome::Parsed};
            timeAlone = timeAlone && alone.ms < AloneSecondsAtMost * 1000;
            std::printf("bench_xmpp_stanza: %-15s %8d %9d %10.2f %8s %12.2f %13.2f %16.2f %18.2f\n", shape.name, kib,
                elementsOf(text), weightMiBOf(text), nameOf(client.outcome), client.ms, client.cpuMs, alone.ms,
                client.ms * 1000 / kib);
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
        withinBudget = withinBudget && last.cpuMs <= BudgetMs;
    }
    std::printf("bench_xmpp_stanza: the heaviest stanzas allowed\n");
    std::printf("bench_xmpp_stanza: %-15s %8s %8s %9s %10s %8s %12s %13s\n", "shape", "depth", "KiB", "elements",
        "weight_MiB", "client", "client_ms", "client_cpu_ms");
    struct Heavy
    {
        const char* name;
        QByteArray piece;
        QByteArray ns;
        bool answer = false; // as an iq's payload rather than a message's
    };
    for (const Heavy& heavy : {Heavy {"text", Text, UnknownNs}, Heavy {"elements", Elements, UnknownNs},
             Heavy {"attributes", Attributes, UnknownNs}, Heavy {"text_read_ns", Text, ReadNs},
             Heavy {"elements_read_ns", Elements, ReadNs}, Heavy {"text_iq", Text, UnknownNs, true},
             Heavy {"elements_iq", Elements, UnknownNs, true}, Heavy {"attributes_iq", Attributes, UnknownNs, true}}) {
        const char* const name = heavy.name;
        const QByteArray& piece = heavy.piece;
        if (!chosen(name))
            continue;
        for (const int depth : {1, 2, 4, 8, 16, Vorn::Xmpp::StanzaGate::MaxDepth}) {
            if (depth < depthOf(piece) + 1 || (heavy.ns == ReadNs && depth < 8))
                continue;
            const QByteArray text = heaviest(piece, depth, heavy.ns, heavy.answer);
            const Timing client = median(true, text);
            std::printf("bench_xmpp_stanza: %-15s %8d %8d %9d %10.2f %8s %12.2f %13.2f\n", name, depth,
                int(text.size() / 1024), elementsOf(text), weightMiBOf(text), nameOf(client.outcome), client.ms,
                client.cpuMs);
            withinBudget = withinBudget && client.outcome == Outcome::Parsed && client.cpuMs <= BudgetMs;
        }
    }
    if (chosen("crowded+deep")) {
        const QByteArray text = crowdedAndDeep();
        const Timing client = median(true, text);
        std::printf("bench_xmpp_stanza: %-15s %8d %8d %9d %10.2f %8s %12.2f %13.2f\n", "crowded+deep",
            Vorn::Xmpp::StanzaGate::MaxDepth, int(text.size() / 1024), elementsOf(text), weightMiBOf(text),
            nameOf(client.outcome), client.ms, client.cpuMs);
        withinBudget = withinBudget && client.outcome == Outcome::Parsed && client.cpuMs <= BudgetMs;
    }
    std::printf("bench_xmpp_stanza: budget_ms=%.0f of processor time for 1 MiB and the heaviest, linear growth: %s\n",
        BudgetMs, withinBudget ? "met" : "EXCEEDED");
    return withinBudget ? 0 : 1;
}
