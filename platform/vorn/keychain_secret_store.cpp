#include "vorn/keychain_secret_store.h"

#include "zu/core/logging/logging.h"

#include <QEventLoop>

#include <qt5keychain/keychain.h>

namespace Vorn {

namespace {

// Jobs start from the event loop, so they cannot finish before exec(); the flag covers it anyway.
QKeychain::Error runJob(QKeychain::Job& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

void logFailure(const char* what, const QKeychain::Job& job)
{
    ZU_LOG_WARNING << "Secret store: " << what << " failed: " << job.errorString();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString& service)
    : m_Service(service)
{
}

bool KeychainSecretStore::write(const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(m_Service);
    job.setKey(key);
    job.setTextData(secret);
    if (runJob(job) == QKeychain::NoError)
        return true;
    logFailure("write", job);
    return false;
}

std::optional<QString> KeychainSecretStore::read(const QString& key)
{
    QKeychain::ReadPasswordJob job(m_Service);
    job.setKey(key);
    const QKeychain::Error error = runJob(job);
    if (error == QKeychain::NoError)
        return job.textData();
    if (error != QKeychain::EntryNotFound)
        logFailure("read", job);
    return std::nullopt;
}

bool KeychainSecretStore::remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(m_Service);
    job.setKey(key);
    const QKeychain::Error error = runJob(job);
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        return true;
    logFailure("remove", job);
    return false;
}

} // namespace Vorn
