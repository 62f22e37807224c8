#pragma once

#include "vorn/backend/request.h"
#include "vorn/backend/sign_in_result.h"
#include "vorn/xmpp/stranger_limits.h"

#include <QList>
#include <QObject>

class QXmppClient;

namespace Vorn {
namespace Xmpp {

class Account;
class DomainHost;

// One area of what the XMPP back end carries (roster, chat, rooms, ...), living as long as its
// connection. It answers the request kinds it lists through the connection's answer() and refuse(),
// and emits the connection's events.
class Domain : public QObject
{
    Q_OBJECT
public:
    explicit Domain(DomainHost& connection);

    virtual QList<Vorn::Backend::Request::Kind> kinds() const = 0;
    // Whether the domain answers this request: one of kinds(), or one its payload makes the
    // domain's (a chat with several parties is a room's). The first domain that takes it answers.
    virtual bool takes(Vorn::Backend::Request::Kind kind, const QVariantMap& payload) const
    {
        Q_UNUSED(payload)
        return kinds().contains(kind);
    }
    // A request of one of kinds(); answered later with connection().answer(id, ...) or refuse().
    virtual void handle(int id, Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret)
        = 0;
    // The stream is up and authenticated: adds the domain's part to the sign-in result. Called
    // before signedIn(); a domain that must ask the server first says so with isReady().
    virtual void fillSignIn(Vorn::Backend::SignInResult& result) { Q_UNUSED(result) }
    // Whether the domain has what fillSignIn needs; when false, it calls connection().domainReady()
    // once it has.
    virtual bool isReady() const { return true; }
    // The stream was authenticated; asks the server for what fillSignIn needs.
    virtual void onStreamReady() { }
    // The connection's one service discovery has the server's and the account's own answers
    // (DomainHost::discovery), before the sign-in ends.
    virtual void onFeaturesDiscovered() { }
    // The discovery has the answers of the server's services too: before the sign-in ends or, on a
    // server slow to answer them, after it; what the domain learns then it tells as events.
    virtual void onServicesDiscovered() { }
    // Whether a request of kind needs what the services answer: until then the connection holds it.
    virtual bool waitsForServices(Vorn::Backend::Request::Kind kind) const
    {
        Q_UNUSED(kind)
        return false;
    }
    // After signedIn() has been delivered.
    virtual void onSignedIn() { }

protected:
    DomainHost& connection() const { return m_Connection; }
    QXmppClient& client() const;
    Account& account() const;
    // Whether bareJid (lower case) is one of the user's own contacts (an entry of the roster).
    bool isContact(const QString& bareJid) const;
    // Whether an item of kind from bareJid (lower case) goes on: always from the user's own contacts,
    // from anyone else within the account's StrangerLimits.
    bool admitFrom(const QString& bareJid, StrangerLimits::Kind kind) const;
    // A one-to-one chat began: the user's history gets its entry (ChatHistory).
    void tellChatBegun(const Vorn::Backend::ChatRecord& chat) const;

private:
    DomainHost& m_Connection;
};

} // namespace Xmpp
} // namespace Vorn
