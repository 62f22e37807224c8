#pragma once

#include "vorn/requests/request_channel.h"

namespace Vorn {
namespace Controllers {

// Sends a call-settings request through the session's channel. Without a channel (the session is
// gone) the request is refused with Unavailable from the event loop, as one sent while not
// connected, so that callers have one way of failing.
void sendCallSettingsRequest(Requests::RequestChannel* requests, Backend::Request::Kind kind,
    const QVariantMap& payload, QObject* context, Requests::RequestChannel::ResultHandler onResult,
    Requests::RequestChannel::ErrorHandler onError);

} // namespace Controllers
} // namespace Vorn
