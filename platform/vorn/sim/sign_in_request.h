#pragma once

#include <QString>

namespace Vorn {
namespace Sim {

// A sign-in as the service's request log holds it: never the password.
struct SignInRequest
{
    QString user;
    QString loginAddress;
    QString configName;
    bool reconnection = false; // signing in again after a dropped connection
};

} // namespace Sim
} // namespace Vorn
