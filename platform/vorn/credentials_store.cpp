/*
 * Keeps users' sign-in data in memory, mirrors it to a JSON file and hands passwords to a separate
 * secret store. open() fills the list that every lookup uses; store() changes it and rewrites the
 * whole file before the password goes out. The secret store answers through callbacks, so an entry
 * is marked as having a password only in a second save, after a successful write. Revisions tie
 * each such answer to the store() that caused it. Answers also feed the secret store state, which
 * is signalled when it changes.
 */
#include "vorn/credentials_store.h"

#include "zu/core/logging/logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

namespace Vorn {

namespace {

// load() accepts exactly this number; a missing version reads as 0, so such a file counts as
// unreadable.
const int kFormatVersion = 1;
const QLatin1String kVersion("version");
const QLatin1String kAccounts("accounts");
const QLatin1String kUserName("userName");
const QLatin1String kDisplayName("displayName");
const QLatin1String kDefaultDomain("defaultDomain");
const QLatin1String kDmUrl("dmUrl");
const QLatin1String kPassword("password");
// A value of the "password" field, not a key of its own.
const QLatin1String kInSecretStore("secretStore");
// Where older versions kept a password enciphered with a key every installation shares.
const QLatin1String kInCipher("cipher");

// User names are trimmed, so no user's key begins with a blank.
const QString kCheckKey = QStringLiteral(" secret store check");
// The name "pin" is kept under " secret of pin". No name can produce kCheckKey, since the two
// texts differ right after " secret ".
const QString kOtherSecretPrefix = QStringLiteral(" secret of ");

// Answers from the event loop, as the secret store would, while context lives.
void answerLater(QObject* context, const SecretCallback& done, SecretStatus status)
{
    // The zero timer runs done only after the caller has returned to the event loop, and Qt drops
    // it if context is destroyed first.
    QTimer::singleShot(0, context, [done, status] {
        SecretAnswer answer;
        answer.status = status;
        done(answer);
    });
}

} // namespace

// Reads nothing yet. Call open() first: a store() before it would rewrite the file from an empty
// list.
CredentialsStore::CredentialsStore(const QString& filePath, SecretStore& secrets, QObject* parent)
    : QObject(parent)
    , m_FilePath(filePath)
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
        // The list was just cleared, so this writes a valid file with no accounts.
        return save();
    }
    // ReadWrite does not truncate; it shows at once whether the file can also be written, rather
    // than at the first store().
    QFile file(m_FilePath);
    if (!info.isFile() || !file.open(QIODevice::ReadWrite))
        return false;
    if (!load(file.readAll())) {
        ZU_LOG_WARNING << "An enciphered password left by an older version is dropped";
        // save() writes only the fields it knows, so rewriting is what removes the enciphered
        // password. A failure is only logged, because the entries are already loaded.
        if (!save())
            ZU_LOG_WARNING << "The credentials file could not be rewritten";
    }
    return true;
}

// Appends the accounts found in data to m_Entries, which open() has emptied. Returns false only to
// ask for a rewrite; unreadable data returns true, so the file on disk stays untouched until the
// next store().
bool CredentialsStore::load(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    // After a parse error this is an empty object, so reading from it before the isObject() test
    // does no harm.
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(kVersion).toInt() != kFormatVersion) {
        ZU_LOG_WARNING << "Credentials file unreadable, starting without stored credentials";
        return true;
    }
    bool clean = true;
    const QJsonArray accounts = root.value(kAccounts).toArray();
    for (const QJsonValue& value : accounts) {
        const QJsonObject account = value.toObject();
        Entry entry;
        entry.credentials.userName = account.value(kUserName).toString();
        // Entries are unique by user name: if "ann" is listed twice, the first is kept and the
        // second skipped.
        if (entry.credentials.userName.isEmpty() || indexOf(entry.credentials.userName) != -1)
            continue;
        entry.credentials.displayName = account.value(kDisplayName).toString();
        entry.credentials.defaultDomain = account.value(kDefaultDomain).toBool();
        entry.credentials.dmUrl = account.value(kDmUrl).toString();
        const QString place = account.value(kPassword).toString();
        // "secretStore" gives true; a missing field, "cipher" or other text gives false, and
        // readPassword() then answers NotFound.
        entry.inSecretStore = place == kInSecretStore;
        if (place == kInCipher || account.contains(kInCipher))
            clean = false;
        m_Entries.append(entry);
    }
    return clean;
}

// Writes all entries each time. QSaveFile fills a temporary file and replaces the real one in
// commit(), so a failed save leaves the earlier file whole.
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
        // Without a kept password the field is left out, which load() reads back as false.
        if (entry.inSecretStore)
            account.insert(kPassword, kInSecretStore);
        accounts.append(account);
    }
    const QJsonObject root {{kVersion, kFormatVersion}, {kAccounts, accounts}};

    QSaveFile file(m_FilePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Nobody else has any business reading even the user names.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The result needs no check here: after a write error commit() returns false.
    file.write(QJsonDocument(root).toJson());
    return file.commit();
}

// Exact, case-sensitive search; -1 when there is no such entry.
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

std::optional<Credentials> CredentialsStore::credentials(const QString& userName) const
{
    const int index = indexOf(userName);
    if (index == -1)
        return std::nullopt;
    return m_Entries.at(index).credentials;
}

