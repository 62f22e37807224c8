#pragma once

#include "vorn/credentials.h"
#include "vorn/secret_store.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace Vorn {

// The users' stored sign-in data, in the credentials file ("credentials.dat").
//
// The file is JSON and holds no password:
//   {"version": 1, "accounts": [{"userName": "...", "displayName": "...", "defaultDomain": false,
//     "dmUrl": "...", "password": "secretStore"}]}
// A password goes only to the secret store, under the user name ("password": "secretStore"); when
// the secret store cannot take it, none is kept. Without "password" none is stored. A password an
// older version enciphered into the file ("password": "cipher") is never read back: open() clears it.
// A file that cannot be parsed reads as empty; the next store() writes a new one.
class CredentialsStore : public QObject
{
    Q_OBJECT
public:
    // The secret store must outlive this store.
    CredentialsStore(const QString& filePath, SecretStore& secrets, QObject* parent = nullptr);

    // Reads the file, or creates an empty one (and its directory) when there is none. False when
    // the path is empty, names something that is not a file, or cannot be read or written.
    bool open();

    QString filePath() const { return m_FilePath; }
    // In the order they were first stored.
    QStringList userNames() const;
    // The entry without its password.
    std::optional<Credentials> credentials(const QString& userName) const;
    // The user's password from the secret store: Done with it, NotFound when none is kept, or the
    // secret store's failure. Answered later, while context lives.
    void readPassword(const QString& userName, QObject* context, SecretCallback done);
    // Adds or replaces the user's entry and writes the file at once; false, with nothing changed,
    // when the file cannot be written. Then the password goes to the secret store (an empty one
    // removes an earlier secret), and done tells how that went, while context lives. The entry says
    // a password is kept only once the secret store has taken it.
    bool store(const Credentials& credentials, QObject* context, SecretCallback done);
    // A user's secrets other than the password (PINs), by a name of the caller's: in the secret store
    // only, under a key no user name takes; the file never hears of them. An empty secret removes
    // it. Answered later, while context lives.
    void writeSecret(const QString& name, const QString& secret, QObject* context, SecretCallback done);
    void readSecret(const QString& name, QObject* context, SecretCallback done);
    // Asks whether the secret store works (a read of a key that is no user name); the answer
    // shows in secretStoreState().
    void checkSecretStore();
    // From the secret store's latest answer to this store.
    SecretStoreState secretStoreState() const { return m_SecretStoreState; }

signals:
    void secretStoreStateChanged();

private:
    struct Entry
    {
        Credentials credentials; // without the password
        bool inSecretStore = false;
        quint64 revision = 0; // the store() that made it; older answers leave it alone
    };

    bool load(const QByteArray& data);
    bool save() const;
    int indexOf(const QString& userName) const;
    // Notes what the answer shows of the secret store (while this store lives), then hands it to done.
    SecretCallback relay(SecretCallback done);
    void noteAnswer(const SecretAnswer& answer);
    void onPasswordWritten(const QString& userName, quint64 revision, bool hadSecret, const SecretAnswer& answer);

    QString m_FilePath;
    SecretStore& m_Secrets;
    QVector<Entry> m_Entries;
    quint64 m_Revision = 0;
    SecretStoreState m_SecretStoreState = SecretStoreState::Unknown;
};

} // namespace Vorn
