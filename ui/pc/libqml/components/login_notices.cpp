/*
 * Turns the state of the password store and the shape of a user name into texts for the sign-in
 * form. Store changes are passed on as passwordStorageChanged, upon which the form asks again.
 */
#include "libqml/components/login_notices.h"

#include "vorn/utils/credentials/credentials_manager.h"
#include "zu/core/logging/logging.h"

namespace QML {

LoginNotices::LoginNotices(Vorn::Utils::Credentials::CredentialsManager* credentialsManager, QObject* parent)
    : QObject(parent)
    , m_CredentialsManager(credentialsManager)
{
    if (m_CredentialsManager)
        ZU_CONNECT(m_CredentialsManager, &Vorn::Utils::Credentials::CredentialsManager::secretStoreStateChanged, this,
            &LoginNotices::passwordStorageChanged);
}

// "a" and "a@b" pass, and so does an empty name; "a@b@c" gives the error text.
QString LoginNotices::usernameError(const QString& username)
{
    // "a@b@c" would otherwise sign in as "a@b".
    if (username.count(QLatin1Char('@')) > 1)
        return tr("A user name may contain \"@\" only once.");
    return QString();
}

bool LoginNotices::canRememberPassword() const
{
    return m_CredentialsManager && m_CredentialsManager->canKeepPasswords();
}

QString LoginNotices::passwordStorageNotice() const
{
    if (!m_CredentialsManager)
        return QString();
    // An empty notice does not mean that passwords can be kept: without a manager it is empty as
    // well. canRememberPassword() answers that.
    switch (m_CredentialsManager->secretStoreState()) {
    case Vorn::SecretStoreState::Unavailable:
        return tr("No password store is available on this desktop, so your password is not remembered.");
    case Vorn::SecretStoreState::Refused:
        return tr("Access to the password store was refused, so your password is not remembered.");
    default:
        return QString();
    }
}

} // namespace QML
