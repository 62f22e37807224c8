#pragma once

#include <QHostAddress>
#include <QList>

typedef struct _LinphoneCore LinphoneCore;

namespace Vorn::Sip {

// Keeps a core's SIP UDP socket deaf to every host but the registrar's: a socket filter in the kernel
// drops each datagram whose source is not one of the registrar's addresses before anyone reads it, so
// that a request sent straight to the port from elsewhere is neither answered nor parsed (what came
// before the filter is read and dropped the same way). keep() puts the filter on the socket the core
// has now, when the library opened it anew; it is cheap when nothing changed.
class DatagramFilter
{
public:
    // At most MaxSources addresses (a registrar's name rarely resolves to more); the first ones count.
    static constexpr int MaxSources = 16;

    DatagramFilter(LinphoneCore* core, const QList<QHostAddress>& sources);
    void keep();
    // Whether the core's socket is filtered now.
    bool isFiltering() const { return m_Fd >= 0; }

    // Puts the filter on a datagram socket; false when the system refused it.
    static bool attach(int fd, const QList<QHostAddress>& sources);

private:
    LinphoneCore* m_Core;
    QList<QHostAddress> m_Sources;
    int m_Fd = -1;
    int m_Port = -1;
};

} // namespace Vorn::Sip