void CredentialsStore::readPassword(const QString& userName, QObject* context, SecretCallback done)
{
    const int index = indexOf(userName);
    // The entry's flag decides, not the secret store: a secret lying there without the flag is not
    // read.
    if (index == -1 || !m_Entries.at(index).inSecretStore) {
        answerLater(context, done, SecretStatus::NotFound);
        return;
    }
    m_Secrets.read(userName, context, relay(std::move(done)));
}

// When this returns false, done is never called.
bool CredentialsStore::store(const Credentials& credentials, QObject* context, SecretCallback done)
{
    if (credentials.userName.isEmpty())
        return false;
    const int index = indexOf(credentials.userName);
    // Taken before the entry is replaced, because the new one starts with inSecretStore false.
    const bool hadSecret = index != -1 && m_Entries.at(index).inSecretStore;
    Entry entry;
    entry.credentials = credentials;
    // Keeps the password out of m_Entries, and so out of what credentials() returns.
    entry.credentials.password.clear();
    // Numbers start at 1, so entries loaded from the file, with revision 0, never match a pending
    // write.
    entry.revision = ++m_Revision;

    // Restored if the save fails, so memory and file keep agreeing. The copy is cheap, as QVector
    // shares its data until one side changes.
    const QVector<Entry> previous = m_Entries;
    if (index == -1)
        m_Entries.append(entry);
    else
        m_Entries[index] = entry;
    if (!save()) {
        m_Entries = previous;
        return false;
    }

    // The write below runs in this store's context, so the entry is updated even if the caller has
    // gone; the guarded pointer then keeps done from being called.
    const QPointer<QObject> caller(context);
    const QString userName = credentials.userName;
    if (credentials.password.isEmpty()) {
        // A password kept earlier must not outlive the user's choice not to keep one.
        if (hadSecret)
            m_Secrets.remove(userName, context, relay(std::move(done)));
        else
            answerLater(context, done, SecretStatus::Done);
        return true;
    }
    const quint64 revision = entry.revision;
    m_Secrets.write(userName, credentials.password, this,
        [this, caller, done, userName, revision, hadSecret](const SecretAnswer& answer) {
            noteAnswer(answer);
            onPasswordWritten(userName, revision, hadSecret, answer);
            if (caller)
                done(answer);
        });
    return true;
}

// Settles the entry once the secret store has answered a write. If the same user was stored twice,
// as revisions 1 and 2, the late answer for 1 finds revision 2 and changes nothing.
void CredentialsStore::onPasswordWritten(
    const QString& userName, quint64 revision, bool hadSecret, const SecretAnswer& answer)
{
    const int index = indexOf(userName);
    const bool current = index != -1 && m_Entries.at(index).revision == revision;
    // The entry's flag is still false from store(), so a failure needs no further save. The old
    // secret is removed only for the current revision, since a newer store() may have written its
    // own password under that key.
    if (answer.status != SecretStatus::Done) {
        ZU_LOG_INFO << "The secret store did not take the password; none is kept";
        // An older password may still sit there under the same key.
        if (hadSecret && current)
            m_Secrets.remove(userName, this, [](const SecretAnswer&) {});
        return;
    }
    if (!current)
        return;
    // The second save of a store(): until here the file says no password is kept, so it never
    // promises one that was not taken.
    m_Entries[index].inSecretStore = true;
    if (!save())
        ZU_LOG_WARNING << "The credentials file could not be written";
}

void CredentialsStore::writeSecret(const QString& name, const QString& secret, QObject* context, SecretCallback done)
{
    if (secret.isEmpty())
        m_Secrets.remove(kOtherSecretPrefix + name, context, relay(std::move(done)));
    else
        m_Secrets.write(kOtherSecretPrefix + name, secret, context, relay(std::move(done)));
}

void CredentialsStore::readSecret(const QString& name, QObject* context, SecretCallback done)
{
    m_Secrets.read(kOtherSecretPrefix + name, context, relay(std::move(done)));
}

void CredentialsStore::checkSecretStore()
{
    // Needs no relay(), as no caller waits for the answer; only the state matters.
    m_Secrets.read(kCheckKey, this, [this](const SecretAnswer& answer) { noteAnswer(answer); });
}

SecretCallback CredentialsStore::relay(SecretCallback done)
{
    // The caller hears the answer even when this store has gone meanwhile.
    return [self = QPointer<CredentialsStore>(this), done = std::move(done)](const SecretAnswer& answer) {
        // Noted before done runs, so the callback already sees the new secretStoreState().
        if (self)
            self->noteAnswer(answer);
        done(answer);
    };
}

void CredentialsStore::noteAnswer(const SecretAnswer& answer)
{
    // NotFound counts as working too: the store did answer. checkSecretStore() relies on this, as
    // its key need not exist.
    SecretStoreState state = SecretStoreState::Works;
    if (answer.status == SecretStatus::Unavailable)
        state = SecretStoreState::Unavailable;
    else if (answer.status == SecretStatus::Refused)
        state = SecretStoreState::Refused;
    // The state starts as Unknown, which is never set here, so the first answer always signals and
    // later ones only on a change.
    if (state == m_SecretStoreState)
        return;
    m_SecretStoreState = state;
    emit secretStoreStateChanged();
}

} // namespace Vorn
