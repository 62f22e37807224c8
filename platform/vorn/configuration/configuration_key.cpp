/*
 * Reads the configuration key from an INI file and accepts it only at its exact length.
 */
#include "vorn/configuration/configuration_key.h"

#include "vorn/settings/settings_catalogue.h"

#include <QSettings>

namespace Vorn {
namespace Configuration {

QByteArray readConfigurationKey(const QString& settingsFile)
{
    const QSettings settings(settingsFile, QSettings::IniFormat);
    const QByteArray text = settings.value(SettingsCatalogue::ConfigurationKey.key()).toString().toLatin1();
    // The abort option makes a stray character fail the decoding instead of being skipped. With
    // padding, 56 bytes take 76 characters.
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != ConfigurationKeySize)
        return QByteArray();
    return decoded.decoded;
}

} // namespace Configuration
} // namespace Vorn
