#pragma once

#include "zu/crypto/blowfish.h"

#include <QFileInfoList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

namespace Vorn {
namespace Configuration {
class Config;
}

// The provider configurations found in the configuration directories, by name, and the one
// chosen for sign-in.
//
// A configuration file lies directly in a directory, its name begins with "config" (case
// matters) and its suffix is exactly "xml"; its whole content is enciphered with the
// configuration cipher, and it counts when the configuration deciphered from it has a name.
// Unreadable, undecipherable and nameless files are left out silently. Directories are read in
// this order, each only while nothing was found before it: the data directory, the installation
// directory, the installation directory + "/../". Within a directory files are taken in name
// order; of several configurations with the same name the first one counts.
class ConfigContainer : public QObject
{
    Q_OBJECT
public:
    // Reads the configurations at once. The first one found is current.
    ConfigContainer(const Zu::Crypto::Blowfish& cipher, const QString& dataDirectory,
        const QString& installationDirectory, QObject* parent = nullptr);
    ~ConfigContainer() override;

    // The valid configuration files of one directory, in the directory's default (name) order.
    static QFileInfoList loadConfigFiles(const QString& directory, const Zu::Crypto::Blowfish& cipher);
    // The start-up pass: loadConfigFiles over the directories in the order above, each only
    // while the list is still empty.
    static QFileInfoList findConfigFiles(
        const QString& dataDirectory, const QString& installationDirectory, const Zu::Crypto::Blowfish& cipher);

    // The configuration a file's content deciphers to; null when it does not decipher or has no name.
    static std::unique_ptr<Configuration::Config> readConfigFile(
        const QByteArray& enciphered, const Zu::Crypto::Blowfish& cipher, const QString& path);

    QStringList configNames() const;
    // Null when there is no configuration. Pointers stay valid for the container's lifetime,
    // also across reloadConfigFiles: a signed-in session may still hold one.
    Configuration::Config* currentConfig() const { return m_Current; }
    // An unknown name changes nothing.
    void setCurrentConfig(const QString& name);
    // Reads the directories again. The current configuration stays the one of the same name
    // when there still is one, else the first.
    void reloadConfigFiles();

signals:
    // currentConfig() returns another object (a reload always gives new ones).
    void currentConfigChanged();

private:
    Configuration::Config* find(const QString& name) const;
    void makeCurrent(Configuration::Config* config);

    Zu::Crypto::Blowfish m_Cipher;
    QString m_DataDirectory;
    QString m_InstallationDirectory;
    std::vector<std::unique_ptr<Configuration::Config>> m_Configs;
    // Configurations of earlier reads, kept so that pointers handed out stay valid.
    std::vector<std::unique_ptr<Configuration::Config>> m_Retired;
    Configuration::Config* m_Current = nullptr;
};

} // namespace Vorn
