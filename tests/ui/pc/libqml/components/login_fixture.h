#pragma once

#include "libqml/components/login_window.h"
#include "support/in_memory_secret_store.h"
#include "support/random_cipher.h"
#include "support/settings_store_fixture.h"
#include "vorn/configuration/config_container.h"
#include "vorn/credentials_store.h"
#include "vorn/settings/settings.h"
#include "vorn/utils/credentials/credentials_manager.h"
#include "zu/bytes.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What one signin() carried.
struct SigninCall
{
    QString username;
    QString password;
    const Vorn::Configuration::Config* config;
    QString address;
};

// Settings in private directories, remembered accounts in memory, provider configurations on disk,
// and a login window over them.
class LoginFixture
{
public:
    LoginFixture()
        : m_Cipher(randomCipher())
    {
        QDir(m_Stores.dirs.root()).mkpath(QStringLiteral("configs"));
    }

    ~LoginFixture()
    {
        delete m_Window.data();
        credentials.setStore(nullptr);
    }

    // Remembered accounts from now on go through a credentials file and this secret store, as in
    // the program; call before remember().
    Vorn::InMemorySecretStore& useSecretStore()
    {
        m_Store
            = std::make_unique<Vorn::CredentialsStore>(m_Stores.dirs.path(QStringLiteral("credentials.dat")), secrets);
        if (!m_Store->open())
            qFatal("cannot open the credentials file");
        credentials.setStore(m_Store.get());
        if (!settle())
            qFatal("the secret store did not answer");
        return secrets;
    }

    // With a secret store: keeps what remember() added, as a sign-in does, and forgets the
    // passwords in memory, so that they come from the secret store again.
    void storeRemembered(const QString& name)
    {
        credentials.setLoginUsername(name);
        credentials.setSavePassword(true);
        credentials.save();
        if (!settle())
            qFatal("the secret store did not answer");
        credentials.revert();
    }

    static void setData(const QString& key, const QVariant& value)
    {
        Vorn::Settings(Vorn::Settings::Data).setValue(key, value);
    }
    static void setInstallation(const QString& key, const QVariant& value)
    {
        Vorn::Settings(Vorn::Settings::Installation).setValue(key, value);
    }
    static QVariant data(const QString& key) { return Vorn::Settings(Vorn::Settings::Data).value(key); }

    // A remembered account: its name, the login URL it was stored with and its password.
    void remember(
        const QString& name, const QString& dmUrl, const QString& password, const QString& displayname = QString())
    {
        Vorn::Utils::Credentials::CredentialsData data;
        data.setUsername(name);
        data.setDisplayname(displayname);
        data.setDmUrl(dmUrl);
        data.setPassword(password);
        Vorn::Utils::Credentials::UserCredentials record;
        record.setCredentials(credentials.loginType(), data);
        credentials.addCredentials(record);
    }

    // Provider configurations with these names, in this order.
    void addConfigs(const QStringList& names)
    {
        const QString directory = m_Stores.dirs.path(QStringLiteral("configs"));
        for (int i = 0; i < names.size(); ++i) {
            const QString xml = QStringLiteral("<configuration name=\"%1\"/>").arg(names.at(i));
            const Zu::Bytes sealed = m_Cipher.Encrypt(QSTB(xml));
            QFile file(QStringLiteral("%1/config%2.xml").arg(directory).arg(i, 2, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(sealed.data(), qint64(sealed.size())) < 0)
                qFatal("cannot write a configuration");
        }
    }

    QML::LoginWindow* createWindow()
    {
        container = std::make_unique<Vorn::ConfigContainer>(
            m_Cipher, m_Stores.dirs.path(QStringLiteral("configs")), m_Stores.dirs.path(QStringLiteral("none")));
        m_Window = new QML::LoginWindow(container.get(), &credentials);
        QObject::connect(m_Window.data(),
            qOverload<const QString&, const QString&, const Vorn::Configuration::Config*, const QString&>(
                &QML::LoginWindow::signin),
            [this](const QString& username, const QString& password, const Vorn::Configuration::Config* config,
                const QString& address) {
                signins.append({username, password, config, address});
            });
        return m_Window.data();
    }

    QML::LoginWindow* window() const { return m_Window.data(); }
    // Waits until the remembered passwords asked for have arrived (and the form has used them).
    bool settle()
    {
        return QTest::qWaitFor([this] { return !credentials.hasPendingCalls(); });
    }
    QString currentConfigName() const
    {
        return container->currentConfig() ? container->currentConfig()->getName() : QString();
    }

    Vorn::InMemorySecretStore secrets;
    Vorn::Utils::Credentials::CredentialsManager credentials;
    QList<SigninCall> signins;
    std::unique_ptr<Vorn::ConfigContainer> container;

private:
    SettingsStoreFixture m_Stores {Vorn::Settings::Data, Vorn::Settings::Installation};
    Zu::Crypto::Blowfish m_Cipher;
    std::unique_ptr<Vorn::CredentialsStore> m_Store;
    QPointer<QML::LoginWindow> m_Window;
};
