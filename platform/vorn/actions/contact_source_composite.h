#pragma once

#include "vorn/actions/source_composite.h"

namespace Vorn {
namespace Configuration {
class Config;
}
namespace Actions {

// The selected contacts and history entries of a list (or the contact of a dialled number).
class ContactSourceComposite : public SourceComposite
{
    Q_OBJECT
public:
    static const int kSourceType = 5;

    ContactSourceComposite(const Vorn::Configuration::Config* configuration, QObject* parent);

    int getSourceType() const override { return kSourceType; }
};

// The selected active communications.
class ActiveCommsSourceComposite : public SourceComposite
{
    Q_OBJECT
public:
    static const int kSourceType = 6;

    // ownIdentity: the user's own address, which the sessions' own party is told apart by.
    ActiveCommsSourceComposite(
        const Vorn::Configuration::Config* configuration, const QString& ownIdentity, QObject* parent);

    int getSourceType() const override { return kSourceType; }
    QString ownIdentity() const { return m_OwnIdentity; }

private:
    QString m_OwnIdentity;
};

} // namespace Actions
} // namespace Vorn
