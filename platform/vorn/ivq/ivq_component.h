#pragma once

#include "vorn/ivq/ivq_error_info.h"

#include <QMetaType>
#include <QObject>
#include <QString>

namespace Vorn {
namespace Ivq {

// What a request of the server interface (the telephony directory, call logs) can end with.
class IvqComponent
{
    Q_GADGET
public:
    enum Error {
        NoError = 0,
        NetworkError = 1, // no connection carried the request
        ServerError = 2, // the server refused it
        NotFound = 3,
    };
    Q_ENUM(Error)
};

} // namespace Ivq
} // namespace Vorn
