#include "vorn/keychain_secret_store.h"

#include "zu/core/logging/logging.h"

#include <qt5keychain/keychain.h>

#include <QSet>

namespace Vorn {

namespace {

SecretStatus statusOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStatus::Done;
    case QKeychain::EntryNotFound:
        return SecretStatus::NotFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return SecretStatus::Refused;
    default:
        return SecretStatus::Unavailable;
    }
}

// A store that cannot be reached fails every job the same way: each kind of failure is logged
// once, again only after the store has worked in between.
void logOutcome(const char* what, bool works, const QString& error)
{
    static QSet<QString> reported;
    if (works) {
        reported.clear();
        return;
    }
    const QString line = QString::fromLatin1(what) + QStringLiteral(" failed: ") + error;
    if (reported.contains(line))
        return;
    reported.insert(line);
    ZU_LOG_WARNING << "Secret store: " << line;
}

// The job has no parent and deletes itself once finished: a backend may still call back into a
// job that was deleted early. Its answer is dropped when the context goes first.
void run(QKeychain::Job* job, const QString& key, QObject* context, SecretCallback done, const char* what)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, context, [done = std::move(done), what](QKeychain::Job* finished) {
        SecretAnswer answer;
        answer.status = statusOf(finished->error());
        logOutcome(what, answer.storeWorks(), finished->errorString());
        if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(finished);
            reading && answer.status == SecretStatus::Done)
            answer.secret = reading->textData();
        done(answer);
    });
    // QtKeychain starts the job from the event loop, so it never finishes inside start().
    job->start();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString& service, QObject* parent)
    : SecretStore(parent)
    , m_Service(service)
{
}

void KeychainSecretStore::write(const QString& key, const QString& secret, QObject* context, SecretCallback done)
{
    auto* job = new QKeychain::WritePasswordJob(m_Service);
    job->setTextData(secret);
    run(job, key, context, std::move(done), "write");
}

void KeychainSecretStore::read(const QString& key, QObject* context, SecretCallback done)
{
    run(new QKeychain::ReadPasswordJob(m_Service), key, context, std::move(done), "read");
}

void KeychainSecretStore::remove(const QString& key, QObject* context, SecretCallback done)
{
    // Nothing kept under the key is what a removal wants.
    auto removed = [done = std::move(done)](SecretAnswer answer) {
        if (answer.status == SecretStatus::NotFound)
            answer.status = SecretStatus::Done;
        done(answer);
    };
    run(new QKeychain::DeletePasswordJob(m_Service), key, context, std::move(removed), "remove");
}

} // namespace Vorn
