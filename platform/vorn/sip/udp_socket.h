#pragma once

typedef struct _LinphoneCore LinphoneCore;

namespace Vorn::Sip::UdpSocket {

// The library gives no descriptor of its sockets: the one bound to a core's SIP UDP port is found among
// the process's own.

// The port of the core's SIP UDP transport, -1 when it has none.
int portOf(LinphoneCore* core);
// The port a datagram socket is bound to, -1 when the descriptor is none.
int portOfDescriptor(int fd);
// The process's datagram socket bound to that port, -1 when there is none.
int descriptorOn(int port);

} // namespace Vorn::Sip::UdpSocket
