/*
 * Compares two records field by field, password included; operator!= is built on it.
 */
#include "vorn/utils/credentials/credentials_data.h"

namespace Vorn {
namespace Utils {
namespace Credentials {

bool CredentialsData::operator==(const CredentialsData& other) const
{
    // m_Displayname is compared as set, without the fallback to the user name that
    // getDisplayname() applies.
    return m_Username == other.m_Username && m_Password == other.m_Password && m_Displayname == other.m_Displayname
        && m_DefaultDomain == other.m_DefaultDomain && m_DmUrl == other.m_DmUrl;
}

} // namespace Credentials
} // namespace Utils
} // namespace Vorn
