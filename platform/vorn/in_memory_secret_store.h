#pragma once

#include "vorn/secret_store.h"

#include <QHash>

namespace Vorn {

// Secrets in a map, for tests. While unavailable it behaves like a secret service that cannot be
// reached: every call fails and the map stays as it is.
class InMemorySecretStore : public SecretStore
{
public:
    bool write(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;
    bool remove(const QString& key) override;

    void setAvailable(bool available) { m_Available = available; }
    const QHash<QString, QString>& secrets() const { return m_Secrets; }

private:
    bool m_Available = true;
    QHash<QString, QString> m_Secrets;
};

} // namespace Vorn
