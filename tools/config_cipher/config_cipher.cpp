// Enciphers a provider configuration with the configuration key of an installation settings
// file, or deciphers one (--decrypt) to check it.

#include "vorn/configuration/configuration_key.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/crypto/blowfish.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

// The command line is parsed into three paths and a direction, the key is read from the settings
// file, and the whole input then passes through Blowfish in CBC mode into the output file. Each
// step needs the one before it, so any failure ends the run before the output is replaced. Wrong
// usage returns 2, other errors return 1 through fail.
const char* const Usage = "usage: config_cipher --settings <settings.ini> --in <file> --out <file> [--decrypt]\n";

int fail(const QString& message)
{
    std::fprintf(stderr, "config_cipher: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QString settingsFile;
    QString inFile;
    QString outFile;
    bool decrypt = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        // Points to the string that the next argument fills and stays null for --decrypt, which
        // takes no value. A repeated option overwrites the earlier value.
        QString* target = nullptr;
        if (std::strcmp(argument, "--settings") == 0)
            target = &settingsFile;
        else if (std::strcmp(argument, "--in") == 0)
            target = &inFile;
        else if (std::strcmp(argument, "--out") == 0)
            target = &outFile;
        else if (std::strcmp(argument, "--decrypt") == 0)
            decrypt = true;
        else {
            std::fputs(Usage, stderr);
            return 2;
        }
        if (target) {
            // Steps on to the value; reaching argc means that the option came last without one.
            if (++i == argc) {
                std::fputs(Usage, stderr);
                return 2;
            }
            *target = QString::fromLocal8Bit(argv[i]);
        }
    }
    // An empty value is treated like a missing option.
    if (settingsFile.isEmpty() || inFile.isEmpty() || outFile.isEmpty()) {
        std::fputs(Usage, stderr);
        return 2;
    }

    const QByteArray key = Vorn::Configuration::readConfigurationKey(settingsFile);
    if (key.isEmpty())
        return fail(
            QStringLiteral("no valid \"%1\" in %2").arg(Vorn::SettingsCatalogue::ConfigurationKey.key(), settingsFile));
    Zu::Crypto::Blowfish cipher;
    if (!cipher.Initialize(Zu::Bytes::Use(key.constData(), size_t(key.size())), Zu::Crypto::Blowfish::CBC))
        return fail(QStringLiteral("the key was refused"));

    QFile in(inFile);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(inFile, in.errorString()));
    const QByteArray input = in.readAll();
    const Zu::Bytes source = Zu::Bytes::Use(input.constData(), size_t(input.size()));
    const Zu::Bytes output = decrypt ? cipher.Decrypt(source) : cipher.Encrypt(source);
    // Empty output counts as failure, except when an empty file is deciphered, where there is
    // nothing to produce.
    if (output.isEmpty() && !(decrypt && input.isEmpty()))
        return fail(decrypt ? QStringLiteral("%1 does not decipher with this key").arg(inFile)
                            : QStringLiteral("encryption failed"));

    // Written whole or not at all, so a failed run never leaves a truncated file for the build.
    QSaveFile out(outFile);
    // A short write counts as an error too. Without commit, QSaveFile discards its temporary file
    // and leaves an existing output file unchanged.
    if (!out.open(QIODevice::WriteOnly) || out.write(output.data(), qint64(output.size())) != qint64(output.size())
        || !out.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(outFile, out.errorString()));
    return 0;
}
