#pragma once

#include "vorn/credentials.h"
#include "zu/crypto/blowfish.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace Vorn {

class SecretStore;

// The users' stored sign-in data, in the credentials file ("credentials.dat").
//
// The file is JSON and holds no password:
//   {"version": 1, "accounts": [{"userName": "...", "displayName": "...", "defaultDomain": false,
//     "dmUrl": "...", "password": "secretStore" | "cipher", "cipher": "<Base64>"}]}
// A password goes to the secret store under the user name ("password": "secretStore"). When the
// secret store cannot take it, it is enciphered with the configuration cipher, whose key is not in
// this file, and kept in "cipher" ("password": "cipher"). Without "password" none is stored.
// A file that cannot be parsed reads as empty; the next store() writes a new one.
class CredentialsStore
{
public:
    // The secret store must outlive this store.
    CredentialsStore(const QString& filePath, const Zu::Crypto::Blowfish& cipher, SecretStore& secrets);

    // Reads the file, or creates an empty one (and its directory) when there is none. False when
    // the path is empty, names something that is not a file, or cannot be read or written.
    bool open();

    QString filePath() const { return m_FilePath; }
    // In the order they were first stored.
    QStringList userNames() const;
    // The password comes from wherever it was put; empty when it cannot be had back (the secret
    // store is unreachable now, or the cipher's key has changed). withPassword false leaves the
    // secret store alone and the password empty.
    std::optional<Credentials> credentials(const QString& userName, bool withPassword = true) const;
    // Adds or replaces the user's entry and writes the file. False when the file cannot be written
    // or the password could be kept neither in the secret store nor enciphered.
    bool store(const Credentials& credentials);

private:
    enum class PasswordPlace { None, SecretStore, Cipher };
    struct Entry
    {
        Credentials credentials; // without the password
        PasswordPlace place = PasswordPlace::None;
        QByteArray cipherText;
    };

    void load(const QByteArray& data);
    bool save() const;
    int indexOf(const QString& userName) const;
    QByteArray encipher(const QString& password) const;
    QString decipher(const QByteArray& cipherText) const;

    QString m_FilePath;
    Zu::Crypto::Blowfish m_Cipher;
    SecretStore& m_Secrets;
    QVector<Entry> m_Entries;
};

} // namespace Vorn
