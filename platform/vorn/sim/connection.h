#pragma once

#include "vorn/contacts/contact_record.h"
#include "vorn/history/record.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sim/call_record.h"
#include "vorn/sim/chat_record.h"
#include "vorn/sim/occupant_record.h"
#include "vorn/sim/request.h"
#include "vorn/sim/sign_in_result.h"

#include <QImage>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Sim {

class Service;

// One client's connection to the simulated service. Made by Service::connectTo; every answer
// arrives later, from the event loop, as a signal. The owner deletes it; the service then
// forgets it, and nothing meant for it arrives any more.
class Connection : public QObject
{
    Q_OBJECT
public:
    enum Phase {
        Connecting = 0,
        Open = 1, // connected, not signed in
        SignedIn = 2,
        Closed = 3, // refused, dropped, closed by the service or signed out
    };
    Q_ENUM(Phase)

    // Why the service ended a signed-in connection.
    enum CloseReason {
        ForcedLogout = 0, // the user signed in from another client
        CredentialsChanged = 1, // the user's password changed on the service
    };
    Q_ENUM(CloseReason)

    ~Connection() override;

    QString address() const { return m_Address; }
    Phase phase() const { return m_Phase; }
    // The account signed in on this connection; empty before.
    QString user() const { return m_User; }

    // A SignIn request, answered with signedIn or failed. Only in phase Open. The secret - the
    // password, or for a reconnection the ticket of the sign-in before - goes to the service beside
    // the request, so that it never enters the request log.
    void signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection);
    // A SignOut request, answered with signedOut. Only in phase SignedIn.
    void signOut();
    // A request of the signed-in user, answered with answered() or refused() carrying the id it
    // returns. 0 when the service is gone: no answer follows.
    int send(Vorn::Sim::Request::Kind kind, const QVariantMap& payload);
    // The same with a secret beside the payload, which never enters the request log.
    int sendWithSecret(Vorn::Sim::Request::Kind kind, const QVariantMap& payload, const QString& secret);

