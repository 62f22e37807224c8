/*
 * Finds configuration files, deciphers and parses them, and keeps the resulting objects along with
 * a pointer to the current one. Listing files and loading them share one pass: readDirectories
 * tries the directories, readDirectory filters one of them, and readConfigFile judges each file's
 * content. A reload retires the old objects instead of destroying them, and makeCurrent is the one
 * place that changes the current pointer and emits the signal.
 */
#include "vorn/configuration/config_container.h"

#include "vorn/configuration/config.h"

#include <QDir>
#include <QFile>

namespace Vorn {

namespace {

// Keeps a file's info with its parsed result, so that the static listings and reloadConfigFiles
// can each take the half they need.
struct ConfigFile
{
    QFileInfo info;
    std::unique_ptr<Configuration::Config> config;
};

bool isConfigFileName(const QFileInfo& info)
{
    // suffix() is the part after the last dot: "config.old.xml" passes, "config.xml.bak" does not.
    return info.fileName().startsWith(QLatin1String("config")) && info.suffix() == QLatin1String("xml");
}

std::vector<ConfigFile> readDirectory(const QString& directory, const Zu::Crypto::Blowfish& cipher)
{
    std::vector<ConfigFile> found;
    QDir dir(directory);
    dir.setFilter(QDir::Files);
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo& info : entries) {
        if (!isConfigFileName(info))
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A rejected file adds nothing to the result, so a directory holding only rejected files
        // counts as empty and readDirectories goes on to the next.
        if (auto config = ConfigContainer::readConfigFile(file.readAll(), cipher, info.filePath()))
            found.push_back(ConfigFile {info, std::move(config)});
    }
    return found;
}

std::vector<ConfigFile> readDirectories(
    const QString& dataDirectory, const QString& installationDirectory, const Zu::Crypto::Blowfish& cipher)
{
    const QString directories[] = {dataDirectory, installationDirectory, installationDirectory + QLatin1String("/../")};
    for (const QString& directory : directories) {
        std::vector<ConfigFile> found = readDirectory(directory, cipher);
        if (!found.empty())
            return found;
    }
    return {};
}

QFileInfoList fileInfos(const std::vector<ConfigFile>& files)
{
    QFileInfoList infos;
    for (const ConfigFile& file : files)
        infos.append(file.info);
    return infos;
}

} // namespace

ConfigContainer::ConfigContainer(const Zu::Crypto::Blowfish& cipher, const QString& dataDirectory,
    const QString& installationDirectory, QObject* parent)
    : QObject(parent)
    , m_Cipher(cipher)
    , m_DataDirectory(dataDirectory)
    , m_InstallationDirectory(installationDirectory)
{
    reloadConfigFiles();
}

// Defined here because the unique_ptr members need the complete Config type to destroy their
// objects, and the header only declares it.
ConfigContainer::~ConfigContainer() = default;

QFileInfoList ConfigContainer::loadConfigFiles(const QString& directory, const Zu::Crypto::Blowfish& cipher)
{
    return fileInfos(readDirectory(directory, cipher));
}

QFileInfoList ConfigContainer::findConfigFiles(
    const QString& dataDirectory, const QString& installationDirectory, const Zu::Crypto::Blowfish& cipher)
{
    return fileInfos(readDirectories(dataDirectory, installationDirectory, cipher));
}

std::unique_ptr<Configuration::Config> ConfigContainer::readConfigFile(
    const QByteArray& enciphered, const Zu::Crypto::Blowfish& cipher, const QString& path)
{
    const Zu::Bytes plain = cipher.Decrypt(Zu::Bytes::Use(enciphered.constData(), size_t(enciphered.size())));
    auto config = std::make_unique<Configuration::Config>(plain, path);
    // There is no separate check of the decryption: a wrong key shows up as content that gives no
    // configuration name.
    if (config->getName().isEmpty())
        return nullptr;
    return config;
}

QStringList ConfigContainer::configNames() const
{
    QStringList names;
    for (const auto& config : m_Configs)
        names.append(config->getName());
    return names;
}

void ConfigContainer::setCurrentConfig(const QString& name)
{
    if (Configuration::Config* config = find(name))
        makeCurrent(config);
}

void ConfigContainer::reloadConfigFiles()
{
    // The name is taken first because it is what links the old current object to its successor
    // among the new ones.
    const QString currentName = m_Current ? m_Current->getName() : QString();
    for (auto& config : m_Configs)
        m_Retired.push_back(std::move(config));
    // The moved-from pointers left behind are null, and find() dereferences every element, so they
    // must go before the loop below calls it.
    m_Configs.clear();

    for (ConfigFile& file : readDirectories(m_DataDirectory, m_InstallationDirectory, m_Cipher)) {
        // find() sees just the configurations added so far, so a later file with a name already
        // taken is dropped.
        if (!find(file.config->getName()))
            m_Configs.push_back(std::move(file.config));
    }

    // On the first read currentName is empty, which matches no stored configuration, so the first
    // one found is chosen.
    Configuration::Config* current = find(currentName);
    if (!current && !m_Configs.empty())
        current = m_Configs.front().get();
    // The retired objects still occupy their addresses, so a newly read one never equals m_Current
    // and the signal is emitted. With nothing found, current is null, and the signal is emitted
    // only if there was a configuration before.
    makeCurrent(current);
}

Configuration::Config* ConfigContainer::find(const QString& name) const
{
    for (const auto& config : m_Configs)
        if (config->getName() == name)
            return config.get();
    return nullptr;
}

void ConfigContainer::makeCurrent(Configuration::Config* config)
{
    if (config == m_Current)
        return;
    m_Current = config;
    emit currentConfigChanged();
}

} // namespace Vorn
