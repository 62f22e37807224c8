#pragma once

#include <QByteArray>

namespace Vorn::Sip {

// SRTP keys (SDES, a=crypto) offered on a plain RTP profile (RTP/AVP, RTP/AVPF), as many phones offer
// SRTP that they do not require: the library takes keys only on the secure profiles and would answer
// such an offer in the clear. The media sections that carry keys are read as the secure profile
// (RTP/SAVP, RTP/SAVPF) before the library reads the SDP, so that it answers with a key of its own and
// encrypts; the same for an answer that carries keys on the plain profile.
namespace SdesProfile {

// The SDP with each media section that carries keys on a plain profile on the secure one; unchanged
// when there is none (changed tells).
QByteArray keysOnSecureProfile(const QByteArray& sdp, bool* changed = nullptr);

} // namespace SdesProfile

} // namespace Vorn::Sip
