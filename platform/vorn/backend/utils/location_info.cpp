/*
 * Puts a location into words and carries it to and from a string-keyed map. The two map methods
 * have to spell their keys alike, or a field is lost on the way.
 */
#include "vorn/backend/utils/location_info.h"

namespace Vorn {
namespace Utils {
namespace Location {

// Assigning a fresh object resets the reserved members too, which isEmpty() does not look at.
void Info::clear()
{
    *this = Info();
}

bool Info::isEmpty() const
{
    return m_TimeZone.isEmpty() && m_ManualLocation.isEmpty() && m_City.isEmpty() && m_Country.isEmpty()
        && m_State.isEmpty();
}

QString Info::description() const
{
    if (!m_ManualLocation.isEmpty())
        return m_ManualLocation;
    // The country's name matches in any letter case. Boston with state Massachusetts in "United
    // States" reads "Boston, Massachusetts", Lyon in France "Lyon, France"; a United States
    // location without a state is described by its city alone.
    const QString region
        = m_Country.compare(QLatin1String("UNITED STATES"), Qt::CaseInsensitive) == 0 ? m_State : m_Country;
    if (region.isEmpty())
        return m_City;
    return m_City.isEmpty() ? region : m_City + QStringLiteral(", ") + region;
}

QVariantMap Info::toVariantMap() const
{
    // The reserved members are not carried, so a round trip through the map returns them as zero
    // and empty.
    return {{QStringLiteral("ipAddress"), m_IpAddress}, {QStringLiteral("timeZone"), m_TimeZone},
        {QStringLiteral("manualLocation"), m_ManualLocation}, {QStringLiteral("city"), m_City},
        {QStringLiteral("country"), m_Country}, {QStringLiteral("state"), m_State}};
}

Info Info::fromVariantMap(const QVariantMap& map)
{
    Info info;
    info.m_IpAddress = map.value(QStringLiteral("ipAddress")).toString();
    info.m_TimeZone = map.value(QStringLiteral("timeZone")).toString();
    info.m_ManualLocation = map.value(QStringLiteral("manualLocation")).toString();
    info.m_City = map.value(QStringLiteral("city")).toString();
    info.m_Country = map.value(QStringLiteral("country")).toString();
    info.m_State = map.value(QStringLiteral("state")).toString();
    return info;
}

bool Info::operator==(const Info& other) const
{
    return m_TimeZone == other.m_TimeZone && m_ManualLocation == other.m_ManualLocation && m_City == other.m_City
        && m_Country == other.m_Country && m_State == other.m_State;
}

} // namespace Location
} // namespace Utils
} // namespace Vorn
