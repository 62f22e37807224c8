#pragma once

#include "vorn/secret_store.h"

#include <QHash>
#include <QPointer>
#include <QVector>

namespace Vorn {

// Secrets in a map, for tests. Calls are answered from the event loop, or held until release().
// A call takes effect when it is answered, as a secret service's would, whether or not its context
// still lives. While unavailable or refusing, every call fails and the map stays as it is.
class InMemorySecretStore : public SecretStore
{
    Q_OBJECT
public:
    using SecretStore::SecretStore;

    void write(const QString& key, const QString& secret, QObject* context, SecretCallback done) override;
    void read(const QString& key, QObject* context, SecretCallback done) override;
    void remove(const QString& key, QObject* context, SecretCallback done) override;

    // Answers no call from now on until release().
    void hold();
    // Answers the held calls in order and stops holding.
    void release();
    int pendingCalls() const { return m_Pending.size(); }

    void setAvailable(bool available) { m_Available = available; }
    void setRefused(bool refused) { m_Refused = refused; }
    const QHash<QString, QString>& secrets() const { return m_Secrets; }

private:
    enum class Operation { Write, Read, Remove };
    struct Call
    {
        Operation operation;
        QString key;
        QString secret;
        QPointer<QObject> context;
        SecretCallback done;
    };

    void enqueue(Call call);
    void scheduleAnswers();
    void answerPending();
    SecretAnswer carryOut(const Call& call);

    bool m_Available = true;
    bool m_Refused = false;
    bool m_Held = false;
    bool m_Scheduled = false;
    QVector<Call> m_Pending;
    QHash<QString, QString> m_Secrets;
};

} // namespace Vorn
