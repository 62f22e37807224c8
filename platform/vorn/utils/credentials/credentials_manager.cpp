/*
 * Keeps user records in memory, found by their login user name in toFullUri() form, and moves them
 * to and from a credentials store. revert() fills the list without login passwords,
 * fetchPassword() brings one in on demand, addCredentials() marks a record as changed and save()
 * writes the changed ones out. The store answers through callbacks, which look a record up again
 * by its key, since the list may have changed in between. Secrets other than the login password go
 * straight to the secret store under a name made from user and purpose.
 */
#include "vorn/utils/credentials/credentials_manager.h"

#include "vorn/configuration/config.h"
#include "vorn/credentials_store.h"
#include "zu/core/logging/logging.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <memory>

namespace Vorn {
namespace Utils {
namespace Credentials {

CredentialsManager::CredentialsManager(QObject* parent)
    : QObject(parent)
{
    // The names are spelled out in full, as in the signatures of the signals and slots, so that
    // queued connections can find the types by name.
    qRegisterMetaType<Vorn::Utils::Credentials::UserCredentials>("Vorn::Utils::Credentials::UserCredentials");
    qRegisterMetaType<Vorn::Utils::Credentials::CredentialsData>("Vorn::Utils::Credentials::CredentialsData");
    qRegisterMetaType<Vorn::Utils::Credentials::Type>("Vorn::Utils::Credentials::Type");
}

CredentialsManager::~CredentialsManager() = default;

void CredentialsManager::toFullUri(QString& name)
{
    name = name.trimmed();
    const int at = name.indexOf(QLatin1Char('@'));
    if (at != -1)
        name = name.left(at + 1) + name.mid(at + 1).toLower();
}

void CredentialsManager::setStore(Vorn::CredentialsStore* store)
{
    // The old store is still used here, so it has to be alive when it is replaced. Disconnecting
    // also keeps a store that is set twice from being connected twice.
    if (m_Store)
        m_Store->disconnect(this);
    m_Store = store;
    revert();
    if (m_Store) {
        ZU_CONNECT(m_Store, &Vorn::CredentialsStore::secretStoreStateChanged, this,
            &CredentialsManager::secretStoreStateChanged);
        // Asked only after the signal is connected, so that a change of state this brings about is
        // passed on.
        m_Store->checkSecretStore();
    }
    // A new store, or none, can change what secretStoreState() returns without any signal from the
    // store itself.
    emit secretStoreStateChanged();
}

Vorn::SecretStoreState CredentialsManager::secretStoreState() const
{
    return m_Store ? m_Store->secretStoreState() : Vorn::SecretStoreState::Unknown;
}

bool CredentialsManager::canKeepPasswords() const
{
    const Vorn::SecretStoreState state = secretStoreState();
    return state == Vorn::SecretStoreState::Unknown || state == Vorn::SecretStoreState::Works;
}

void CredentialsManager::revert()
{
    // Passwords already fetched and data put in by restoreCredentials() go as well, not just
    // unsaved changes.
    m_Records.clear();
    if (!m_Store)
        return;
    for (const QString& userName : m_Store->userNames()) {
        // The password stays in the secret store until this user's record is asked for.
        CredentialsData data;
        data.setUsername(userName);
        Record record;
        // A user name the store lists without details still gets a record, with the name alone.
        if (const std::optional<Vorn::Credentials> stored = m_Store->credentials(userName)) {
            data.setDisplayname(stored->displayName);
            data.setDefaultDomain(stored->defaultDomain);
            data.setDmUrl(stored->dmUrl);
        }
        // passwordRead and changed are both false in a fresh record, which makes the next
        // fetchPassword() ask the store.
        record.credentials.setCredentials(loginType(), data);
        m_Records.append(record);
    }
}

int CredentialsManager::indexOf(const QString& fullName) const
{
    for (int i = 0; i < m_Records.size(); ++i) {
        if (keyOf(m_Records.at(i).credentials) == fullName)
            return i;
    }
    return -1;
}

QString CredentialsManager::keyOf(const UserCredentials& credentials) const
{
    QString name = credentials.getCredentials(loginType()).getUsername();
    toFullUri(name);
    return name;
}

// Replaces only the password in the login data. The changed and passwordRead flags are left to the
// caller.
void CredentialsManager::setPassword(Record& record, const QString& password)
{
    CredentialsData data = record.credentials.getCredentials(loginType());
    data.setPassword(password);
    record.credentials.setCredentials(loginType(), data);
}

// The zero timer runs the answer from the event loop, so a caller is not called back before its
// own call has returned. With this as context, the answer is dropped when the manager is destroyed
// first.
void CredentialsManager::answerLater(std::function<void()> answer)
{
    ++m_PendingCalls;
    QTimer::singleShot(0, this, [this, answer = std::move(answer)] {
        // Counted down first, so an answer that asks hasPendingCalls() does not count itself.
        --m_PendingCalls;
        answer();
    });
}

QList<Type> CredentialsManager::availableTypes() const
{
    using Vorn::Configuration::Id;
    const Vorn::Configuration::Config* config = m_Configuration;
    if (!config)
        return {loginType()};
    // With only video calls and web collaboration switched on, the list is SIP, IVQ, WebCollab.
    QList<Type> types;
    if (config->flag(Id::AudioCalls) || config->flag(Id::VideoCalls))
        types.append(SIP);
    if (config->flag(Id::XmppChatAndPresence))
        types.append(XMPP);
    types.append(IVQ);
    if (config->flag(Id::LdapSearch) && !config->text(Id::LdapServer).trimmed().isEmpty())
        types.append(LDAP);
    if (config->flag(Id::WebCollaboration))
        types.append(WebCollab);
    return types;
}

bool CredentialsManager::getCredentials(Type type, const QString& user, UserCredentials& userCredentials) const
{
    QString fullName = user;
    toFullUri(fullName);
    const int index = indexOf(fullName);
    if (index == -1)
        return false;
    const Record& record = m_Records.at(index);
    if (!record.credentials.hasCredentials(type))
        return false;
    // The whole record is copied, all its types included, not just the one asked for. On false the
    // caller's object is left untouched.
    userCredentials = record.credentials;
    return true;
}

void CredentialsManager::fetchPassword(const QString& user, QObject* context, std::function<void(const QString&)> done)
{
    QString fullName = user;
    toFullUri(fullName);
    // Turns null when the context is destroyed, and the answer is then dropped. A null context
    // therefore gets no answer at all.
    const QPointer<QObject> caller(context);
    auto finish = [caller, done = std::move(done)](const QString& password) {
        if (caller)
            done(password);
    };
    const int index = indexOf(fullName);
    // Memory answers when it is as good as the store or better: a changed record holds a newer
    // password than the stored one, and passwordRead means the store has been asked or written
    // already. An unknown user gets an empty password.
    if (index == -1 || !m_Store || m_Records.at(index).changed || m_Records.at(index).passwordRead) {
        const QString held
            = index == -1 ? QString() : m_Records.at(index).credentials.getCredentials(loginType()).getPassword();
        answerLater([finish, held] { finish(held); });
        return;
    }
    ++m_PendingCalls;
    // The store is asked with the name as the record spells it, because save() hands it over in
    // that form, not as the normalized key.
    const QString storedName = m_Records.at(index).credentials.getCredentials(loginType()).getUsername();
    m_Store->readPassword(storedName, this, [this, fullName, finish](const Vorn::SecretAnswer& answer) {
        --m_PendingCalls;
        const QString password = answer.status == Vorn::SecretStatus::Done ? answer.secret : QString();
        // revert() or addCredentials() may have run since the read began, so the earlier index can
        // no longer be used.
        const int found = indexOf(fullName);
        // A failed read may do better next time; the record may have changed meanwhile.
        if (answer.storeWorks() && found != -1 && !m_Records.at(found).changed) {
            setPassword(m_Records[found], password);
            // Set for an empty password too, so a user without a stored one is not looked up again
            // each time.
            m_Records[found].passwordRead = true;
        }
        finish(password);
    });
}

QList<UserCredentials> CredentialsManager::getCredentials(Type type) const
{
    QList<UserCredentials> result;
    for (const Record& record : qAsConst(m_Records)) {
        if (!record.credentials.hasCredentials(type))
            continue;
        // Works on a copy, so the records keep their passwords. Those of every type held are
        // blanked, not just of the type asked for.
        UserCredentials withoutPasswords = record.credentials;
        for (Type held : withoutPasswords.types()) {
            CredentialsData data = withoutPasswords.getCredentials(held);
            data.setPassword(QString());
            withoutPasswords.setCredentials(held, data);
        }
        result.append(withoutPasswords);
    }
    return result;
}

void CredentialsManager::addCredentials(const Vorn::Utils::Credentials::UserCredentials& credentials)
{
    const QString key = keyOf(credentials);
    if (key.isEmpty()) {
        ZU_LOG_WARNING << "Credentials without a login user name are not kept";
        return;
    }
    Record record;
    record.credentials = credentials;
    record.changed = true;
    // A record is replaced as a whole and keeps its place in the list: types the old one held and
    // the new one lacks are gone from memory. Their stored secrets stay, since
    // storeServiceCredentials() skips types a record does not hold.
    const int index = indexOf(key);
    if (index == -1)
        m_Records.append(record);
    else
        m_Records[index] = record;
}

void CredentialsManager::setConfiguration(const Vorn::Configuration::Config* config)
{
    // Not owned, and read anew on each availableTypes() call, so it has to stay valid until
    // another one or null is set.
    m_Configuration = config;
}

bool CredentialsManager::save(const ServiceRefused& serviceRefused)
{
    bool written = true;
    QString loginUser = m_LoginUsername;
    toFullUri(loginUser);
    struct Batch
    {
        int pending = 0;
        bool kept = true;
    };
    // Shared by the callbacks of this one save(), which outlive the call. With three records of
    // which one is refused, pending is 2; the second answer brings it to 0 and emits saved().
    auto batch = std::make_shared<Batch>();
    for (Record& record : m_Records) {
        const QString key = keyOf(record.credentials);
        const bool forgetPassword = key == loginUser && !m_SavePassword;
        // An unchanged record may lack its password only because nobody fetched it; writing it
        // would hand the store an empty one. The login user's record is the exception when its
        // password is to be removed.
        if (!record.changed && !forgetPassword)
            continue;
        // Has to come before the data is read below, so that the store receives the empty
        // password.
        if (forgetPassword)
            setPassword(record, QString());
        if (record.changed)
            storeServiceCredentials(record.credentials, serviceRefused);
        const CredentialsData data = record.credentials.getCredentials(loginType());
        // With no store, memory is all there is, so the record counts as saved.
        if (!m_Store) {
            record.changed = false;
            continue;
        }
        Vorn::Credentials stored;
        stored.userName = data.getUsername();
        stored.password = data.getPassword();
        stored.displayName = data.getDisplayname();
        stored.defaultDomain = data.isDefaultDomain();
        stored.dmUrl = data.getDmUrl();
        const bool accepted
            = m_Store->store(stored, this, [this, batch, key, stored](const Vorn::SecretAnswer& answer) {
                  --m_PendingCalls;
                  // An empty password has nothing to take back from memory when the store fails;
                  // the failure still counts for saved().
                  if (!stored.password.isEmpty())
                      onPasswordStored(key, stored.password, answer);
                  batch->kept = batch->kept && answer.status == Vorn::SecretStatus::Done;
                  if (--batch->pending == 0)
                      emit saved(batch->kept);
              });
        // The record stays marked as changed, so the next save() tries it again. saved() speaks
        // for the secret store only; this refusal shows in the return value.
        if (!accepted) {
            ZU_LOG_WARNING << "The credentials store refused the record of " << data.getUsername();
            written = false;
            continue;
        }
        ++m_PendingCalls;
        // Raised only for accepted records, as a refused one brings no answer to wait for. This
        // relies on the answer not arriving inside store() itself.
        ++batch->pending;
        record.changed = false;
        // Memory now holds what was handed over, so fetchPassword() need not ask the store.
        // onPasswordStored() blanks it if the secret store fails.
        record.passwordRead = true;
    }
    // Keeps the promise of one saved() per save() when nothing was handed to the store.
    if (batch->pending == 0)
        answerLater([this] { emit saved(true); });
    return written;
}

QString CredentialsManager::secretName(const QString& user, const QString& name)
{
    QString fullName = user;
    toFullUri(fullName);
    return fullName + QLatin1Char('/') + name;
}

void CredentialsManager::storeSecret(
    const QString& user, const QString& name, const QString& secret, QObject* context, std::function<void(bool)> done)
{
    const QPointer<QObject> caller(context);
    if (!m_Store) {
        answerLater([caller, done] {
            if (caller)
                done(false);
        });
        return;
    }
    ++m_PendingCalls;
    m_Store->writeSecret(secretName(user, name), secret, this, [this, caller, done](const Vorn::SecretAnswer& answer) {
        // Comes before the caller check, or a caller that has gone would leave hasPendingCalls()
        // true for good.
        --m_PendingCalls;
        if (answer.status != Vorn::SecretStatus::Done)
            ZU_LOG_INFO << "The secret store did not take a secret; it is not kept";
        if (caller)
            done(answer.status == Vorn::SecretStatus::Done);
    });
}

void CredentialsManager::fetchSecret(
    const QString& user, const QString& name, QObject* context, std::function<void(const QString&)> done)
{
    const QPointer<QObject> caller(context);
    if (!m_Store) {
        answerLater([caller, done] {
            if (caller)
                done(QString());
        });
        return;
    }
    ++m_PendingCalls;
    m_Store->readSecret(secretName(user, name), this, [this, caller, done](const Vorn::SecretAnswer& answer) {
        --m_PendingCalls;
        if (caller)
            done(answer.status == Vorn::SecretStatus::Done ? answer.secret : QString());
    });
}

namespace {

// The secrets of a user's services besides the login, by type.
const QString ServiceSecretNames[]
    = {QString(), QString(), QString(), QStringLiteral("credentials/ldap"), QStringLiteral("credentials/webcollab")};

QString serviceSecretName(Type type)
{
    // The table is indexed by the value of Type, so its order has to follow that enum. Other types
    // get a null name, which fetchServiceCredentials() takes as nothing stored.
    return type == LDAP || type == WebCollab ? ServiceSecretNames[type] : QString();
}

} // namespace

void CredentialsManager::storeServiceCredentials(const UserCredentials& credentials, const ServiceRefused& refused)
{
    const QString user = keyOf(credentials);
    for (Type type : {LDAP, WebCollab}) {
        if (!credentials.hasCredentials(type))
            continue;
        const CredentialsData data = credentials.getCredentials(type);
        // Both empty: nothing is kept, and what was is removed.
        QString secret;
        if (!data.getUsername().isEmpty() || !data.getPassword().isEmpty()) {
            // One secret carries both fields, as in {"password":"x","username":"bob"};
            // fetchServiceCredentials() reads the same two keys, so they must change together.
            secret = QString::fromUtf8(QJsonDocument(QJsonObject {{QStringLiteral("username"), data.getUsername()},
                                                         {QStringLiteral("password"), data.getPassword()}})
                                           .toJson(QJsonDocument::Compact));
        }
        storeSecret(user, serviceSecretName(type), secret, this, [type, refused](bool kept) {
            if (kept)
                return;
            ZU_LOG_WARNING << "The credentials of type " << int(type) << " are kept for this run only";
            // Empty when save() was called without a callback.
            if (refused)
                refused(type);
        });
    }
}

void CredentialsManager::fetchServiceCredentials(
    const QString& user, Type type, QObject* context, std::function<void(const CredentialsData&)> done)
{
    const QString name = serviceSecretName(type);
    if (name.isEmpty()) {
        const QPointer<QObject> caller(context);
        answerLater([caller, done] {
            if (caller)
                done(CredentialsData());
        });
        return;
    }
    // fetchSecret() guards the context already, so done needs no check of its own here.
    fetchSecret(user, name, context, [done](const QString& secret) {
        CredentialsData data;
        // Empty or malformed text parses to an empty object, whose missing values read as empty
        // strings, so a failed read ends in empty data.
        const QJsonObject stored = QJsonDocument::fromJson(secret.toUtf8()).object();
        data.setUsername(stored.value(QStringLiteral("username")).toString());
        data.setPassword(stored.value(QStringLiteral("password")).toString());
        done(data);
    });
}

void CredentialsManager::restoreCredentials(const QString& user, Type type, const CredentialsData& data)
{
    QString fullName = user;
    toFullUri(fullName);
    const int index = indexOf(fullName);
    // Login data is kept out because its user name is the record's key. An unknown user is passed
    // over without a new record.
    if (type == loginType() || index == -1)
        return;
    m_Records[index].credentials.setCredentials(type, data);
}

void CredentialsManager::onPasswordStored(const QString& key, const QString& password, const Vorn::SecretAnswer& answer)
{
    if (answer.status == Vorn::SecretStatus::Done)
        return;
    ZU_LOG_INFO << "The password could not be kept: the secret store is unavailable or refused it";
    // What could not be kept is not offered later in this run either.
    const int index = indexOf(key);
    // The password is compared because a later save() may have cleared changed again: if "a" was
    // saved and then "b", a late failure for "a" finds "b" in the record and leaves it alone.
    if (index != -1 && !m_Records.at(index).changed
        && m_Records.at(index).credentials.getCredentials(loginType()).getPassword() == password)
        setPassword(m_Records[index], QString());
}

} // namespace Credentials
} // namespace Utils
} // namespace Vorn
