#pragma once

#include "vorn/xmpp/chat_sending.h"
#include "vorn/xmpp/file_domain.h"
#include "vorn/xmpp/message_times.h"
#include "vorn/xmpp/stranger_limits.h"

#include <utility>

namespace Vorn {
namespace Xmpp {

// Shorter waits and smaller bounds of the XMPP back end for the tests, and the fuzzers' file
// servers; the program keeps the back end's own and carries none of this.
struct TestTuning
{
    // How long a message waits for its receipt; 0 or less restores the default.
    static void setReceiptTimeoutMs(int ms)
    {
        ChatSending::s_ReceiptTimeoutMs = ms > 0 ? ms : ChatSending::DefaultReceiptTimeoutMs;
    }
    // How long after the sign-in the server's stamps count (MessageTimes::StoredDeliveryMs).
    static void setStoredDeliveryMs(int ms) { MessageTimes::s_StoredDeliveryMs = ms; }
    // The most a file whose offer told no size may bring (FileDomain::UnsizedDownloadLimit).
    static void setUnsizedDownloadLimit(qint64 bytes) { FileDomain::s_UnsizedDownloadLimit = bytes; }
    // The network access of the file domains made afterwards; an empty function: the real network.
    static void setNetworkMaker(FileDomain::NetworkMaker make) { FileDomain::networkMaker() = std::move(make); }
    // Moves the clock of every StrangerLimits on at once.
    static void passStrangerTime(qint64 ms) { StrangerLimits::s_PassedMs += ms; }
};

} // namespace Xmpp
} // namespace Vorn
