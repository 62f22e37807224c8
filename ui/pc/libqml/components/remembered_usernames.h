#pragma once

#include <QStringListModel>

namespace Vorn {
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils
} // namespace Vorn

namespace QML {

// The sign-in form's account choice: the display names the credentials store remembers that can
// sign in at the form's login address, those stored with it and those stored without one; sorted,
// each once.
class RememberedUsernames : public QStringListModel
{
    Q_OBJECT
public:
    // Without a credentials manager the list stays empty.
    RememberedUsernames(Vorn::Utils::Credentials::CredentialsManager* credentialsManager, QObject* parent);

    // A reset makes the combo pick a row; only a real change of the names is worth that.
    void showFor(const QString& address);

private:
    QStringList namesFor(const QString& address) const;

    Vorn::Utils::Credentials::CredentialsManager* m_CredentialsManager = nullptr;
};

} // namespace QML
