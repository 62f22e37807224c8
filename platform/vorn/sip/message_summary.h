#pragma once

#include <QByteArray>

#include <optional>

namespace Vorn::Sip {

// The voice messages not yet heard that a message-summary body (RFC 3842) tells:
//
//   Messages-Waiting: yes
//   Message-Account: sip:alice@example.org
//   Voice-Message: 3/1 (0/0)
//
// The new count of the Voice-Message line; 0 for "Messages-Waiting: no" without one. Nothing
// (nullopt) for a body that is not a summary (no Messages-Waiting line), a count that is not a
// number of at most nine digits, or a summary that tells no voice count.
std::optional<int> newVoiceMessages(const QByteArray& body);

} // namespace Vorn::Sip
