#pragma once

#include "vorn/backend/call_record.h"
#include "vorn/backend/chat_record.h"
#include "vorn/backend/contacts/contact_record.h"
#include "vorn/backend/history/record.h"
#include "vorn/backend/occupant_record.h"
#include "vorn/backend/request.h"
#include "vorn/backend/room_record.h"
#include "vorn/backend/sign_in_result.h"

#include <QImage>
#include <QObject>

namespace Vorn {
namespace Backend {

class ConsoleStream;

// One client's connection to a service: what the client platform sends (sign-in, sign-out,
// requests) and every event it applies, whichever back end carries them. A back end's service
// makes it (Service::connectTo); every answer and event arrives later, from the event loop, as a
// signal. The owner deletes it; nothing meant for it arrives any more.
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

    QString address() const { return m_Address; }
    Phase phase() const { return m_Phase; }
    // The account signed in on this connection; empty before.
    QString user() const { return m_User; }

    // A sign-in, answered with signedIn or failed. Only in phase Open. The secret - the password,
    // or for a reconnection what the sign-in before answered as its ticket - never enters a log.
    virtual void signIn(const QString& user, const QString& secret, const QString& configName, bool reconnection) = 0;
    // Answered with signedOut. Only in phase SignedIn.
    virtual void signOut() = 0;
    // A request of the signed-in user, answered with answered() or refused() carrying the id it
    // returns. 0 when nothing can carry it: no answer follows.
    virtual int send(Vorn::Backend::Request::Kind kind, const QVariantMap& payload) = 0;
    // The same with a secret beside the payload, which never enters a log.
    virtual int sendWithSecret(Vorn::Backend::Request::Kind kind, const QVariantMap& payload, const QString& secret)
        = 0;
    // Whether the back end carries requests of that kind (with that payload) at all; a paired
    // connection sends each request to the one of its two that does.
    virtual bool carries(Vorn::Backend::Request::Kind kind, const QVariantMap& payload) const
    {
        Q_UNUSED(kind)
        Q_UNUSED(payload)
        return true;
    }
    // This connection's protocol stream for a debug console (the XMPP back end's); null for a back
    // end without one.
    virtual ConsoleStream* consoleStream() const { return nullptr; }

signals:
    void connected();
    void signedIn(const Vorn::Backend::SignInResult& result);
    // Connecting or signing in failed; the connection is closed.
    void failed(Vorn::Backend::RequestError::Code error);
    // The network went away under an open connection.
    void dropped();
    void closedByService(Vorn::Backend::Connection::CloseReason reason);
    void signedOut();
    // The answers to send().
    void answered(int requestId, const QVariant& result);
    void refused(int requestId, const Vorn::Backend::RequestError& error);

