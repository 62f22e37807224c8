#pragma once

#include <QString>

namespace Vorn {
namespace Sim {

// What a client sent when it signed in, as the service received it.
struct SignInRequest
{
    QString user;
    QString password;
    QString loginAddress;
    QString configName;
    bool reconnection = false; // signing in again after a dropped connection
};

} // namespace Sim
} // namespace Vorn
