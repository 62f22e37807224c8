#pragma once

#include <QObject>
#include <QString>

namespace Vorn {
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils
} // namespace Vorn

namespace QML {

// What the sign-in form says about its fields: why a user name cannot sign in, and whether the
// password store may keep passwords ("Remember password" can be checked only then) and why not.
class LoginNotices : public QObject
{
    Q_OBJECT
public:
    // Without a credentials manager no password is kept and nothing is said about it.
    LoginNotices(Vorn::Utils::Credentials::CredentialsManager* credentialsManager, QObject* parent);

    // Empty when the name can sign in.
    static QString usernameError(const QString& username);
    bool canRememberPassword() const;
    QString passwordStorageNotice() const;

signals:
    void passwordStorageChanged();

private:
    Vorn::Utils::Credentials::CredentialsManager* m_CredentialsManager = nullptr;
};

} // namespace QML
