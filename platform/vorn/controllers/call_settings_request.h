#pragma once

#include "vorn/sessions/request_channel.h"

namespace Vorn {
namespace Controllers {

// Sends a call-settings request through the session's channel. Without a channel (the session is
// gone) the request is refused with Unavailable from the event loop, as one sent while not
// connected, so that callers have one way of failing.
void sendCallSettingsRequest(Sessions::RequestChannel* requests, Backend::Request::Kind kind,
    const QVariantMap& payload, QObject* context, Sessions::RequestChannel::ResultHandler onResult,
    Sessions::RequestChannel::ErrorHandler onError);

} // namespace Controllers
} // namespace Vorn
