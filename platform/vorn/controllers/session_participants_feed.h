#pragma once

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Contacts {
class Contacts;
}
namespace Models {
class CommsSessionParticipants;
}
namespace Requests {
class RequestChannel;
}
namespace Backend {
class Connection;
}
namespace Controllers {

class CommunicationSession;
class XmppChatController;

// Makes each session's participants model and keeps it fed: the room's occupants (from the chat
// controller) for a group chat, the other party of a one-to-one chat, the call's conference parties,
// who is in the desktop share, and the conference participants' muted state and the conference lock
// the service reports.
class SessionParticipantsFeed : public QObject
{
    Q_OBJECT
public:
    SessionParticipantsFeed(Requests::RequestChannel* requests, Vorn::Contacts::Contacts* contacts, QObject* parent);

    // The chat controller of the session, when the account has chat.
    void setXmppChatController(XmppChatController* controller);
    // Follows the conference events the connection reports.
    void attach(Vorn::Backend::Connection* connection);

    // A new model for the session, a child of it, with its meet-me handler.
    Vorn::Models::CommsSessionParticipants* createParticipants(CommunicationSession* session);

private:
    void refresh(CommunicationSession* session, Vorn::Models::CommsSessionParticipants* model) const;
    void watchCall(CommunicationSession* session, Vorn::Models::CommsSessionParticipants* model);
    // Follows the session's share, once per model however often the session says its share changed.
    void watchShare(CommunicationSession* session, Vorn::Models::CommsSessionParticipants* model);
    // The share's presenter is the participants' floor holder; who is in the share has its state bit.
    // The service names a share's people by chat address and a call's parties often by number: the
    // one other person in the share of a one-to-one call is the call's party, unless they are two
    // different contacts.
    void refreshShare(CommunicationSession* session, Vorn::Models::CommsSessionParticipants* model) const;

    QPointer<Requests::RequestChannel> m_Requests;
    QPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<XmppChatController> m_Chat;
    QList<QMetaObject::Connection> m_Events;
};

} // namespace Controllers
} // namespace Vorn
