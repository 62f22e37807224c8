#pragma once

#include "vorn/secret_store.h"

namespace Vorn {

// The OS secret store (Secret Service or KWallet) through QtKeychain, under one service name.
// Each call runs its job to the end in a local event loop that leaves user input queued, so it
// belongs on the GUI thread and returns only when the secret service has answered or D-Bus has
// given up. QtKeychain's plain-text fallback stays off: without a secret service the calls fail.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(const QString& service);

    bool write(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;
    bool remove(const QString& key) override;

private:
    QString m_Service;
};

} // namespace Vorn
