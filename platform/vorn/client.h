#pragma once

#include "vorn/sessions/session_manager_base.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAction;
class QDir;
class QUrl;

namespace Zu {
namespace Crypto {
class Blowfish;
}
} // namespace Zu

namespace Vorn {

class ConfigContainer;
class CredentialsStore;
class SecretStore;
namespace Configuration {
class Config;
}

// The platform client: created once by the application, initialised before anything else.
//
// The exit action: while no session is open, triggering it makes the client emit quit() from the
// event loop, after the action's other receivers have run. Sessions do not exist in this layer
// yet; the sign-out action is kept for them.
//
// Signal parameter types are written out in full: the application connects with SIGNAL(), which
// matches the names as moc records them.
class Client : public QObject
{
    Q_OBJECT
public:
    Client(QAction* signOutAction, QAction* exitAction, const QString& applicationDirectory, QObject* parent = nullptr);
    ~Client() override;

    // False, with the client left as it was, when the container is null or the credentials store
    // cannot be opened or created at credentialsFilePath (see CredentialsStore::open). The
    // container is not owned. Passwords go to the OS secret store, or enciphered with the cipher
    // into the credentials file when there is none. A later call replaces both.
    bool Initialize(
        Vorn::ConfigContainer* container, const QString& credentialsFilePath, const Zu::Crypto::Blowfish& cipher);

    // The container's current configuration; null before Initialize or without one.
    Vorn::Configuration::Config* getConfig() const;
    Vorn::ConfigContainer* getConfigContainer() const;

signals:
    void sessionOpened(Vorn::Sessions::SessionManagerBase& session);
    void sessionClosed(Vorn::Sessions::SessionManagerBase& session);
    void sessionError(Vorn::Sessions::SessionManagerBase* session, Vorn::Sessions::SessionManagerBase::State state,
        Vorn::Sessions::SessionManagerBase::Error error);
    void quit();
    void newVersionFound(bool mandatory, const QUrl& url);
    // Asks the application for the user's settings directory, handed back in dir.
    void ensureUserSettingsDirExists(QDir& dir, const QString& user);
    // The answer goes to caller's slot named callback, with the user name and the password.
    void requestProxyCredentials(bool error, const QString& username, const QString& password, bool isSecured,
        QObject* caller, const QString& callback);
    void showDisclaimerDialog();

    // Relayed from the application.
    void disclaimerAccepted();
    void disclaimerRejected();
    void advancedLoggingEnabled(bool enabled);
    void clearLogs();

private:
    void onExitTriggered();

    QPointer<QAction> m_SignOutAction;
    QPointer<QAction> m_ExitAction;
    QString m_ApplicationDirectory;
    QPointer<Vorn::ConfigContainer> m_ConfigContainer;
    std::unique_ptr<SecretStore> m_SecretStore;
    std::unique_ptr<CredentialsStore> m_CredentialsStore;
};

} // namespace Vorn
