/*
 * Hands a call-settings request to the channel, or queues an Unavailable error when there is none.
 */
#include "vorn/controllers/call_settings_request.h"

#include <QTimer>

namespace Vorn {
namespace Controllers {

void sendCallSettingsRequest(Requests::RequestChannel* requests, Backend::Request::Kind kind,
    const QVariantMap& payload, QObject* context, Requests::RequestChannel::ResultHandler onResult,
    Requests::RequestChannel::ErrorHandler onError)
{
    if (requests) {
        requests->send(kind, payload, context, std::move(onResult), std::move(onError));
        return;
    }
    // The zero timer runs onError after the caller has returned, and drops it if context is
    // destroyed first.
    QTimer::singleShot(0, context, [onError] {
        if (onError)
            onError(Backend::RequestError(Backend::RequestError::Unavailable, QStringLiteral("no session")));
    });
}

} // namespace Controllers
} // namespace Vorn
