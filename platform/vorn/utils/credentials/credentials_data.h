#pragma once

#include <QMetaType>
#include <QString>

namespace Vorn {
namespace Utils {
namespace Credentials {

// One user's credentials for one service.
class CredentialsData
{
public:
    QString getUsername() const { return m_Username; }
    void setUsername(const QString& username) { m_Username = username; }
    QString getPassword() const { return m_Password; }
    void setPassword(const QString& password) { m_Password = password; }
    // The name the user knows the account by; the user name while none was set, so that a
    // remembered name always leads back to its record.
    QString getDisplayname() const { return m_Displayname.isEmpty() ? m_Username : m_Displayname; }
    void setDisplayname(const QString& displayname) { m_Displayname = displayname; }
    // The user typed the name without a domain.
    bool isDefaultDomain() const { return m_DefaultDomain; }
    void setDefaultDomain(bool defaultDomain) { m_DefaultDomain = defaultDomain; }
    // The login (device-management) address the credentials were given for.
    QString getDmUrl() const { return m_DmUrl; }
    void setDmUrl(const QString& dmUrl) { m_DmUrl = dmUrl; }

    bool isEmpty() const { return m_Username.isEmpty(); }
    bool operator==(const CredentialsData& other) const;
    bool operator!=(const CredentialsData& other) const { return !(*this == other); }

private:
    QString m_Username;
    QString m_Password;
    QString m_Displayname;
    bool m_DefaultDomain = false;
    QString m_DmUrl;
};

} // namespace Credentials
} // namespace Utils
} // namespace Vorn

Q_DECLARE_METATYPE(Vorn::Utils::Credentials::CredentialsData)
