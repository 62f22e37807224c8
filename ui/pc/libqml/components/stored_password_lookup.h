#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace Vorn {
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils
} // namespace Vorn

namespace QML {

// Fetches the remembered password of a user name at a login address for a form. The secret store
// answers later; only the latest lookup's answer counts, and none arrives once this object (a child
// of its form) is gone.
class StoredPasswordLookup : public QObject
{
    Q_OBJECT
public:
    StoredPasswordLookup(Vorn::Utils::Credentials::CredentialsManager* credentialsManager, QObject* parent);

    // apply gets the password, "" when none is remembered for the name at the address; at once when
    // the store need not be asked, else when it answers.
    void lookUp(const QString& name, const QString& address, std::function<void(const QString&)> apply);
    // An answer still on its way is dropped.
    void cancel();
    bool isPending() const { return m_Pending; }

private:
    bool belongsTo(const QString& name, const QString& address) const;

    Vorn::Utils::Credentials::CredentialsManager* m_CredentialsManager = nullptr;
    quint64 m_Current = 0;
    bool m_Pending = false;
};

} // namespace QML
