#pragma once

#include "vorn/ivq/ivq_error_info.h"

#include <QMetaType>
#include <QObject>
#include <QString>

namespace Vorn {
namespace Backend {
class RequestError;
}

namespace Ivq {

// What a request of the server interface (the telephony directory, call logs, call settings) can
// end with. The numbers are those of the user interface's error texts.
class IvqComponent
{
    Q_GADGET
public:
    enum Error {
        NoError = 0,
        CredentialsMissing = 1,
        AuthenticationFailed = 2,
        NetworkError = 3, // no connection carried the request
        NotFound = 4,
        ServerError = 5, // the server refused it; its text and code are in the IvqErrorInfo
    };
    Q_ENUM(Error)

    // The kind of a refused request; *info (when given) gets its code and the server's text.
    static Error fromRequestError(const Backend::RequestError& error, IvqErrorInfo* info);
    // Makes Error and IvqErrorInfo travel through queued connections and signal spies.
    static void registerMetaTypes();
};

} // namespace Ivq
} // namespace Vorn
