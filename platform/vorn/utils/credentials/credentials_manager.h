#pragma once

#include "vorn/utils/credentials/user_credentials.h"

#include <QObject>
#include <QPointer>
#include <QVector>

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
// drops what was not saved. Only the login type's data is persisted, with its login address: the
// password goes wherever the store puts it (the OS secret store, never the file in the clear),
// and the signed-in user's password only while setSavePassword(true). The other types' data
// lives as long as the program runs.
//
// Passwords are read from the store only when one user's record is asked for
// (getCredentials(type, user, record)); the list form hands out records without them.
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
    // Reads its records, dropping unsaved changes.
    void setStore(Vorn::CredentialsStore* store);

    // The type a user signs in with: always IVQ here.
    Type loginType() const { return IVQ; }

    // False when no record of the user holds data of the type.
    bool getCredentials(Type type, const QString& user, UserCredentials& userCredentials) const;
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

    // Writes the changed records. The login user's password is removed from the store unless
    // setSavePassword(true). False when the store refused a record (the others are written).
    bool save();
    // Reads the store again: unsaved changes are gone.
    void revert();

public slots:
    // Adds or replaces the record of the same login user name; records without login-type data
    // are refused. Not saved until save().
    void addCredentials(const Vorn::Utils::Credentials::UserCredentials& credentials);
    void setConfiguration(const Vorn::Configuration::Config* config);

private:
    struct Record
    {
        UserCredentials credentials;
        bool passwordRead = false; // the login type's password came from the store
        bool changed = false;
    };

    int indexOf(const QString& fullName) const;
    void readPassword(Record& record) const;
    QString keyOf(const UserCredentials& credentials) const;

    Vorn::CredentialsStore* m_Store = nullptr;
    mutable QVector<Record> m_Records;
    UserCredentials m_Current;
    bool m_SavePassword = false;
    QString m_LoginUsername;
    const Vorn::Configuration::Config* m_Configuration = nullptr;
};

} // namespace Credentials
} // namespace Utils
} // namespace Vorn
