#pragma once

#include "vorn/actions/action.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/backend/request.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/session_participants_feed.h"
#include "vorn/ivq/ivq_component.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/requests/request_channel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace Vorn {
namespace Actions {
class ActionData;
class Source;
} // namespace Actions
namespace Contacts {
class BlfController;
class IContact;
} // namespace Contacts
namespace Requests {
class RequestChannel;
}

namespace Controllers {

class ChatClosing;
class CommunicationSession;
class ExecutiveHandler;
class FtController;

// Starts and changes the session's communications (calls, chats, video, sharing, conferences,
// transfers) by asking the service over the session's request channel. One per session, a child
// of it.
//
// It receives every triggered action of every provider (after the provider factory) and carries out
// the communication actions (Actions::Action::isCommunicationAction); it ignores the others. The
// parties are the addresses of the source's contacts, history entries and sessions: IM addresses
// for chats, shares and rooms, else the first telephone number, else the IM address. A source with
// none starts nothing. More than groupLimit() parties start nothing and report
// groupCommunicationError(limit, false).
//
// A desktop share needs the user's consent while another share runs (needsConfirmation).
class CommsSessionController : public QObject
{
    Q_OBJECT
public:
    static const int kDefaultGroupLimit = 10;

    CommsSessionController(Requests::RequestChannel* requests, QObject* parent);

    Requests::RequestChannel* getRequestChannel() const;

    int groupLimit() const { return m_GroupLimit; }
    void setGroupLimit(int limit) { m_GroupLimit = limit; }
    // Whether the service accepted a share in this session; it stays true once it has.
    bool isSharing() const { return m_Sharing; }
    // A call the user places goes out on behalf of the handler's executive, when one is chosen.
    void setExecutiveHandler(ExecutiveHandler* handler);
    // Answering a busy-lamp contact picks up its ringing line's call through the busy lamp.
    void setBlfController(Vorn::Contacts::BlfController* blf);
    // The session's file transfers, which files dropped on a chat go to; may be null.
    void setFtController(FtController* transfers);
    FtController* getFtController() const;
    // The telephone service's codes: Pull Call and Retrieve Parked Call from the application's
    // menus (no party of their own) call them.
    void setCallServiceCodes(const QString& retrieveCallParkCode, const QString& callPullCode);
    // The session's calls: a call placed while another is up is confirmed there first; may be null.
    void setCallController(Vorn::MediaEngine::CallControllerBase* media);
    // What makes the sessions' participants models; not owned.
    void setParticipantsFeed(SessionParticipantsFeed* feed) { m_ParticipantsFeed = feed; }
    SessionParticipantsFeed* participantsFeed() const { return m_ParticipantsFeed; }
    // The party of the last call the user placed; empty before the first.
    QString lastDialedNumber() const { return m_LastDialedNumber; }
    // Whether a trigger of the action must be confirmed by the user first.
    bool needsConfirmation(int actionId) const;

    // The request an action sends, or SignIn (no request) for an action it does not carry out.
    static Vorn::Backend::Request::Kind requestKind(int actionId);

    // The communications under way, in creation order.
    const QList<CommunicationSession*>& commsList() const { return m_Sessions; }
    // The first communication, in creation order, with the contact of that id; null for none.
    Q_INVOKABLE Vorn::Controllers::CommunicationSession* getSession(int contactId) const;
    // The communication whose call that is; null for none.
    CommunicationSession* getSession(const Vorn::MediaEngine::CallBasePtr* call) const;
    // The communication of the service's id; null for none.
    CommunicationSession* findSession(int sessionId) const;
    // The communication whose window the user works in last (updateSession); may be null.
    CommunicationSession* currentSession() const;
    // A new communication of the service's id, owned by the controller; prepare (when given) sets
    // it up before sessionCreated announces it. It leaves commsList() when it is destroyed.
    CommunicationSession* createSession(
        int id, bool incoming = false, const std::function<void(CommunicationSession*)>& prepare = {});

    // What the user asks of a communication; each is a request to the service. contactIds are
    // comma-separated contact ids (see Contacts::parseContactIds); nothing is sent without one.
    void addParticipants(CommunicationSession* session, const QString& contactIds, const QString& uri);
    // An empty address hands the call to the party of the session associated for the transfer.
    void transferCall(CommunicationSession* session, const QString& address);
    // The session's chat ends once the service agrees, told whether it leaves messages unread.
    void closeChat(CommunicationSession* session);
    // The chats being closed; a child.
    ChatClosing* chatClosing() const { return m_ChatClosing; }
    // A consultation call to number for a transfer of the session's call; the new session and
    // the first are associated once the service reports the call.
    void createSecondCall(CommunicationSession* session, const QString& number, bool audio);
    // Parks the session's call at the extension (the user's own for an empty one).
    void parkCall(CommunicationSession* session, const QString& extension);
    // Hands an executive's call to another executive (address) or back to its executive.
    void transferToExecutive(CommunicationSession* session, const QString& address);
    // Lets a guest waiting at the room (its address) in, or turns it away.
    void answerGuest(CommunicationSession* session, const QString& roomJid, const QString& guest, bool admit);
    // Brings the other session's call into the session's call: one conference.
    void mergeCalls(CommunicationSession* session, CommunicationSession* other);

