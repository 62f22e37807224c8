#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Sessions {
class RequestChannel;
}

namespace Controllers {

class CommunicationSession;

// Starts and changes the session's communications (calls, chats, video, sharing, conferences,
// transfers) by asking the service over the session's request channel. One per session, a child
// of it.
class CommsSessionController : public QObject
{
    Q_OBJECT
public:
    CommsSessionController(Sessions::RequestChannel* requests, QObject* parent);

    Sessions::RequestChannel* getRequestChannel() const { return m_Requests; }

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

signals:
    void sessionCreated(Vorn::Controllers::CommunicationSession* session, bool incoming);
    // A communication asks for a page of the preferences (0 to 5).
    void preferenceActivated(int tab);
    // Relays the user's preference changes to the communications.
    void preferencesChanged();

private:
    void forget(QObject* session);

    QPointer<Sessions::RequestChannel> m_Requests;
    QList<CommunicationSession*> m_Sessions;
};

} // namespace Controllers
} // namespace Vorn
