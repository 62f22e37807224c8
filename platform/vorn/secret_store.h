#pragma once

#include <QString>

#include <optional>

namespace Vorn {

// Somewhere outside our own files that keeps secrets by key (the OS secret store in the program,
// memory in tests). Calls complete before they return.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // False when the store cannot be reached or refuses the secret.
    virtual bool write(const QString& key, const QString& secret) = 0;
    // Nothing when the store cannot be reached or holds nothing under the key.
    virtual std::optional<QString> read(const QString& key) = 0;
    // True when nothing is kept under the key afterwards.
    virtual bool remove(const QString& key) = 0;
};

} // namespace Vorn
