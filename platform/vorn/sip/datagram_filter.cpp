#include "vorn/sip/datagram_filter.h"

#include "vorn/sip/udp_socket.h"
#include "zu/core/logging/logging.h"

#include <linux/filter.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <map>
#include <vector>

namespace Vorn::Sip {

namespace {

// Offsets into the IP header of the datagram (the filter starts at the UDP header).
constexpr quint32 Network = quint32(SKF_NET_OFF);
constexpr quint32 Ipv4Source = 12;
constexpr quint32 Ipv6Source = 8;
constexpr quint32 KeepWhole = 0xffffffff;

quint32 word(const Q_IPV6ADDR& address, int index)
{
    return quint32(address[4 * index]) << 24 | quint32(address[4 * index + 1]) << 16
        | quint32(address[4 * index + 2]) << 8 | quint32(address[4 * index + 3]);
}

// A classic socket filter written with labels, resolved once the program is whole.
class Program
{
public:
    enum Label { Ipv4, Ipv6, Keep, Drop, Next };

    void load(quint32 offset, quint16 size = BPF_W)
    {
        m_Code.push_back({quint16(BPF_LD | size | BPF_ABS), 0, 0, offset});
    }
    void shiftRight(quint32 bits) { m_Code.push_back({BPF_ALU | BPF_RSH | BPF_K, 0, 0, bits}); }
    // Goes on to the next statement, or to the label, as the accumulator equals the value or not.
    void ifEqual(quint32 value, int ifTrue, int ifFalse)
    {
        m_Jumps.push_back({m_Code.size(), ifTrue, ifFalse});
        m_Code.push_back({BPF_JMP | BPF_JEQ | BPF_K, 0, 0, value});
    }
    void answer(quint32 bytes) { m_Code.push_back({BPF_RET | BPF_K, 0, 0, bytes}); }
    // Labels: Next is the next statement; a label is placed once, except Next's own (one per use).
    void place(int label) { m_Places[label] = m_Code.size(); }
    std::vector<sock_filter> code()
    {
        for (const Jump& jump : m_Jumps) {
            m_Code[jump.at].jt = offsetTo(jump.at, jump.ifTrue);
            m_Code[jump.at].jf = offsetTo(jump.at, jump.ifFalse);
        }
        return m_Code;
    }

private:
    struct Jump
    {
        size_t at;
        int ifTrue;
        int ifFalse;
    };
    quint8 offsetTo(size_t at, int label) const { return label == Next ? 0 : quint8(m_Places.at(label) - at - 1); }

    std::vector<sock_filter> m_Code;
    std::vector<Jump> m_Jumps;
    std::map<int, size_t> m_Places;
};

// Keeps a datagram from one of the sources, drops any other: by the IP version, the source address
// (IPv4), or its four words (IPv6), compared with each source's.
std::vector<sock_filter> program(const QList<QHostAddress>& sources)
{
    QList<quint32> v4;
    QList<Q_IPV6ADDR> v6;
    for (const QHostAddress& source : sources) {
        bool isV4 = false;
        const quint32 address = source.toIPv4Address(&isV4);
        if (isV4)
            v4.append(address);
        else if (source.protocol() == QAbstractSocket::IPv6Protocol)
            v6.append(source.toIPv6Address());
    }
    Program filter;
    filter.load(Network, BPF_B);
    filter.shiftRight(4);
    filter.ifEqual(4, Program::Ipv4, Program::Next);
    filter.ifEqual(6, Program::Ipv6, Program::Drop);
    filter.place(Program::Ipv4);
    filter.load(Network + Ipv4Source);
    for (quint32 address : v4)
        filter.ifEqual(address, Program::Keep, Program::Next);
    filter.answer(0);
    filter.place(Program::Ipv6);
    // An address's labels are its own: each one goes on to the next address when a word differs.
    for (int i = 0; i < v6.size(); ++i) {
        const int nextAddress = Program::Next + 1 + i;
        for (int w = 0; w < 4; ++w) {
            filter.load(Network + Ipv6Source + quint32(4 * w));
            filter.ifEqual(word(v6.at(i), w), w == 3 ? Program::Keep : Program::Next, nextAddress);
        }
        filter.place(nextAddress);
    }
    filter.place(Program::Drop);
    filter.answer(0);
    filter.place(Program::Keep);
    filter.answer(KeepWhole);
    return filter.code();
}

QHostAddress sourceOf(const sockaddr_storage& from)
{
    return QHostAddress(reinterpret_cast<const sockaddr*>(&from));
}

bool isSource(const QHostAddress& address, const QList<QHostAddress>& sources)
{
    for (const QHostAddress& source : sources) {
        if (address.isEqual(source, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

// What waited on the socket before the filter: datagrams of others at its head are read and dropped.
void dropWaiting(int fd, const QList<QHostAddress>& sources)
{
    char byte = 0;
    for (;;) {
        sockaddr_storage from {};
        socklen_t size = sizeof from;
        if (recvfrom(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &size) < 0)
            return;
        if (isSource(sourceOf(from), sources))
            return;
        recv(fd, &byte, 1, MSG_DONTWAIT);
    }
}

} // namespace

DatagramFilter::DatagramFilter(LinphoneCore* core, const QList<QHostAddress>& sources)
    : m_Core(core)
    , m_Sources(sources.mid(0, MaxSources))
{
    keep();
}

void DatagramFilter::keep()
{
    const int port = UdpSocket::portOf(m_Core);
    if (m_Fd >= 0 && port == m_Port && UdpSocket::portOfDescriptor(m_Fd) == m_Port)
        return;
    m_Port = port;
    m_Fd = UdpSocket::descriptorOn(port);
    if (m_Fd >= 0 && !attach(m_Fd, m_Sources)) {
        ZU_LOG_ERROR << "SIP: the system refused the filter of the port " << port << ": " << std::strerror(errno);
        m_Fd = -1;
    }
}

bool DatagramFilter::attach(int fd, const QList<QHostAddress>& sources)
{
    std::vector<sock_filter> code = program(sources);
    const sock_fprog filter {static_cast<unsigned short>(code.size()), code.data()};
    if (setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) != 0)
        return false;
    dropWaiting(fd, sources);
    return true;
}

} // namespace Vorn::Sip
