#pragma once

#include "vorn/sessions/request_channel.h"
#include "vorn/sim/request.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace Vorn {
namespace Actions {
class ActionData;
class Source;
} // namespace Actions
namespace Contacts {
class BlfController;
}
namespace Sessions {
class RequestChannel;
}

namespace Controllers {

class CommunicationSession;
class ExecutiveHandler;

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

    CommsSessionController(Sessions::RequestChannel* requests, QObject* parent);

    Sessions::RequestChannel* getRequestChannel() const;

    int groupLimit() const { return m_GroupLimit; }
    void setGroupLimit(int limit) { m_GroupLimit = limit; }
    // Whether the service accepted a share in this session; it stays true once it has.
    bool isSharing() const { return m_Sharing; }
    // A call the user places goes out on behalf of the handler's executive, when one is chosen.
    void setExecutiveHandler(ExecutiveHandler* handler);
    // Answering a busy-lamp contact picks up its ringing line's call through the busy lamp.
    void setBlfController(Vorn::Contacts::BlfController* blf);
    // The party of the last call the user placed; empty before the first.
    QString lastDialedNumber() const { return m_LastDialedNumber; }
    // Whether a trigger of the action must be confirmed by the user first.
    bool needsConfirmation(int actionId) const;

    // The request an action sends, or SignIn (no request) for an action it does not carry out.
    static Vorn::Sim::Request::Kind requestKind(int actionId);

    // The communications under way, in creation order.
    const QList<CommunicationSession*>& commsList() const { return m_Sessions; }
    // The first communication, in creation order, with the contact of that id; null for none.
    Q_INVOKABLE Vorn::Controllers::CommunicationSession* getSession(int contactId) const;
    // A new communication of the service's id, owned by the controller; announced by
    // sessionCreated. It leaves commsList() when it is destroyed.
    CommunicationSession* createSession(int id, bool incoming = false);

    // What the user asks of a communication; each is a request to the service. contactIds are
    // comma-separated contact ids (see Contacts::parseContactIds); nothing is sent without one.
    void addParticipants(CommunicationSession* session, const QString& contactIds, const QString& uri);
    // An empty address hands the call to the party of the session associated for the transfer.
    void transferCall(CommunicationSession* session, const QString& address);
    // The session's chat ends once the service agrees.
    void closeChat(CommunicationSession* session);

public slots:
    void actionTriggered(Vorn::Actions::ActionData& data, Vorn::Actions::Source& source);

signals:
    // Too many parties: max is the limit, existingSession whether they were to join a running one.
    void groupCommunicationError(int max, bool existingSession);
    // The service accepted a communication the user asked for (kind: Sim::Request::Kind).
    void communicationAccepted(int kind, int sessionId);
    void communicationFailed(int kind, const Vorn::Sim::RequestError& error);
    void sessionCreated(Vorn::Controllers::CommunicationSession* session, bool incoming);
    // A communication asks for a page of the preferences (0 to 5).
    void preferenceActivated(int tab);
    // Relays the user's preference changes to the communications.
    void preferencesChanged();

public slots:
    // Joins the chat room's group chat; groupChatJoined follows, or nothing when refused (logged).
    void createGroupChat(const QString& roomJid);
    // A new chat room of the user's ("Add Room"): the service creates it, it joins the rooms list
    // when the service reports it, and its group chat is joined.
    void createChat();
    // A room-join link's room: its chat room is joined and, when it has one, its call placed. The
    // web-collaboration address is only logged: the service offers no web collaboration.
    void createMyRoomSession(const QString& call, const QString& chat, const QString& webcollab);

signals:
    void groupChatJoined(const QString& roomJid);

private:
    static QStringList partiesOf(const Vorn::Actions::Source& source, bool imOnly);
    void send(Vorn::Sim::Request::Kind kind, const QVariantMap& payload);
    void forget(QObject* session);

    QPointer<Sessions::RequestChannel> m_Requests;
    QList<CommunicationSession*> m_Sessions;
    int m_GroupLimit = kDefaultGroupLimit;
    bool m_Sharing = false;
    QString m_LastDialedNumber;
    QPointer<ExecutiveHandler> m_Executive;
    QPointer<Vorn::Contacts::BlfController> m_Blf;
};

} // namespace Controllers
} // namespace Vorn
