// Provider configuration files: the bytes of a file as the container reads it (mostly refused), or
// plain XML that the harness enciphers with the installation's real key, intact, cut short or with
// a byte changed. A file is refused whole or read whole: a refused one yields no configuration, an
// intact one the same configuration as its plain text, and a cut that leaves no whole blocks never
// deciphers.
#include "fuzz_support.h"
#include "vorn/configuration/config.h"
#include "vorn/configuration/config_container.h"
#include "vorn/configuration/configuration_key.h"

#include <QRegularExpression>
#include <QSet>

#include <memory>

using Vorn::ConfigContainer;
using Vorn::Configuration::Config;

namespace {

const QString Path = QStringLiteral("config_fuzz.xml");

Zu::Crypto::Blowfish makeCipher()
{
    const QString settings
        = qEnvironmentVariable("ZARN_SOURCE_DIR") + QStringLiteral("/data/settings/application_setting.ini");
    const QByteArray key = Vorn::Configuration::readConfigurationKey(settings);
    if (key.isEmpty())
        FuzzSupport::fail("no configuration key; ZARN_SOURCE_DIR must name the source tree", settings);
    Zu::Crypto::Blowfish cipher;
    if (!cipher.Initialize(Zu::Bytes::Use(key.constData(), size_t(key.size())), Zu::Crypto::Blowfish::CBC))
        FuzzSupport::fail("the configuration key was refused");
    return cipher;
}

const Zu::Crypto::Blowfish& cipher()
{
    static const Zu::Crypto::Blowfish instance = makeCipher();
    return instance;
}

// The ids a document names, wherever they stand: a configuration holds no others.
QList<int> namedIds(const QByteArray& document)
{
    static const QRegularExpression number(QStringLiteral("\\d{1,9}"));
    QSet<int> ids {0, -1};
    auto matches = number.globalMatch(QString::fromLatin1(document));
    while (matches.hasNext() && ids.size() < 256)
        ids.insert(matches.next().captured().toInt());
    return ids.values();
}

// The same configuration: the same name and the same text for every id the document names.
bool same(const Config* first, const Config* second, const QList<int>& ids)
{
    if (!first || !second)
        return first == second;
    if (first->getName() != second->getName())
        return false;
    for (const int id : ids) {
        if (first->value(id) != second->value(id))
            return false;
    }
    return true;
}

QByteArray encipher(const QByteArray& plain)
{
    const Zu::Bytes enciphered = cipher().Encrypt(Zu::Bytes::Use(plain.constData(), size_t(plain.size())));
    return QByteArray(enciphered.data(), int(enciphered.size()));
}

void checkFile(const QByteArray& file)
{
    const std::unique_ptr<Config> config = ConfigContainer::readConfigFile(file, cipher(), Path);
    FUZZ_CHECK(!config || (!config->getName().isEmpty() && config->path() == Path), config->getName());
}

void checkPlain(const QByteArray& plain, unsigned tampering, unsigned amount)
{
    const QList<int> ids = namedIds(plain);
    const Config direct(Zu::Bytes::Use(plain.constData(), size_t(plain.size())), Path);
    const bool named = !direct.getName().isEmpty();
    if (!named) {
        for (const int id : ids)
            FUZZ_CHECK(!direct.value(id).isValid(), QString::number(id));
    }

    QByteArray file = encipher(plain);
    FUZZ_CHECK(!file.isEmpty() && file.size() % 8 == 0, QString::number(file.size()));
    switch (tampering % 4) {
    case 0: {
        const std::unique_ptr<Config> read = ConfigContainer::readConfigFile(file, cipher(), Path);
        FUZZ_CHECK(same(read.get(), named ? &direct : nullptr, ids), direct.getName());
        return;
    }
    case 1: {
        file.chop(int(1 + amount % uint(file.size())));
        const std::unique_ptr<Config> read = ConfigContainer::readConfigFile(file, cipher(), Path);
        if (file.size() % 8 != 0 || file.size() < 16)
            FUZZ_CHECK(!read, QString::number(file.size()));
        return;
    }
    default:
        const int at = int(amount % uint(file.size()));
        file[at] = char(file.at(at) ^ (0x80 >> (tampering / 4 % 8)));
        checkFile(file);
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    cipher();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte: a file as read (even) or plain XML (odd), and how the harness tampers with the
    // enciphered plain text; the second: where.
    const QByteArray rest = FuzzSupport::bytes(data + 2, size - 2);
    if ((data[0] & 1) == 0)
        checkFile(FuzzSupport::bytes(data + 1, size - 1));
    else
        checkPlain(rest, data[0] >> 1, data[1]);
    return 0;
}
