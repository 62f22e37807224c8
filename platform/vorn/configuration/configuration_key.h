#pragma once

#include <QByteArray>
#include <QString>

namespace Vorn {
namespace Configuration {

// The key's size: Blowfish's largest key.
constexpr int ConfigurationKeySize = 56;

// The configuration key (SettingsCatalogue::ConfigurationKey) from the INI file, or empty when the file has no such
// setting or it is not the Base64 of exactly ConfigurationKeySize bytes.
QByteArray readConfigurationKey(const QString& settingsFile);

} // namespace Configuration
} // namespace Vorn
