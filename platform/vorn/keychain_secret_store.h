#pragma once

#include "vorn/secret_store.h"

namespace QKeychain {
class Job;
}

namespace Vorn {

// The OS secret store (Secret Service or KWallet) through QtKeychain's asynchronous jobs, under one
// service name. QtKeychain runs its jobs one after another, so answers come in call order. Its
// plain-text fallback stays off: without a secret service the calls fail.
class KeychainSecretStore : public SecretStore
{
    Q_OBJECT
public:
    explicit KeychainSecretStore(const QString& service, QObject* parent = nullptr);

    void write(const QString& key, const QString& secret, QObject* context, SecretCallback done) override;
    void read(const QString& key, QObject* context, SecretCallback done) override;
    void remove(const QString& key, QObject* context, SecretCallback done) override;

private:
    QString m_Service;
};

} // namespace Vorn
