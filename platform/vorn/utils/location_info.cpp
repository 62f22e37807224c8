/*
 * Compares and resets a location by time zone, manual location, city, country and state: one
 * filled field makes it non-empty, one differing field makes it unequal.
 */
#include "vorn/utils/location_info.h"

namespace Vorn {
namespace Utils {
namespace Location {

void Info::clear()
{
    *this = Info();
}

bool Info::isEmpty() const
{
    return m_TimeZone.isEmpty() && m_ManualLocation.isEmpty() && m_City.isEmpty() && m_Country.isEmpty()
        && m_State.isEmpty();
}

bool Info::operator==(const Info& other) const
{
    return m_TimeZone == other.m_TimeZone && m_ManualLocation == other.m_ManualLocation && m_City == other.m_City
        && m_Country == other.m_Country && m_State == other.m_State;
}

} // namespace Location
} // namespace Utils
} // namespace Vorn
