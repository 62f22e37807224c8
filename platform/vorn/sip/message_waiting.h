#pragma once

#include <QObject>
#include <QString>

namespace Vorn::Sip {

class Core;
class Subscription;

// The user's voice messages not yet heard, as the server tells them: a subscription to the account's
// own message-summary events (RFC 3842), whose every NOTIFY with a count (newVoiceMessages) sets it.
// A server that refuses the subscription (no presence server) leaves the count at 0 for the
// session; one that ends it is subscribed to again at the next start().
class MessageWaiting : public QObject
{
    Q_OBJECT
public:
    MessageWaiting(Core& core, QObject* parent);
    ~MessageWaiting() override;

    // Subscribes for the account ("sip:alice@example.org") unless a subscription is under way.
    void start(const QString& account);
    int count() const { return m_Count; }

signals:
    void countChanged(int count);

private:
    void onNotified(const QByteArray& body);

    Core& m_Core;
    Subscription* m_Subscription = nullptr; // a child
    bool m_Refused = false;
    int m_Count = 0;
};

} // namespace Vorn::Sip
