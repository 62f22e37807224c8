/*
 * Maps backend request errors to the few kinds the interface distinguishes and registers the types
 * involved with Qt's meta-object system.
 */
#include "vorn/ivq/ivq_component.h"

#include "vorn/backend/request.h"

namespace Vorn {
namespace Ivq {

IvqComponent::Error IvqComponent::fromRequestError(const Backend::RequestError& error, IvqErrorInfo* info)
{
    if (info)
        *info = IvqErrorInfo(int(error.code), error.text);
    switch (error.code) {
    case Backend::RequestError::NetworkUnreachable:
    case Backend::RequestError::ServerConnectionFailed:
    case Backend::RequestError::Unavailable:
        return NetworkError;
    case Backend::RequestError::AuthenticationFailed:
        return AuthenticationFailed;
    // A code without its own case, including one added later, counts as a server error; info still
    // holds its number.
    default:
        return ServerError;
    }
}

void IvqComponent::registerMetaTypes()
{
    qRegisterMetaType<Vorn::Ivq::IvqComponent::Error>("Vorn::Ivq::IvqComponent::Error");
    qRegisterMetaType<Vorn::Ivq::IvqErrorInfo>("Vorn::Ivq::IvqErrorInfo");
}

} // namespace Ivq
} // namespace Vorn
