#pragma once

#include "vorn/utils/credentials/credentials_data.h"
#include "vorn/utils/credentials/type.h"

#include <QList>
#include <QMap>
#include <QMetaType>

namespace Vorn {
namespace Utils {
namespace Credentials {

// One user's record: credentials per service type.
class UserCredentials
{
public:
    // Empty data for a type the record does not hold.
    CredentialsData getCredentials(Type type) const { return m_Data.value(type); }
    void setCredentials(Type type, const CredentialsData& data) { m_Data.insert(type, data); }
    bool hasCredentials(Type type) const { return m_Data.contains(type); }
    QList<Type> types() const { return m_Data.keys(); }

    bool operator==(const UserCredentials& other) const { return m_Data == other.m_Data; }
    bool operator!=(const UserCredentials& other) const { return !(*this == other); }

private:
    QMap<Type, CredentialsData> m_Data;
};

} // namespace Credentials
} // namespace Utils
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Utils::Credentials::UserCredentials)
