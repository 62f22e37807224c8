/*
 * Compares two sets of sign-in data field by field, the password included, for equality.
 */
#include "vorn/credentials.h"

namespace Vorn {

bool Credentials::operator==(const Credentials& other) const
{
    return userName == other.userName && password == other.password && displayName == other.displayName
        && defaultDomain == other.defaultDomain && dmUrl == other.dmUrl;
}

} // namespace Vorn
