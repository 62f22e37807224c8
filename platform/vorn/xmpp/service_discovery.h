#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QXmppDiscoveryIq.h>
#include <functional>

namespace Vorn {
namespace Xmpp {

class IqRequests;

// What the server and the user's account offer (XEP-0030), asked once per connection as its
// stream comes up: the server's features, its items (services) with what each says it is, and the
// account's own features and identities (message archive, personal eventing). Every domain reads
// this one answer; none asks again.
//
// Only the items the user's own server lists are asked, and each answer counts only from whom the
// question went to (IqRequests). A question the server leaves unanswered for boundMs() holds
// nothing up: what it would have told is absent. ownAnswered() follows from the event loop once
// the server and the account have answered for themselves (features, identities, the list of
// items): those questions go out with the stream, so the server answers them before its work on
// the first presence. finished() follows once the items have answered too, which a server busy
// with that presence (probing a long roster) may leave for seconds.
class ServiceDiscovery : public QObject
{
    Q_OBJECT
public:
    ServiceDiscovery(IqRequests& iqs, QObject* parent);

    static int boundMs();

    // Asks the server (domain) and the account (its bare JID). Once.
    void start(const QString& domain, const QString& account);
    bool isFinished() const { return m_Finished; }

    // From ownAnswered() on.
    bool serverOffers(const QString& feature) const { return m_Server.features().contains(feature); }
    bool accountOffers(const QString& feature) const { return m_Account.features().contains(feature); }
    bool accountIs(const QString& category, const QString& type) const;
    // From finished() on: what each of the server's items answered, in the server's order; those
    // that did not answer are left out.
    const QList<QXmppDiscoveryIq>& services() const { return m_Services; }
    // The first of those with that identity; empty when none has it.
    QString service(const QString& category, const QString& type) const;

signals:
    void ownAnswered();
    void finished();

private:
    // Asks; then hears the answer (an empty one for a refusal or none).
    void ask(
        const QString& jid, QXmppDiscoveryIq::QueryType type, const std::function<void(const QXmppDiscoveryIq&)>& then);
    void onItems(const QXmppDiscoveryIq& items);
    // Tells ownAnswered() once the three own questions are answered (or the bound has passed).
    void ownAnsweredIfDone();
    void finish();

    IqRequests& m_Iqs;
    QString m_Domain;
    int m_Asked = 0; // questions not yet answered
    int m_OwnAsked = 0; // of them, the server's and the account's own
    bool m_OwnAnswered = false;
    QXmppDiscoveryIq m_Server;
    QXmppDiscoveryIq m_Account;
    QStringList m_Items; // the server's items asked, in its order
    QList<QXmppDiscoveryIq> m_Services;
    QTimer m_Bound;
    bool m_Started = false;
    bool m_Finished = false;
};

} // namespace Xmpp
} // namespace Vorn
