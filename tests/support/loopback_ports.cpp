/*
 * Reserves loopback ports by drawing random numbers between LowestPort and the start of the
 * kernel's ephemeral range. A candidate is first locked through PortLocks and then probed by
 * binding a socket to it. The probe socket closes again at once, so it is the lock that keeps the
 * reservation until release(). Both reserve functions draw again until a candidate passes, so they
 * have no failure result.
 */
#include "support/loopback_ports.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QUdpSocket>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int LowestPort = 10000;
constexpr int FallbackEphemeralStart = 32768;

int ephemeralStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!range.open(QIODevice::ReadOnly))
        return FallbackEphemeralStart;
    const int first = range.readAll().simplified().split(' ').value(0).toInt();
    // A start of 11000 or less would leave too few ports to draw from: 1024 gives 32768 instead,
    // as does an unreadable number, which converts to 0.
    return first > LowestPort + 1000 ? first : FallbackEphemeralStart;
}

// Record locks on one byte per port of a shared file: the kernel drops them with the process, so a
// killed test leaves nothing behind. They belong to the process, hence the set of this process's own.
class PortLocks
{
public:
    static PortLocks& instance()
    {
        static PortLocks locks;
        return locks;
    }

    bool take(int port)
    {
        QMutexLocker lock(&m_Mutex);
        // A process's own record locks never conflict with each other, so fcntl alone would grant
        // the same port twice; m_Held has to be asked first.
        if (m_Held.contains(port) || !setLock(port, F_WRLCK))
            return false;
        m_Held.insert(port);
        return true;
    }

    void give(int port)
    {
        QMutexLocker lock(&m_Mutex);
        if (m_Held.remove(port))
            setLock(port, F_UNLCK);
    }

private:
    PortLocks()
    {
        const QByteArray path = QFile::encodeName(QDir::temp().filePath(QStringLiteral("zarn-test-ports.lock")));
        m_File = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }

    bool setLock(int port, short type) const
    {
        if (m_File < 0)
            return true; // no shared file: this process's own set still holds
        struct flock range = {};
        range.l_type = type;
        range.l_whence = SEEK_SET;
        // The port number is the byte's offset. The file may stay empty, as a lock may lie beyond
        // its end.
        range.l_start = port;
        range.l_len = 1;
        // F_SETLK does not wait: it fails at once when another process holds the byte.
        return ::fcntl(m_File, F_SETLK, &range) == 0;
    }

    QMutex m_Mutex;
    QSet<int> m_Held;
    int m_File = -1;
};

bool tcpFree(int port)
{
    QTcpServer tcp;
    return tcp.listen(QHostAddress::LocalHost, quint16(port));
}

bool udpFree(int port)
{
    QUdpSocket udp;
    return udp.bind(QHostAddress::LocalHost, quint16(port));
}

} // namespace

LoopbackPorts::~LoopbackPorts()
{
    release();
}

int LoopbackPorts::reserve(Use use)
{
    const int highest = ephemeralStart();
    for (;;) {
        const int port = QRandomGenerator::global()->bounded(LowestPort, highest);
        // Lock before probing, so that two test programs cannot both find the port free and pick
        // it.
        if (!PortLocks::instance().take(port))
            continue;
        if (tcpFree(port) && (use == Use::Tcp || udpFree(port))) {
            m_Ports << port;
            return port;
        }
        PortLocks::instance().give(port);
    }
}

int LoopbackPorts::reserveRun(int count)
{
    const int highest = ephemeralStart();
    for (;;) {
        // Clearing the lowest bit makes the start even: 12345 becomes 12344. LowestPort is even
        // itself, so the result does not fall below it.
        const int first = QRandomGenerator::global()->bounded(LowestPort, highest - count) & ~1;
        QList<int> run;
        bool free = true;
        for (int port = first; free && port < first + count; ++port) {
            free = PortLocks::instance().take(port);
            // A port that was locked but fails the probe is already in run and is given back
            // below; one whose lock was refused is not ours and stays out.
            if (free)
                run << port;
            free = free && udpFree(port);
        }
        if (free) {
            m_Ports << run;
            return first;
        }
        for (int port : run)
            PortLocks::instance().give(port);
    }
}

void LoopbackPorts::release()
{
    for (int port : qAsConst(m_Ports))
        PortLocks::instance().give(port);
    m_Ports.clear();
}
