#include "vorn/sip/socket_wake.h"

#include <QDir>
#include <QTimer>

#include <linphone/core.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace Vorn::Sip {

namespace {

// The port a datagram socket is bound to, -1 when the descriptor is none.
int datagramPort(int fd)
{
    int type = 0;
    socklen_t typeSize = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_DGRAM)
        return -1;
    sockaddr_storage address {};
    socklen_t addressSize = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return -1;
}

// The process's datagram socket bound to that port, -1 when there is none.
int datagramSocketOn(int port)
{
    const QStringList descriptors
        = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : descriptors) {
        bool number = false;
        const int fd = name.toInt(&number);
        if (number && datagramPort(fd) == port)
            return fd;
    }
    return -1;
}

int udpPortOf(LinphoneCore* core)
{
    LinphoneTransports* used = linphone_core_get_transports_used(core);
    const int port = used ? linphone_transports_get_udp_port(used) : -1;
    if (used)
        linphone_transports_unref(used);
    return port;
}

bool readable(int fd)
{
    pollfd waiting {fd, POLLIN, 0};
    return poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN);
}

// How long a socket whose message an iteration left unread is not watched: the core's own timer
// takes the message up meanwhile, and the process is not woken round after round for it.
constexpr int RestMs = 20;

} // namespace

SocketWake::SocketWake(LinphoneCore* core, QObject* parent)
    : QObject(parent)
    , m_Core(core)
{
    watch();
}

SocketWake::~SocketWake() = default;

bool SocketWake::watching()
{
    // The library opened its sockets anew (another port, or the descriptor now another's).
    if (m_Notifier && (udpPortOf(m_Core) != m_Port || datagramPort(int(m_Notifier->socket())) != m_Port))
        watch();
    return m_Notifier != nullptr;
}

void SocketWake::watch()
{
    // Perhaps from within its own activation.
    if (m_Notifier) {
        m_Notifier->setEnabled(false);
        m_Notifier.release()->deleteLater();
    }
    m_Port = m_Core ? udpPortOf(m_Core) : -1;
    const int fd = m_Port > 0 ? datagramSocketOn(m_Port) : -1;
    if (fd < 0)
        return;
    m_Notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_Notifier.get(), &QSocketNotifier::activated, this, &SocketWake::onReadable);
}

void SocketWake::onReadable()
{
    m_Notifier->setEnabled(false);
    QSocketNotifier* notifier = m_Notifier.get();
    linphone_core_iterate(m_Core);
    // Gone within the iteration (looked at anew).
    if (notifier != m_Notifier.get())
        return;
    if (!readable(int(m_Notifier->socket())))
        m_Notifier->setEnabled(true);
    else
        QTimer::singleShot(RestMs, m_Notifier.get(), [notifier] { notifier->setEnabled(true); });
}

} // namespace Vorn::Sip
