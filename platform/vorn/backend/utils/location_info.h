#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Utils {
namespace Location {

// Where the user is, as the platform determined it or the user typed it. A value type.
// Emptiness and equality look only at the place itself: time zone, manual location, city,
// country and state; the IP address it was determined for does not count.
class Info
{
public:
    QString getIpAddress() const { return m_IpAddress; }
    QString getTimeZone() const { return m_TimeZone; }
    QString getManualLocation() const { return m_ManualLocation; }
    QString getCity() const { return m_City; }
    QString getCountry() const { return m_Country; }
    QString getState() const { return m_State; }

    void setIpAddress(const QString& ipAddress) { m_IpAddress = ipAddress; }
    void setTimeZone(const QString& timeZone) { m_TimeZone = timeZone; }
    void setManualLocation(const QString& manualLocation) { m_ManualLocation = manualLocation; }
    void setCity(const QString& city) { m_City = city; }
    void setCountry(const QString& country) { m_Country = country; }
    void setState(const QString& state) { m_State = state; }

    void clear();
    bool isEmpty() const;
    // How the place reads: the manual location when there is one, else the city followed by
    // ", " and the state in the United States or the country elsewhere (either part may be
    // missing).
    QString description() const;
    // How the service carries a location: "ipAddress", "timeZone", "manualLocation", "city",
    // "country" and "state"; missing members read as empty.
    QVariantMap toVariantMap() const;
    static Info fromVariantMap(const QVariantMap& map);
    bool operator==(const Info& other) const;
    bool operator!=(const Info& other) const { return !(*this == other); }

private:
    // Kept for the platform, which fills them; the client only copies and clears them.
    [[maybe_unused]] int m_Reserved1 = 0;
    [[maybe_unused]] int m_Reserved2 = 0;
    QString m_IpAddress;
    QString m_TimeZone;
    QString m_ManualLocation;
    QString m_City;
    QString m_Country;
    QString m_State;
    QString m_ReservedText;
};

} // namespace Location
} // namespace Utils
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Utils::Location::Info)
