#pragma once

#include <QString>

namespace Vorn {

// One user's sign-in data as the credentials store keeps it.
struct Credentials
{
    QString userName; // the full user name; identifies the entry in the store
    QString password; // empty: none stored
    QString displayName;
    bool defaultDomain = false; // the user typed the name without a domain
    QString dmUrl; // the device-management (service interface) address given at sign-in

    bool operator==(const Credentials& other) const;
    bool operator!=(const Credentials& other) const { return !(*this == other); }
};

} // namespace Vorn
