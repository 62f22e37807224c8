/*
 * Applies the connection's chat reports to communication sessions and the chats they hold. Records
 * from load and apply go through sessionFor, which creates the session, adds a chat to it or
 * updates the chat it has; a message for an unknown chat goes from receive straight to makeChat.
 * makeChat builds each XmppChat and joins it to the request channel, rooms, history, contact and
 * roles. Statuses and typers find their chat by session id, room events by address. end clears the
 * chat bit and deletes a session with nothing else left.
 */
#include "vorn/controllers/chat_endpoint.h"

#include "vorn/backend/connection.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_history.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/controllers/xmpp_chat.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/chat_model.h"
#include "vorn/services/xmpp/xmpp_jid_validator.h"
#include "zu/core/logging/logging.h"

#include <QSet>

namespace Vorn {
namespace Controllers {

// The one ChatHistory is a child of this object, and makeChat gives it to each chat.
ChatEndpoint::ChatEndpoint(CommsSessionController* controller, Contacts::Contacts* contacts, QObject* parent)
    : QObject(parent)
    , m_Controller(controller)
    , m_Contacts(contacts)
    , m_History(new ChatHistory(this))
{
}

void ChatEndpoint::setXmppChatController(XmppChatController* controller)
{
    // Cuts only what the previous controller sends to this object, so its room events no longer
    // reach the chats through here.
    if (m_Rooms)
        disconnect(m_Rooms, nullptr, this, nullptr);
    m_Rooms = controller;
    if (!controller)
        return;
    // What happens to a room reaches the room's chat, when there is one.
    connect(controller, &XmppChatController::roomJoinFailed, this,
        [this](const QString& jid, ChatError::ChatRoomJoinError error) {
            if (XmppChat* chat = chatWith(jid))
                chat->notifyAuthorizationFailed(error);
        });
    connect(controller, &XmppChatController::roomJoinCanceled, this, [this](const QString& jid) {
        if (XmppChat* chat = chatWith(jid))
            chat->end();
    });
    connect(controller, &XmppChatController::kickedFromRoom, this, [this](const QString& jid, const QString& kicker) {
        if (XmppChat* chat = chatWith(jid))
            chat->notifyKicked(kicker);
    });
}

void ChatEndpoint::setCommsDb(Databases::Comms* database)
{
    m_History->setCommsDb(database);
}

void ChatEndpoint::attach(Backend::Connection* connection)
{
    // The handles are kept so that exactly these connections can be cut. Attaching again without
    // this would deliver each message twice, and a null connection simply detaches.
    for (const QMetaObject::Connection& old : qAsConst(m_Connections))
        disconnect(old);
    m_Connections.clear();
    if (!connection)
        return;
    m_Connections = {
        connect(connection, &Backend::Connection::chatChanged, this, &ChatEndpoint::apply),
        connect(connection, &Backend::Connection::chatMessageReceived, this, &ChatEndpoint::receive),
        connect(connection, &Backend::Connection::chatMessageStatusChanged, this, &ChatEndpoint::messageStatusChanged),
        connect(connection, &Backend::Connection::chatTypersChanged, this, &ChatEndpoint::typersChanged),
        connect(connection, &Backend::Connection::chatEnded, this, &ChatEndpoint::end),
        // A room destroyed leaves its chat with nobody to talk to.
        connect(connection, &Backend::Connection::roomRemoved, this,
            [this](const QString& jid) {
                if (XmppChat* chat = chatWith(jid))
                    chat->setRoomNotExistent(true);
            }),
    };
}

void ChatEndpoint::load(const QList<Backend::ChatRecord>& chats)
{
    QSet<int> current;
    for (const Backend::ChatRecord& chat : chats) {
        current.insert(chat.session);
        bool created = false;
        // Unlike apply, this neither accepts the chat nor emits sessionReady, so the chats of a
        // sign-in are brought up to date without being put forward.
        sessionFor(chat, &created);
    }
    if (!m_Controller)
        return;
    // Ids are gathered first because end changes the sessions being looped over. With 4 and 5
    // reported while 4, 5 and 6 hold chats, 6 is ended as ClosedByService.
    QList<int> ended;
    for (const CommunicationSession* session : m_Controller->commsList()) {
        if (session->getChatInterface() && !current.contains(session->getId()))
            ended.append(session->getId());
    }
    for (int id : ended)
        end(id, ChatInterface::ClosedByService);
}

XmppChat* ChatEndpoint::chatOf(int sessionId) const
{
    const CommunicationSession* session = m_Controller ? m_Controller->findSession(sessionId) : nullptr;
    // qobject_cast passes null through, so an unknown session, one without a chat and one with
    // another kind of chat all give null.
    return session ? qobject_cast<XmppChat*>(session->getChatInterface()) : nullptr;
}

XmppChat* ChatEndpoint::chatWith(const QString& address) const
{
    if (!m_Controller)
        return nullptr;
    for (const CommunicationSession* session : m_Controller->commsList()) {
        auto* chat = qobject_cast<XmppChat*>(session->getChatInterface());
        // Case is ignored in the address, and the first match in the list's order wins.
        if (chat && chat->getAddress().compare(address, Qt::CaseInsensitive) == 0)
            return chat;
    }
    return nullptr;
}

Contacts::IContact* ChatEndpoint::partyOf(const Backend::ChatRecord& chat, QObject* owner) const
{
    // A group has no single party; applyRoles may give its session the room owner as contact
    // instead.
    if (chat.group || !m_Contacts || chat.address.isEmpty())
        return nullptr;
    if (Contacts::IContact* contact = m_Contacts->getContactByAddress(chat.address))
        return contact;
    // Someone outside the user's list: a temporary contact of the session's.
    Contacts::IContact* contact = m_Contacts->createContact(-1);
    // The parent ties the temporary contact's life to owner. A stored contact, returned above, is
    // not reparented.
    contact->setParent(owner);
    contact->setTemporary(true);
    contact->setJid(chat.address);
    // The address stands in for a missing name, and it cannot be empty after the check at the top.
    contact->setPropertyValue(Contacts::Properties::DisplayName, chat.name.isEmpty() ? chat.address : chat.name);
    return contact;
}

QString ChatEndpoint::inviterOf(const Backend::ChatRecord& chat) const
{
    if (!chat.group || !chat.incoming || chat.participants.isEmpty())
        return QString();
    // The first participant is taken as the inviter; an unknown contact, or one without a name, is
    // shown by address.
    const QString address = chat.participants.constFirst();
    const Contacts::IContact* contact = m_Contacts ? m_Contacts->getContactByAddress(address) : nullptr;
    return contact && !contact->getUiName().isEmpty() ? contact->getUiName() : address;
}

XmppChat* ChatEndpoint::makeChat(CommunicationSession* session, const Backend::ChatRecord& chat)
{
    // The chat gets its rooms, history and inviter before setChat, so the session receives one
    // already set up.
    auto* xmppChat = new XmppChat(chat, m_Controller ? m_Controller->getRequestChannel() : nullptr, m_OwnAddress);
    xmppChat->setXmppChatController(m_Rooms);
    xmppChat->setHistory(m_History);
    xmppChat->setInviter(inviterOf(chat));
    if (chat.group && m_Rooms)
        m_Rooms->addRoomChat(xmppChat);
    session->setChat(xmppChat);
    // A session that came with a contact, from a call for instance, keeps it.
    if (!session->getContact())
        session->setContact(partyOf(chat, session));
    // Comes after the contact is set, because for a group it fills the contact in only where none
    // is there.
    applyRoles(session, chat);
    return xmppChat;
}

Contacts::IContact* ChatEndpoint::myRoomOwner(const QString& roomJid) const
{
    // An empty address must stop here: it would equal the empty MyRoomChatAddress of a contact
    // without a room, and that contact would pass for the owner.
    if (!m_Contacts || roomJid.trimmed().isEmpty())
        return nullptr;
    const auto owns = [&roomJid](Contacts::IContact* contact) {
        return contact
            && contact->getPropertyValue(Contacts::Properties::MyRoomChatAddress)
                   .toString()
                   .compare(roomJid.trimmed(), Qt::CaseInsensitive)
            == 0;
    };
    // The user's own contact is tried first, so it wins should another carry the same room
    // address.
    if (owns(m_Contacts->getOwnContact()))
        return m_Contacts->getOwnContact();
    for (Contacts::IContact* contact : m_Contacts->getContacts())
        if (owns(contact))
            return contact;
    return nullptr;
}

void ChatEndpoint::applyRoles(CommunicationSession* session, const Backend::ChatRecord& chat) const
{
    if (!chat.group)
        return;
    Contacts::IContact* owner = myRoomOwner(chat.address);
    CommunicationSession::Roles roles;
    roles.myRoom = owner != nullptr;
    // The leading test of owner matters: without it, no owner and no own contact would compare as
    // equal nulls and make this true.
    roles.ownMyRoom = owner && owner == (m_Contacts ? m_Contacts->getOwnContact() : nullptr);
    // setRoles takes the roles as a whole, so the one the record says nothing about is carried
    // over from the session.
    roles.allowedToInvite = session->isAllowedToInvite();
    roles.sessionOwner = chat.roomOwner;
    if (owner && !session->getContact())
        session->setContact(owner);
    // allowedToInvite was just read from the session and cannot differ, so three comparisons are
    // enough to skip a needless setRoles.
    if (roles.myRoom != session->isMyRoomSession() || roles.ownMyRoom != session->isOwnMyRoomSession()
        || roles.sessionOwner != session->isSessionOwner())
        session->setRoles(roles);
}

// created reports a new session, not a new chat: it stays false when a chat is added to a session
// that exists already.
CommunicationSession* ChatEndpoint::sessionFor(const Backend::ChatRecord& chat, bool* created)
{
    *created = false;
    if (!m_Controller)
        return nullptr;
    // A group chat gives ChatState and GroupState together, any other chat ChatState alone; the
    // bits are added to those the session has.
    const uint bits = CommunicationSession::ChatState | (chat.group ? uint(CommunicationSession::GroupState) : 0u);
    CommunicationSession* session = m_Controller->findSession(chat.session);
    if (!session) {
        *created = true;
        // Those who hear of the session find its party and its chat already there.
        return m_Controller->createSession(
            chat.session, chat.incoming, [this, &chat, bits](CommunicationSession* made) {
                makeChat(made, chat);
                made->setState(made->getState() | bits);
            });
    }
    auto* current = qobject_cast<XmppChat*>(session->getChatInterface());
    // The session is there without an XmppChat, for instance for a call, so the chat is added to
    // it.
    if (!current) {
        makeChat(session, chat);
        session->setState(session->getState() | bits);
    } else {
        current->apply(chat);
        current->setInviter(inviterOf(chat));
        applyRoles(session, chat);
    }
    return session;
}

void ChatEndpoint::apply(const Backend::ChatRecord& chat)
{
    bool created = false;
    QPointer<CommunicationSession> session = sessionFor(chat, &created);
    // An incoming chat is only updated; what follows is for chats the user started.
    if (!session || chat.incoming || !m_Controller)
        return;
    // The user asked for this chat (again): its window may show.
    if (XmppChat* xmppChat = chatOf(chat.session))
        xmppChat->accept();
    // created limits this to the report that made the session, so later changes of the room do not
    // ask for its configuration again.
    if (chat.group && chat.createdByUser && created)
        if (XmppChat* xmppChat = chatOf(chat.session)) {
            xmppChat->getChatModel()->requestAddUsersInfo();
            // A named room the user has just made is configured before anyone else comes: its
            // form opens the configuration in create mode.
            using Services::Xmpp::XmppJidValidator;
            if (XmppJidValidator::getRoomType(chat.address) == XmppJidValidator::NamedRoom)
                xmppChat->requestRoomConfiguration();
        }
    // Runs for each report of a chat that is not incoming, not only for the first.
    emit m_Controller->sessionReady(session);
}

void ChatEndpoint::receive(const Backend::ChatRecord& chat, const Backend::ChatMessageRecord& message)
{
    if (!m_Controller)
        return;
    CommunicationSession* session = m_Controller->findSession(chat.session);
    if (auto* xmppChat = session ? qobject_cast<XmppChat*>(session->getChatInterface()) : nullptr) {
        // A known chat takes just the message; the record that came with it is not applied.
        xmppChat->receiveMessage(message);
        return;
    }
    // A new chat arrives with its first message, so that its notice can show it.
    const auto prepare = [this, &chat, &message](CommunicationSession* target) {
        // Both records are captured by reference, so prepare has to run before receive returns.
        // The message goes in before the state bits are set, so whoever reacts to the state finds
        // it there.
        makeChat(target, chat)->receiveMessage(message);
        target->setState(target->getState() | CommunicationSession::ChatState
            | (chat.group ? uint(CommunicationSession::GroupState) : 0u));
    };
    // A session without a chat gains one in place; otherwise a session is created as incoming,
    // whatever the record's own flag says.
    if (session)
        prepare(session);
    else
        m_Controller->createSession(chat.session, true, prepare);
}

void ChatEndpoint::messageStatusChanged(int sessionId, const QString& messageId, int status)
{
    // A status for a chat that has gone meanwhile finds nothing and is dropped.
    if (XmppChat* chat = chatOf(sessionId))
        chat->applyMessageStatus(messageId, status);
}

void ChatEndpoint::typersChanged(int sessionId, const QStringList& typers)
{
    if (XmppChat* chat = chatOf(sessionId))
        chat->applyTypers(typers);
}

void ChatEndpoint::end(int sessionId, int reason)
{
    CommunicationSession* session = m_Controller ? m_Controller->findSession(sessionId) : nullptr;
    if (!session)
        return;
    // The chat is finished while the session still counts as having one; the bit goes afterwards.
    if (auto* chat = qobject_cast<XmppChat*>(session->getChatInterface()))
        chat->finish(reason);
    // GroupState may remain, and the test below leaves it out: chat and group becomes group alone,
    // which counts as nothing left, while a call still up keeps the session.
    session->setState(session->getState() & ~uint(CommunicationSession::ChatState));
    // Nothing left of the communication: it leaves the lists.
    if ((session->getState() & ~uint(CommunicationSession::GroupState)) == 0)
        session->deleteLater();
}

} // namespace Controllers
} // namespace Vorn