signals:
    void connected();
    void signedIn(const Vorn::Sim::SignInResult& result);
    // Connecting or signing in failed; the connection is closed.
    void failed(Vorn::Sessions::SessionManagerBase::Error error);
    // The network went away under an open connection.
    void dropped();
    void closedByService(Vorn::Sim::Connection::CloseReason reason);
    void signedOut();
    // The answers to send().
    void answered(int requestId, const QVariant& result);
    void refused(int requestId, const Vorn::Sim::RequestError& error);

    // Session domain: a sub-session (Sessions::SubSession::Type) went down or came up.
    void subSessionChanged(int type, bool up);
    // Contacts domain: the signed-in user's list changed on the service.
    void contactUpdated(const Vorn::Contacts::ContactRecord& contact);
    void contactRemoved(int id);
    void groupAdded(const QString& name);
    void groupRemoved(const QString& name);
    void groupRenamed(const QString& name, const QString& newName);
    // The user's group now stands at that position (0 the first) of the user's groups.
    void groupMoved(const QString& name, int position);
    // Presence domain: a contact's presence changed; id 0 is the user's own.
    void presenceChanged(int contactId, int state, const QString& statusText);
    // The user's published location changed (Utils::Location::Info as a map), and where the
    // network puts the user's connection now (an IP address and the place it belongs to).
    void ownLocationChanged(const QVariantMap& location);
    void networkLocationChanged(const QVariantMap& location);
    // A contact's picture changed (PNG data, empty for none); id 0 is the user's own.
    void avatarChanged(int contactId, const QByteArray& image);
    // History domain.
    void historyAdded(const Vorn::History::Record& record);
    // An entry's read state changed; an entry was deleted.
    void historyChanged(const Vorn::History::Record& record);
    void historyRemoved(const QString& id);
    void messageWaitingChanged(int count);
    // Call-settings domains: a call service (id, state, attributes), the whole list of anywhere
    // locations, the simultaneous-ring state (active, locations) changed on the service.
    void callServiceChanged(const QVariantMap& service);
    void anywhereLocationsChanged(const QVariantList& locations);
    void simultaneousRingChanged(const QVariantMap& ring);
    // Rooms domain: a room left the user's list.
    void roomRemoved(const QString& jid);
    // Rooms domain: a room joined the end of the user's list.
    void roomAdded(const Vorn::Sim::RoomRecord& room);
    // Rooms domain: who is in a room the user joined, whenever that changes.
    void roomOccupantsChanged(const QString& jid, const QList<Vorn::Sim::OccupantRecord>& occupants);
    // Rooms domain: the room refused the user's join (code: a RequestError code), whoever asked.
    void roomJoinRefused(const QString& jid, int code);
    // Rooms domain: a moderator sent the user out of the room.
    void kickedFromRoom(const QString& jid, const QString& kickerName);
    // Rooms domain: a moderator sent an occupant out of a room the user is in; told before the
    // occupants without it.
    void roomOccupantKicked(const QString& jid, const QString& address);
    // Rooms domain: a conference participant's muted state, and the conference's lock.
    void conferenceParticipantMuted(int session, const QString& party, bool muted);
    void conferenceLocked(int session, bool locked);
    // Calls domain: a call of the user began or changed; a call ended.
    void callChanged(const Vorn::Sim::CallRecord& call);
    void callEnded(int session);
    // A call the user placed ends without being answered (a SIP-like code: 486 busy, 603 declined,
    // 480 no answer); callEnded follows.
    void callFailed(int session, int code);
    // The service handed the call of that session to another party; callEnded follows.
    void callTransferred(int session);
    // A conference could not take a party in (a SIP-like code: 403 refused, 486 busy, ...).
    void conferenceJoinFailed(int session, int code, const QString& party);
    // Share domain: a desktop share of that session is offered, changed or ended (see
    // ShareDomain::Share::toMap); a frame of its presenter's desktop for a user who watches; someone
    // joined or left the share the user owns.
    void shareChanged(const QVariantMap& share);
    void shareFrame(int session, const QImage& frame);
    void shareUserJoined(int session, const QString& name, bool joined);
    // Prompts domain: the user must accept the emergency-calling disclaimer; a new version of the
    // program is out (mandatory: the old one may no longer be used); the client is to test its
    // HTTP connectivity (and its proxy) against url.
    void disclaimerRequired();
    void newVersionAvailable(bool mandatory, const QString& url);
    void connectivityTestRequested(const QString& url);
    // The days until the user's service-interface password expires (negative: expired).
    void credentialsDaysLeft(int days);
    // Busy-lamp domain: a monitored line is new or changed (see BlfDomain::Line::toMap); a line
    // is no longer monitored.
    void busyLampLineChanged(const QVariantMap& line);
    void busyLampLineRemoved(int id);
    // Presence-requests domain: someone asks to see the user's presence (jid, name); a request
    // was answered and is gone.
    void presenceRequestAdded(const QVariantMap& request);
    void presenceRequestRemoved(const QString& jid);
    // Chat domain: a chat of the user began or changed; a message came in (with its chat, which
    // may be new); a message of the user's was delivered or timed out (Data::Message::Data
    // status flags); the parties typing now; a chat ended (ChatInterface::CloseReason).
    void chatChanged(const Vorn::Sim::ChatRecord& chat);
    void chatMessageReceived(const Vorn::Sim::ChatRecord& chat, const Vorn::Sim::ChatMessageRecord& message);
    void chatMessageStatusChanged(int session, const QString& messageId, int status);
    void chatTypersChanged(int session, const QStringList& typers);
    void chatEnded(int session, int reason);
    // A file transfer began or changed; the next part of an incoming file the user accepted.
    void fileTransferChanged(const Vorn::Sim::FileTransferRecord& transfer);
    void fileTransferData(const QString& id, const QByteArray& chunk);

private:
    friend class Service;
    Connection(Service* service, const QString& address, QObject* parent);

    QPointer<Service> m_Service;
    QString m_Address;
    QString m_User;
    Phase m_Phase = Connecting;
};

} // namespace Sim
} // namespace Vorn
