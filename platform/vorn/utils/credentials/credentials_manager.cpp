#include "vorn/utils/credentials/credentials_manager.h"

#include "vorn/credentials_store.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Utils {
namespace Credentials {

CredentialsManager::CredentialsManager(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<Vorn::Utils::Credentials::UserCredentials>("Vorn::Utils::Credentials::UserCredentials");
    qRegisterMetaType<Vorn::Utils::Credentials::CredentialsData>("Vorn::Utils::Credentials::CredentialsData");
    qRegisterMetaType<Vorn::Utils::Credentials::Type>("Vorn::Utils::Credentials::Type");
}

CredentialsManager::~CredentialsManager() = default;

void CredentialsManager::toFullUri(QString& name)
{
    name = name.trimmed();
    const int at = name.indexOf(QLatin1Char('@'));
    if (at != -1)
        name = name.left(at + 1) + name.mid(at + 1).toLower();
}

void CredentialsManager::setStore(Vorn::CredentialsStore* store)
{
    m_Store = store;
    revert();
}

void CredentialsManager::revert()
{
    m_Records.clear();
    if (!m_Store)
        return;
    for (const QString& userName : m_Store->userNames()) {
        // The password stays in the secret store until this user's record is asked for.
        CredentialsData data;
        data.setUsername(userName);
        Record record;
        if (const std::optional<Vorn::Credentials> stored = m_Store->credentials(userName, false)) {
            data.setDisplayname(stored->displayName);
            data.setDefaultDomain(stored->defaultDomain);
            data.setDmUrl(stored->dmUrl);
        }
        record.credentials.setCredentials(loginType(), data);
        m_Records.append(record);
    }
}

int CredentialsManager::indexOf(const QString& fullName) const
{
    for (int i = 0; i < m_Records.size(); ++i) {
        if (keyOf(m_Records.at(i).credentials) == fullName)
            return i;
    }
    return -1;
}

QString CredentialsManager::keyOf(const UserCredentials& credentials) const
{
    QString name = credentials.getCredentials(loginType()).getUsername();
    toFullUri(name);
    return name;
}

void CredentialsManager::readPassword(Record& record) const
{
    if (record.passwordRead || record.changed || !m_Store)
        return;
    record.passwordRead = true;
    CredentialsData data = record.credentials.getCredentials(loginType());
    const std::optional<Vorn::Credentials> stored = m_Store->credentials(data.getUsername());
    if (!stored)
        return;
    data.setPassword(stored->password);
    record.credentials.setCredentials(loginType(), data);
}

bool CredentialsManager::getCredentials(Type type, const QString& user, UserCredentials& userCredentials) const
{
    QString fullName = user;
    toFullUri(fullName);
    const int index = indexOf(fullName);
    if (index == -1)
        return false;
    Record& record = m_Records[index];
    if (!record.credentials.hasCredentials(type))
        return false;
    readPassword(record);
    userCredentials = record.credentials;
    return true;
}

QList<UserCredentials> CredentialsManager::getCredentials(Type type) const
{
    QList<UserCredentials> result;
    for (const Record& record : qAsConst(m_Records)) {
        if (!record.credentials.hasCredentials(type))
            continue;
        UserCredentials withoutPasswords = record.credentials;
        for (Type held : withoutPasswords.types()) {
            CredentialsData data = withoutPasswords.getCredentials(held);
            data.setPassword(QString());
            withoutPasswords.setCredentials(held, data);
        }
        result.append(withoutPasswords);
    }
    return result;
}

void CredentialsManager::addCredentials(const Vorn::Utils::Credentials::UserCredentials& credentials)
{
    const QString key = keyOf(credentials);
    if (key.isEmpty()) {
        ZU_LOG_WARNING << "Credentials without a login user name are not kept";
        return;
    }
    Record record;
    record.credentials = credentials;
    record.changed = true;
    const int index = indexOf(key);
    if (index == -1)
        m_Records.append(record);
    else
        m_Records[index] = record;
}

void CredentialsManager::setConfiguration(const Vorn::Configuration::Config* config)
{
    m_Configuration = config;
}

bool CredentialsManager::save()
{
    bool saved = true;
    QString loginUser = m_LoginUsername;
    toFullUri(loginUser);
    for (Record& record : m_Records) {
        const QString key = keyOf(record.credentials);
        const bool forgetPassword = key == loginUser && !m_SavePassword;
        if (!record.changed && !forgetPassword)
            continue;
        CredentialsData data = record.credentials.getCredentials(loginType());
        if (forgetPassword) {
            data.setPassword(QString());
            record.credentials.setCredentials(loginType(), data);
        }
        if (!m_Store) {
            record.changed = false;
            continue;
        }
        Vorn::Credentials stored;
        stored.userName = data.getUsername();
        stored.password = data.getPassword();
        stored.displayName = data.getDisplayname();
        stored.defaultDomain = data.isDefaultDomain();
        stored.dmUrl = data.getDmUrl();
        if (m_Store->store(stored)) {
            record.changed = false;
            record.passwordRead = true;
        } else {
            ZU_LOG_WARNING << "The credentials store refused the record of " << data.getUsername();
            saved = false;
        }
    }
    return saved;
}

} // namespace Credentials
} // namespace Utils
} // namespace Vorn
