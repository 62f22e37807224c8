/*
 * Answers from a hash in memory, so secrets last only as long as the object.
 */
#include "vorn/in_memory_secret_store.h"

namespace Vorn {

bool InMemorySecretStore::write(const QString& key, const QString& secret)
{
    if (!m_Available)
        return false;
    m_Secrets.insert(key, secret);
    return true;
}

std::optional<QString> InMemorySecretStore::read(const QString& key)
{
    // contains() tells a stored empty secret from a missing key.
    if (!m_Available || !m_Secrets.contains(key))
        return std::nullopt;
    return m_Secrets.value(key);
}

bool InMemorySecretStore::remove(const QString& key)
{
    if (!m_Available)
        return false;
    // An absent key also counts as removed.
    m_Secrets.remove(key);
    return true;
}

} // namespace Vorn
