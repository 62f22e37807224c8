#pragma once

#include <QList>

// Loopback ports for a test's own servers, held for as long as this object lives.
//
// The kernel hands out its ephemeral ports to every outgoing connection on the machine, so a server
// stopped for a while and started again on a port from that range may find it taken by some client.
// These ports come from below that range, and a lock on a file that all test programs share keeps two
// programs of a parallel run from picking the same one.
class LoopbackPorts
{
public:
    enum class Use { Tcp, TcpAndUdp };

    LoopbackPorts() = default;
    ~LoopbackPorts();
    LoopbackPorts(const LoopbackPorts&) = delete;
    LoopbackPorts& operator=(const LoopbackPorts&) = delete;

    // A port free now for the use, reserved until release() or the end of this object.
    int reserve(Use use);
    // The first of count UDP ports in a row, the first even (RTP's), reserved likewise.
    int reserveRun(int count);
    void release();

private:
    QList<int> m_Ports;
};
