#include "libqml/components/stored_password_lookup.h"

#include "vorn/utils/credentials/credentials_manager.h"

namespace QML {

using Vorn::Utils::Credentials::CredentialsManager;

StoredPasswordLookup::StoredPasswordLookup(CredentialsManager* credentialsManager, QObject* parent)
    : QObject(parent)
    , m_CredentialsManager(credentialsManager)
{
}

void StoredPasswordLookup::lookUp(
    const QString& name, const QString& address, std::function<void(const QString&)> apply)
{
    cancel();
    if (!belongsTo(name, address)) {
        apply(QString());
        return;
    }
    const quint64 lookup = m_Current;
    m_Pending = true;
    m_CredentialsManager->fetchPassword(name, this, [this, lookup, name, address, apply](const QString& password) {
        if (lookup != m_Current)
            return;
        m_Pending = false;
        // The record may have moved to another address meanwhile.
        apply(belongsTo(name, address) ? password : QString());
    });
}

void StoredPasswordLookup::cancel()
{
    ++m_Current;
    m_Pending = false;
}

bool StoredPasswordLookup::belongsTo(const QString& name, const QString& address) const
{
    if (name.isEmpty() || !m_CredentialsManager)
        return false;
    QString user = name;
    CredentialsManager::toFullUri(user);
    const auto type = m_CredentialsManager->loginType();
    Vorn::Utils::Credentials::UserCredentials record;
    if (!m_CredentialsManager->getCredentials(type, user, record))
        return false;
    // A password goes only to the address it was saved with: one saved without an address must
    // not reach a server whose address the user typed.
    return record.getCredentials(type).getDmUrl() == address;
}

} // namespace QML
