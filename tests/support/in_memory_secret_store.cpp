/*
 * Queues each call and answers the queue in rounds from a zero timer, so no callback runs inside
 * the write, read or remove that asked for it. Holding stops the rounds, and release() schedules
 * one again.
 */
#include "support/in_memory_secret_store.h"

#include <QTimer>

namespace Vorn {

void InMemorySecretStore::write(const QString& key, const QString& secret, QObject* context, SecretCallback done)
{
    enqueue({Operation::Write, key, secret, context, std::move(done)});
}

void InMemorySecretStore::read(const QString& key, QObject* context, SecretCallback done)
{
    enqueue({Operation::Read, key, QString(), context, std::move(done)});
}

void InMemorySecretStore::remove(const QString& key, QObject* context, SecretCallback done)
{
    enqueue({Operation::Remove, key, QString(), context, std::move(done)});
}

void InMemorySecretStore::hold()
{
    m_Held = true;
}

void InMemorySecretStore::release()
{
    m_Held = false;
    scheduleAnswers();
}

void InMemorySecretStore::enqueue(Call call)
{
    m_Pending.append(std::move(call));
    scheduleAnswers();
}

void InMemorySecretStore::scheduleAnswers()
{
    // At most one timer is outstanding; it answers whatever has been queued by the time it fires.
    if (m_Held || m_Scheduled || m_Pending.isEmpty())
        return;
    m_Scheduled = true;
    QTimer::singleShot(0, this, &InMemorySecretStore::answerPending);
}

void InMemorySecretStore::answerPending()
{
    // Cleared before the callbacks run, so that a call made by one can schedule the next round.
    m_Scheduled = false;
    // An answer may make new calls or hold the store: those wait for the next round.
    QVector<Call> calls;
    calls.swap(m_Pending);
    // A callback may delete the store, so members are touched only after this guard is tested.
    QPointer<InMemorySecretStore> self(this);
    for (int i = 0; i < calls.size(); ++i) {
        if (!self)
            return;
        if (m_Held) {
            // Keeps the order: if A of A, B, C holds the store and queues D, B, C, D remain.
            m_Pending = calls.mid(i) + m_Pending;
            return;
        }
        const Call& call = calls.at(i);
        const SecretAnswer answer = carryOut(call);
        if (call.context && call.done)
            call.done(answer);
    }
    if (self)
        scheduleAnswers();
}

SecretAnswer InMemorySecretStore::carryOut(const Call& call)
{
    SecretAnswer answer;
    if (!m_Available)
        return answer;
    if (m_Refused) {
        answer.status = SecretStatus::Refused;
        return answer;
    }
    answer.status = SecretStatus::Done;
    switch (call.operation) {
    case Operation::Write:
        m_Secrets.insert(call.key, call.secret);
        break;
    case Operation::Read:
        if (m_Secrets.contains(call.key))
            answer.secret = m_Secrets.value(call.key);
        else
            answer.status = SecretStatus::NotFound;
        break;
    case Operation::Remove:
        // Removing an absent key also answers Done, while reading one answers NotFound.
        m_Secrets.remove(call.key);
        break;
    }
    return answer;
}

} // namespace Vorn
