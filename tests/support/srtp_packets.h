#pragma once

#include <QByteArray>

// A look at the media packets themselves, not at what either side's library reports of them.
namespace SrtpPackets {

// Whether an RTP packet is SRTP under the SDES key of a crypto line ("a=crypto:1
// AES_CM_128_HMAC_SHA1_80 inline:<key and salt>[|...]", its first 30 bytes): its 80-bit authentication
// tag is the one the key's session authentication key gives (RFC 3711, its first 2^16 packets).
bool isSrtpUnder(const QByteArray& packet, const QByteArray& cryptoLine);
// The payload of a plain RTP packet (after the fixed header and its contributing sources).
QByteArray rtpPayload(const QByteArray& packet);

} // namespace SrtpPackets