    // The names of the dynamic properties a transfer or conference menu entry carries: the
    // session's party and the other session's party (see handleCommsCustomActions()).
    static QString getOriginatorKey();
    static QString getDestinationKey();

public slots:
    void actionTriggered(Vorn::Actions::ActionData& data, Vorn::Actions::Source& source);
    // The user works in that communication's window now.
    void updateSession(Vorn::Controllers::CommunicationSession* session);
    // Something was dropped on a communication's window.
    void droppedOnCommunication();
    // From a transfer (data 29) or conference (data 28) menu entry: the entry's two dynamic
    // properties name the parties of the two sessions.
    void handleCommsCustomActions();
    // From the executive transfer menu: the current session's call goes back to its executive.
    void pushCallToExecutive();

signals:
    // Too many parties: max is the limit, existingSession whether they were to join a running one.
    void groupCommunicationError(int max, bool existingSession);
    // The service accepted a communication the user asked for (kind: Backend::Request::Kind).
    void communicationAccepted(int kind, int sessionId);
    // The service refused it; request is what was asked (its "addresses" name the parties).
    void communicationFailed(int kind, const Vorn::Backend::RequestError& error, const QVariantMap& request);
    // The service refused a call the user's desk phone was to place (Call from Phone).
    void requestIvqCallErrorDialog(Vorn::Ivq::IvqComponent::Error error);
    void sessionCreated(Vorn::Controllers::CommunicationSession* session, bool incoming);
    // The communication is ready to be shown (its window may show now).
    void sessionReady(Vorn::Controllers::CommunicationSession* session);
    // The service would not add these parties (addresses).
    void failedToAddContacts(const QStringList& parties);
    // The user called an emergency number, which this service does not carry.
    void emergencyCallNotification();
    // The service handed the session's call over to another party.
    void callTransferred(Vorn::Controllers::CommunicationSession* session);
    void errorJoiningRoom(const QString& name);
    // A communication asks for a page of the preferences (0 to 5).
    void preferenceActivated(int tab);
    // Relays the user's preference changes to the communications.
    void preferencesChanged();
    // A call placed for an add-in has its session: the user is shown where the program is.
    void handleBackgroundActivationChange();
    void groupChatJoined(const QString& roomJid);

public slots:
    // Joins the chat room's group chat; groupChatJoined follows, or nothing when refused (logged).
    void createGroupChat(const QString& roomJid);
    // A new chat room of the user's ("Add Room"): the service creates it, it joins the rooms list
    // when the service reports it, and its group chat is joined.
    void createChat();
    // A chat with the contacts (their IM addresses; those without one are left out): one-to-one
    // for one contact, else, or always when privateGroup, a private group chat the user owns.
    void createChat(const QList<Vorn::Contacts::IContact*>& contacts, bool privateGroup);
    // A room-join link's room: its chat room is joined and, when it has one, its call placed. The
    // web-collaboration address is only logged: the service offers no web collaboration.
    void createMyRoomSession(const QString& call, const QString& chat, const QString& webcollab);
    // A call to the contacts (their numbers of that key, else the number calls use) of the call
    // type the action says (Call, Call from Phone, Video Call), as an add-in asks for it.
    void createCall(const QList<Vorn::Contacts::ContactPtr>& contacts, Vorn::Contacts::Properties::Key key,
        Vorn::Actions::Action::Id action);

public:
    // Whether the outgoing call whose session is being made now is one createCall() placed (for an
    // add-in); each such call is counted from its request until its session is made or refused.
    bool takeBackgroundPlacement();

private:
    void send(Vorn::Backend::Request::Kind kind, const QVariantMap& payload);
    // A call's media, its party as the last dialled and the executive it goes out for.
    void addCallDetails(QVariantMap& payload, const QStringList& parties, int actionId);
    // The code a party-less Pull Call or parked-call retrieval calls; empty for other actions.
    QString serviceCode(int actionId) const;
    void forget(QObject* session);
    void sendForSession(CommunicationSession* session, Vorn::Backend::Request::Kind kind, QVariantMap payload);

    QPointer<Requests::RequestChannel> m_Requests;
    QPointer<Vorn::MediaEngine::CallControllerBase> m_Media;
    QList<CommunicationSession*> m_Sessions;
    ChatClosing* m_ChatClosing;
    int m_GroupLimit = kDefaultGroupLimit;
    bool m_Sharing = false;
    // createCall() is sending; its calls asked and not yet made.
    bool m_PlacingInBackground = false;
    int m_BackgroundCalls = 0;
    QString m_LastDialedNumber;
    QPointer<ExecutiveHandler> m_Executive;
    QPointer<Vorn::Contacts::BlfController> m_Blf;
    QPointer<SessionParticipantsFeed> m_ParticipantsFeed;
    QPointer<CommunicationSession> m_Current;
    QPointer<FtController> m_FtController;
    QString m_RetrieveCallParkCode;
    QString m_CallPullCode;
};

} // namespace Controllers
} // namespace Vorn