    // Session domain: a sub-session (Sessions::SubSession::Type) went down or came up.
    void subSessionChanged(int type, bool up);
    // Session domain: a sub-session down at sign-in (SignInResult::subSessionsDown) signed in on its own
    // later: what its sign-in carries, as the sign-in result would have carried it (its service, its
    // host, the user's own address on it, the busy lamp and its lines, history; no ticket). Its calls
    // come as callChanged. subSessionChanged up follows.
    void subSessionSignedIn(int type, const Vorn::Backend::SignInResult& details);
    // Session domain: a line of a sub-session's protocol log, for a debug window; the back end
    // redacted its secrets (Backend::LogRedaction).
    void protocolLogged(int type, const QString& line);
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
    // The service holds the user's chat and presence offline on purpose, or no longer.
    void offlineModeChanged(bool offline);
    // History domain.
    void historyAdded(const Vorn::History::Record& record);
    // An entry's read state changed; an entry was deleted.
    void historyChanged(const Vorn::History::Record& record);
    void historyRemoved(const QString& id);
    void messageWaitingChanged(int count);
    // Call-settings domains: a call service (id, state, attributes), the whole list of anywhere
    // locations, the simultaneous-ring state (active, doNotRing, locations) changed on the service;
    // so did alert-all of the anywhere service, or the details of one anywhere location (as
    // Request::FetchAnywhereLocationDetails answers them).
    void callServiceChanged(const QVariantMap& service);
    void anywhereLocationsChanged(const QVariantList& locations);
    void anywhereAlertAllChanged(bool alertAll);
    void anywhereLocationDetailsChanged(const QVariantMap& location);
    void simultaneousRingChanged(const QVariantMap& ring);
    // Rooms domain: the user's rooms and the public rooms as the service lists them now, both whole
    // (a list the sign-in result could not carry yet).
    void roomsListed(
        const QList<Vorn::Backend::RoomRecord>& rooms, const QList<Vorn::Backend::RoomRecord>& publicRooms);
    // Rooms domain: a room left the user's list.
    void roomRemoved(const QString& jid);
    // Rooms domain: a room joined the end of the user's list.
    void roomAdded(const Vorn::Backend::RoomRecord& room);
    // Rooms domain: who is in a room the user joined, whenever that changes.
    void roomOccupantsChanged(const QString& jid, const QList<Vorn::Backend::OccupantRecord>& occupants);
    // Rooms domain: the room refused the user's join (code: a RequestError code), whoever asked.
    void roomJoinRefused(const QString& jid, int code);
    // Rooms domain: a moderator sent the user out of the room.
    void kickedFromRoom(const QString& jid, const QString& kickerName);
    // Rooms domain: a moderator sent an occupant out of a room the user is in; told before the
    // occupants without it.
    void roomOccupantKicked(const QString& jid, const QString& address);
    // Rooms domain: an occupant of a room the user is in was banned from it; told before the
    // occupants without it.
    void roomOccupantBanned(const QString& jid, const QString& address);
    // Rooms domain: a conference participant's muted state, and the conference's lock.
    void conferenceParticipantMuted(int session, const QString& party, bool muted);
    void conferenceLocked(int session, bool locked);
    // Calls domain: a call of the user began or changed; a call ended.
    void callChanged(const Vorn::Backend::CallRecord& call);
    void callEnded(int session);
    // An add-in on the user's computer asks, through the add-ins interface, for a call to the
    // address (a number or an IM address).
    void addinCallRequested(const QString& addin, const QString& address);
    // A call the user placed ends without being answered (a SIP-like code: 486 busy, 603 declined,
    // 480 no answer); callEnded follows.
    void callFailed(int session, int code);
    // A picture of a call's video whose pictures the service's media engine makes
    // (CallRecord::videoFrames): the other party's, or the user's camera's (preview).
    void callVideoFrame(int session, bool preview, const QImage& picture);
    // The user asked for video in a call and it could not start (no camera): the call goes on
    // without it.
    void callVideoFailed(int session);
    // The service handed the call of that session to another party; callEnded follows.
    void callTransferred(int session);
    // The media engine of the service's calls has no sound device to play on or record from
    // (MediaEngine::IMediaHandlerAudio::AvailableAudioDevices); its calls go on without sound.
    void audioDevicesMissing(int available);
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
    // may be new); a message of the user's was delivered or timed out (ChatMessageRecord
    // status flags); the parties typing now; a chat ended (ChatInterface::CloseReason).
    void chatChanged(const Vorn::Backend::ChatRecord& chat);
    void chatMessageReceived(const Vorn::Backend::ChatRecord& chat, const Vorn::Backend::ChatMessageRecord& message);
    void chatMessageStatusChanged(int session, const QString& messageId, int status);
    void chatTypersChanged(int session, const QStringList& typers);
    void chatEnded(int session, int reason);
    // A file transfer began or changed; the next part of an incoming file the user accepted.
    void fileTransferChanged(const Vorn::Backend::FileTransferRecord& transfer);
    // Whether the user can send files now changed (SignInResult::fileSending).
    void fileSendingChanged(bool available);
    void fileTransferData(const QString& id, const QByteArray& chunk);

protected:
    Connection(const QString& address, QObject* parent);

    QString m_Address;
    QString m_User;
    Phase m_Phase = Connecting;
};

} // namespace Backend
} // namespace Vorn
