#pragma once

#include <QByteArray>
#include <QString>

namespace Vorn {
namespace Configuration {

// The settings key that holds the configuration cipher's key, Base64, in an INI settings file.
extern const char* const ConfigurationKeySetting;
// The key's size: Blowfish's largest key.
constexpr int ConfigurationKeySize = 56;

// The configuration key from the INI file, or empty when the file has no such setting or it is
// not the Base64 of exactly ConfigurationKeySize bytes.
QByteArray readConfigurationKey(const QString& settingsFile);

} // namespace Configuration
} // namespace Vorn
