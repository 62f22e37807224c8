#pragma once

#include "vorn/secret_store.h"
#include "vorn/utils/credentials/user_credentials.h"

#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

namespace Vorn {
class CredentialsStore;
namespace Configuration {
class Config;
}

namespace Utils {
namespace Credentials {

// The users' credential records, one per user, keyed by the full user name of the login type.
//
// Records change in memory (addCredentials) and reach the credentials store on save(); revert()
// drops what was not saved. The login type's data is persisted with its login address: the
// password goes to the OS secret store and nowhere else, and the signed-in user's password only
// while setSavePassword(true). When the secret store cannot take a password, none is kept. The
// corporate directory's and web collaboration's data (user name and password together) is kept
// in the secret store alone, and read back with fetchServiceCredentials(); the other types' data
// lives as long as the program runs.
//
// The secret store answers later, so a stored password is fetched with fetchPassword(); the
// record forms (getCredentials) hold only the passwords already in memory: those added, saved or
// fetched before. Every answer arrives from the event loop and only while its context lives.
class CredentialsManager : public QObject
{
    Q_OBJECT
public:
    explicit CredentialsManager(QObject* parent = nullptr);
    ~CredentialsManager() override;

    // Completes a user name to the form records are keyed by: white space trimmed and the domain
    // after the first "@" in lower case. Doing it twice changes nothing.
    static void toFullUri(QString& name);

    // The store the records come from and go to; not owned, null keeps them in memory only.
    // Reads its records, dropping unsaved changes, and asks whether the store's secret store works.
    void setStore(Vorn::CredentialsStore* store);
    // Whether passwords can be kept, from the secret store's latest answer; Unknown without a store.
    Vorn::SecretStoreState secretStoreState() const;
    // Unknown counts as possible until the secret store has answered otherwise.
    bool canKeepPasswords() const;

    // The type a user signs in with: always IVQ here.
    Type loginType() const { return IVQ; }
    // The types the configuration has credentials for, in the order of Type: SIP with calls (ids
    // 85 or 100), XMPP with chat and presence over it (361), the login type always, LDAP with a
    // corporate directory (181 and an address in 182), web collaboration (295). Only the login
    // type without a configuration.
    QList<Type> availableTypes() const;

    // False when no record of the user holds data of the type. Passwords as held in memory.
    bool getCredentials(Type type, const QString& user, UserCredentials& userCredentials) const;
    // The login type's password of the user, "" when none is kept or the secret store fails; done
    // runs later, while context lives.
    void fetchPassword(const QString& user, QObject* context, std::function<void(const QString&)> done);
    // Calls to the secret store (fetches and saves) not answered yet.
    bool hasPendingCalls() const { return m_PendingCalls > 0; }
    // The records that hold data of the type, in the order first stored, without passwords.
    QList<UserCredentials> getCredentials(Type type) const;

    // The credentials of the signed-in user (empty while none): set by the client at sign-in.
    UserCredentials getCurrentUserCredentials() const { return m_Current; }
    CredentialsData getCurrentCredentials(Type type) const { return m_Current.getCredentials(type); }
    void setCurrentCredentials(const UserCredentials& credentials) { m_Current = credentials; }
    void clearCurrentCredentials() { m_Current = UserCredentials(); }

    void setSavePassword(bool save) { m_SavePassword = save; }
    bool savePassword() const { return m_SavePassword; }
    void setLoginUsername(const QString& user) { m_LoginUsername = user; }
    QString getLoginUsername() const { return m_LoginUsername; }
    const Vorn::Configuration::Config* getConfiguration() const { return m_Configuration; }

    // Writes the changed records to the file at once and their passwords to the secret store; the
    // login user's password is removed from it unless setSavePassword(true). False when the file
    // refused a record (the others are written). saved() tells when the secret store has answered.
    // serviceRefused runs for each type of the LDAP and WebCollab credentials that the secret store
    // did not take (they are used for this run only), later, even when the caller has gone.
    using ServiceRefused = std::function<void(Vorn::Utils::Credentials::Type type)>;
    bool save(const ServiceRefused& serviceRefused = ServiceRefused());
    // Reads the store again: unsaved changes are gone.
    void revert();

    // A secret of the user besides the password (a PIN), by name: kept in the secret store only,
    // at once, not waiting for save(). An empty secret removes it. done(kept) runs later, while
    // context lives; false without a store or when the secret store did not take it.
    void storeSecret(const QString& user, const QString& name, const QString& secret, QObject* context,
        std::function<void(bool kept)> done);
    // The stored LDAP or WebCollab data of the user; empty when none is kept or the secret store
    // fails. done runs later, while context lives.
    void fetchServiceCredentials(
        const QString& user, Type type, QObject* context, std::function<void(const CredentialsData&)> done);
    // Puts data of a type other than the login type, as read back, into the user's record: shown,
    // not a change to save.
    void restoreCredentials(const QString& user, Type type, const CredentialsData& data);

    // The secret as stored, "" when none is or the secret store fails; done runs later, while
    // context lives.
    void fetchSecret(
        const QString& user, const QString& name, QObject* context, std::function<void(const QString&)> done);

public slots:
    // Adds or replaces the record of the same login user name; records without login-type data
    // are refused. Not saved until save().
    void addCredentials(const Vorn::Utils::Credentials::UserCredentials& credentials);
    void setConfiguration(const Vorn::Configuration::Config* config);

signals:
    // Once per save(), when the secret store has answered for every record: false when a
    // password could not be kept.
    void saved(bool passwordsKept);
    void secretStoreStateChanged();

private:
    struct Record
    {
        UserCredentials credentials;
        bool passwordRead = false; // the login type's password in memory is the stored one
        bool changed = false;
    };

    int indexOf(const QString& fullName) const;
    static QString secretName(const QString& user, const QString& name);
    // Hands the record's LDAP and WebCollab data to the secret store.
    void storeServiceCredentials(const UserCredentials& credentials, const ServiceRefused& refused);
    QString keyOf(const UserCredentials& credentials) const;
    void setPassword(Record& record, const QString& password);
    void onPasswordStored(const QString& key, const QString& password, const Vorn::SecretAnswer& answer);
    void answerLater(std::function<void()> answer);

    Vorn::CredentialsStore* m_Store = nullptr;
    QVector<Record> m_Records;
    UserCredentials m_Current;
    bool m_SavePassword = false;
    QString m_LoginUsername;
    int m_PendingCalls = 0;
    const Vorn::Configuration::Config* m_Configuration = nullptr;
};

} // namespace Credentials
} // namespace Utils
} // namespace Vorn
