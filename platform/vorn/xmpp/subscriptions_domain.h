#pragma once

#include "vorn/xmpp/domain.h"

#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QVariantMap>

class QXmppPresence;
class QXmppRosterManager;

namespace Vorn {
namespace Xmpp {

// Presence subscription requests: another user asks to see the user's presence. Each one waiting
// is a presence request (maps of "jid" and "name", the nickname the asker sent, XEP-0172) in the
// sign-in result or presenceRequestAdded;
// it goes with presenceRequestRemoved when answered or withdrawn. A sender outside the roster has an
// allowance of requests a minute (Domain::admitFrom), and at most MaxStrangersWaiting requests of
// senders outside the roster wait at once in the run (Account::strangersAsking); one over either is
// dropped (the server keeps it and hands it over again at a later sign-in). A request the run has
// shown and the user not answered keeps its place: when the server hands it over again after a
// reconnection it counts against no allowance, and those the server no longer hands over (answered
// from another client) give their places up once the hand-over is past (MessageTimes::StoredDeliveryMs
// after the sign-in).
//
// AcceptPresenceRequest allows it and, as the simulated service does, puts the asker on the
// user's list and asks for the asker's presence in turn; DenyPresenceRequest refuses it;
// BlockPresenceRequest blocks the asker on the server (XEP-0191 blocking) and refuses it - Refused,
// with the request still waiting, where the server offers no blocking. NotFound for a JID that
// asks nothing.
class SubscriptionsDomain : public Domain
{
    Q_OBJECT
public:
    static constexpr int MaxStrangersWaiting = 50;

    explicit SubscriptionsDomain(DomainHost& connection);

    QList<Vorn::Backend::Request::Kind> kinds() const override;
    void handle(int id, Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret) override;
    void fillSignIn(Vorn::Backend::SignInResult& result) override;
    void onSignedIn() override;

private:
    void accept(const QString& jid);
    void block(int id, const QString& jid);
    // Takes the request of jid out, told once signed in.
    void remove(const QString& jid);
    int indexOf(const QString& jid) const;
    // Whether a request of a sender outside the roster (its bare JID, lower case) may wait.
    bool admitStranger(const QString& key);
    void onPresence(const QXmppPresence& presence);

    QXmppRosterManager* m_Roster;
    QList<QVariantMap> m_Waiting;
    bool m_FullLogged = false;
    QElapsedTimer m_SignedInFor;
    bool m_SignedIn = false;
    // The requests the sign-in result carried; those that came after it are told once signed in.
    QSet<QString> m_InResult;
};

} // namespace Xmpp
} // namespace Vorn
