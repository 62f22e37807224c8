#include "vorn/credentials_store.h"

#include "vorn/secret_store.h"
#include "zu/core/logging/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace Vorn {

namespace {

const int kFormatVersion = 1;
const QLatin1String kVersion("version");
const QLatin1String kAccounts("accounts");
const QLatin1String kUserName("userName");
const QLatin1String kDisplayName("displayName");
const QLatin1String kDefaultDomain("defaultDomain");
const QLatin1String kDmUrl("dmUrl");
const QLatin1String kPassword("password");
const QLatin1String kCipher("cipher");
const QLatin1String kInSecretStore("secretStore");
const QLatin1String kInCipher("cipher");

// Put before the password when enciphering: deciphering with another key seldom fails on its own.
const QByteArray kPasswordMark("ZCP1");

} // namespace

CredentialsStore::CredentialsStore(const QString& filePath, const Zu::Crypto::Blowfish& cipher, SecretStore& secrets)
    : m_FilePath(filePath)
    , m_Cipher(cipher)
    , m_Secrets(secrets)
{
}

bool CredentialsStore::open()
{
    m_Entries.clear();
    if (m_FilePath.isEmpty())
        return false;
    const QFileInfo info(m_FilePath);
    if (!info.exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            return false;
        return save();
    }
    QFile file(m_FilePath);
    if (!info.isFile() || !file.open(QIODevice::ReadWrite))
        return false;
    load(file.readAll());
    return true;
}

void CredentialsStore::load(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(kVersion).toInt() != kFormatVersion) {
        ZU_LOG_WARNING << "Credentials file unreadable, starting without stored credentials";
        return;
    }
    const QJsonArray accounts = root.value(kAccounts).toArray();
    for (const QJsonValue& value : accounts) {
        const QJsonObject account = value.toObject();
        Entry entry;
        entry.credentials.userName = account.value(kUserName).toString();
        if (entry.credentials.userName.isEmpty() || indexOf(entry.credentials.userName) != -1)
            continue;
        entry.credentials.displayName = account.value(kDisplayName).toString();
        entry.credentials.defaultDomain = account.value(kDefaultDomain).toBool();
        entry.credentials.dmUrl = account.value(kDmUrl).toString();
        const QString place = account.value(kPassword).toString();
        if (place == kInSecretStore) {
            entry.place = PasswordPlace::SecretStore;
        } else if (place == kInCipher) {
            entry.place = PasswordPlace::Cipher;
            entry.cipherText = QByteArray::fromBase64(account.value(kCipher).toString().toLatin1());
        }
        m_Entries.append(entry);
    }
}

bool CredentialsStore::save() const
{
    QJsonArray accounts;
    for (const Entry& entry : m_Entries) {
        QJsonObject account {
            {kUserName, entry.credentials.userName},
            {kDisplayName, entry.credentials.displayName},
            {kDefaultDomain, entry.credentials.defaultDomain},
            {kDmUrl, entry.credentials.dmUrl},
        };
        if (entry.place == PasswordPlace::SecretStore) {
            account.insert(kPassword, kInSecretStore);
        } else if (entry.place == PasswordPlace::Cipher) {
            account.insert(kPassword, kInCipher);
            account.insert(kCipher, QString::fromLatin1(entry.cipherText.toBase64()));
        }
        accounts.append(account);
    }
    const QJsonObject root {{kVersion, kFormatVersion}, {kAccounts, accounts}};

    QSaveFile file(m_FilePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Nobody else has any business reading even the user names.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(root).toJson());
    return file.commit();
}

int CredentialsStore::indexOf(const QString& userName) const
{
    for (int i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries.at(i).credentials.userName == userName)
            return i;
    }
    return -1;
}

QStringList CredentialsStore::userNames() const
{
    QStringList names;
    for (const Entry& entry : m_Entries)
        names.append(entry.credentials.userName);
    return names;
}

std::optional<Credentials> CredentialsStore::credentials(const QString& userName, bool withPassword) const
{
    const int index = indexOf(userName);
    if (index == -1)
        return std::nullopt;
    const Entry& entry = m_Entries.at(index);
    Credentials credentials = entry.credentials;
    if (!withPassword)
        return credentials;
    if (entry.place == PasswordPlace::SecretStore)
        credentials.password = m_Secrets.read(userName).value_or(QString());
    else if (entry.place == PasswordPlace::Cipher)
        credentials.password = decipher(entry.cipherText);
    return credentials;
}

bool CredentialsStore::store(const Credentials& credentials)
{
    if (credentials.userName.isEmpty())
        return false;
    const int index = indexOf(credentials.userName);
    const bool hadSecret = index != -1 && m_Entries.at(index).place == PasswordPlace::SecretStore;
    Entry entry;
    entry.credentials = credentials;
    entry.credentials.password.clear();
    if (credentials.password.isEmpty()) {
        // A password kept earlier must not outlive the user's choice not to keep one.
        if (hadSecret)
            m_Secrets.remove(credentials.userName);
    } else if (m_Secrets.write(credentials.userName, credentials.password)) {
        entry.place = PasswordPlace::SecretStore;
    } else {
        entry.cipherText = encipher(credentials.password);
        if (entry.cipherText.isEmpty())
            return false;
        entry.place = PasswordPlace::Cipher;
        ZU_LOG_INFO << "No secret store reachable, the password is kept enciphered";
        if (hadSecret)
            m_Secrets.remove(credentials.userName);
    }

    const QVector<Entry> previous = m_Entries;
    if (index == -1)
        m_Entries.append(entry);
    else
        m_Entries[index] = entry;
    if (save())
        return true;
    m_Entries = previous;
    return false;
}

QByteArray CredentialsStore::encipher(const QString& password) const
{
    const QByteArray plain = kPasswordMark + password.toUtf8();
    const Zu::Bytes cipherText = m_Cipher.Encrypt(Zu::Bytes::Use(plain.constData(), size_t(plain.size())));
    return QByteArray(cipherText.data(), int(cipherText.size()));
}

QString CredentialsStore::decipher(const QByteArray& cipherText) const
{
    const Zu::Bytes plain = m_Cipher.Decrypt(Zu::Bytes::Use(cipherText.constData(), size_t(cipherText.size())));
    const QByteArray text(plain.data(), int(plain.size()));
    if (!text.startsWith(kPasswordMark)) {
        ZU_LOG_WARNING << "A stored password cannot be deciphered; it is left out";
        return QString();
    }
    return QString::fromUtf8(text.mid(kPasswordMark.size()));
}

} // namespace Vorn
