#include "vorn/client.h"

#include "vorn/configuration/config_container.h"
#include "vorn/credentials_store.h"
#include "vorn/keychain_secret_store.h"
#include "zu/core/logging/logging.h"
#include "zu/crypto/blowfish.h"

#include <QAction>
#include <QCoreApplication>

namespace Vorn {

namespace {

// Types that travel in queued connections of the client's signals.
void registerMetaTypes()
{
    qRegisterMetaType<Vorn::Sessions::SessionManagerBase*>("Vorn::Sessions::SessionManagerBase*");
    qRegisterMetaType<Vorn::Sessions::SessionManagerBase::State>("Vorn::Sessions::SessionManagerBase::State");
    qRegisterMetaType<Vorn::Sessions::SessionManagerBase::Error>("Vorn::Sessions::SessionManagerBase::Error");
}

} // namespace

Client::Client(QAction* signOutAction, QAction* exitAction, const QString& applicationDirectory, QObject* parent)
    : QObject(parent)
    , m_SignOutAction(signOutAction)
    , m_ExitAction(exitAction)
    , m_ApplicationDirectory(applicationDirectory)
{
    registerMetaTypes();
    if (exitAction)
        ZU_CONNECT(exitAction, &QAction::triggered, this, &Client::onExitTriggered);
}

Client::~Client() = default;

bool Client::Initialize(
    Vorn::ConfigContainer* container, const QString& credentialsFilePath, const Zu::Crypto::Blowfish& cipher)
{
    if (!container) {
        ZU_LOG_ERROR << "Client: no configuration container";
        return false;
    }
    auto secretStore = std::make_unique<KeychainSecretStore>(QCoreApplication::applicationName());
    auto credentialsStore = std::make_unique<CredentialsStore>(credentialsFilePath, cipher, *secretStore);
    if (!credentialsStore->open()) {
        ZU_LOG_ERROR << "Client: cannot open the credentials file " << credentialsFilePath;
        return false;
    }
    m_ConfigContainer = container;
    // The old store refers to the old secret store: it goes first.
    m_CredentialsStore = std::move(credentialsStore);
    m_SecretStore = std::move(secretStore);
    return true;
}

Vorn::Configuration::Config* Client::getConfig() const
{
    return m_ConfigContainer ? m_ConfigContainer->currentConfig() : nullptr;
}

Vorn::ConfigContainer* Client::getConfigContainer() const
{
    return m_ConfigContainer;
}

void Client::onExitTriggered()
{
    // Queued, so that everything else the exit action does comes first.
    QMetaObject::invokeMethod(this, &Client::quit, Qt::QueuedConnection);
}

} // namespace Vorn
