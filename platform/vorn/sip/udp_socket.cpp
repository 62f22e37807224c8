/*
 * Finds the descriptor of a core's UDP socket by its port. portOf() asks the library for the port,
 * and descriptorOn() tries the process's open descriptors with portOfDescriptor() until one is
 * bound to it.
 */
#include "vorn/sip/udp_socket.h"

#include <QDir>

#include <linphone/core.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace Vorn::Sip::UdpSocket {

int portOf(LinphoneCore* core)
{
    LinphoneTransports* used = core ? linphone_core_get_transports_used(core) : nullptr;
    const int port = used ? linphone_transports_get_udp_port(used) : -1;
    if (used)
        linphone_transports_unref(used);
    // Zero and negative values all become -1, so callers need only one test.
    return port > 0 ? port : -1;
}

int portOfDescriptor(int fd)
{
    int type = 0;
    socklen_t typeSize = sizeof type;
    // Fails for files and pipes, and the type rules out TCP sockets, which may have the same port
    // number.
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_DGRAM)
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

int descriptorOn(int port)
{
    if (port <= 0)
        return -1;
    // Sockets show up here as links to names that are no files; QDir lists such links only with
    // QDir::System.
    const QStringList descriptors
        = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : descriptors) {
        bool number = false;
        const int fd = name.toInt(&number);
        if (number && portOfDescriptor(fd) == port)
            return fd;
    }
    return -1;
}

} // namespace Vorn::Sip::UdpSocket
