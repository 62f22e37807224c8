#pragma once

#include "vorn/media_engine/call_base_ptr.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Contacts {
class IContact;
}

namespace Controllers {

class CommsSessionController;

// One communication under way (a call, a chat, a conference, a My Room session, or a mix), as the
// active-communications list shows it. Its state is a bit set (chat, call, sharing, group) that
// the service's answers change; what the user asks of it (add parties, transfer, close the chat)
// goes to the service through the controller that owns it.
class CommunicationSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ getId CONSTANT)
    Q_PROPERTY(QObject* contact READ contactObject NOTIFY contactChanged)
    Q_PROPERTY(uint state READ getState NOTIFY stateChanged)
    Q_PROPERTY(bool callActive READ callActive NOTIFY stateChanged)
    Q_PROPERTY(bool chatActive READ chatActive NOTIFY stateChanged)
    Q_PROPERTY(int callState READ callState NOTIFY stateChanged)
    Q_PROPERTY(Vorn::MediaEngine::CallBasePtr* call READ getCall NOTIFY stateChanged)

public:
    enum StateBit : uint {
        ChatState = 1,
        CallState = 2,
        SharingState = 4,
        GroupState = 8,
    };
    Q_ENUM(StateBit)

    // What the session allows the user, as the service reports it.
    struct Roles
    {
        bool myRoom = false; // a My Room session
        bool ownMyRoom = false; // the user's own My Room
        bool allowedToInvite = true;
        bool sessionOwner = false;
    };

    // The controller owns the session (parent).
    CommunicationSession(int id, CommsSessionController* controller);
    ~CommunicationSession() override;

    int getId() const { return m_Id; }

    // The other party of a one-to-one session, the room's owner of a My Room session; may be null.
    Vorn::Contacts::IContact* getContact() const;
    void setContact(Vorn::Contacts::IContact* contact);

    // The session's call; null without one.
    Vorn::MediaEngine::CallBasePtr* getCall() const { return m_Call; }
    // Takes the call over; a previous call is closed and deleted.
    void setCall(Vorn::MediaEngine::CallBasePtr* call);

    uint getState() const { return m_State; }
    void setState(uint state);
    bool callActive() const;
    bool chatActive() const { return m_State & ChatState; }
    // A call placed through the user's desk phone is under way.
    bool ivqCallActive() const { return callActive() && m_Call->isCallFromPhone(); }
    // The desktop is being shared.
    bool webCollabActive() const { return m_State & SharingState; }
    bool isGroup() const { return m_State & GroupState; }
    // The call's state, 0 without a call.
    int callState() const;

    void setRoles(const Roles& roles) { m_Roles = roles; }
    bool isMyRoomSession() const { return m_Roles.myRoom; }
    bool isOwnMyRoomSession() const { return m_Roles.myRoom && m_Roles.ownMyRoom; }
    bool isAllowedToInvite() const { return m_Roles.allowedToInvite; }
    bool isSessionOwner() const { return m_Roles.sessionOwner; }

    // The session a consultative transfer hands this call to (first false) or takes it from (first
    // true).
    void setCallTransferAssociatedSession(CommunicationSession* other, bool first);
    CommunicationSession* getCallTransferAssociatedSession() const { return m_Associated; }
    bool getHasAssociatedFirstCall() const { return m_Associated && m_AssociatedFirst; }

    // Asks the service; nothing changes here until it answers. contactIds are comma-separated ids.
    void addParticipants(const QString& contactIds, const QString& uri);
    // An empty address hands the call to the associated session's party.
    void transferCall(const QString& address);
    void closeChat();

signals:
    void contactChanged();
    void stateChanged();
    void sessionStateChanged(
        Vorn::Controllers::CommunicationSession* session, uint oldState, uint newState, bool incoming);
    void hasAssociatedFirstCallChanged();
    // The user asked to see the communication (its window).
    void activated();

private:
    QObject* contactObject() const;

    int m_Id;
    QPointer<CommsSessionController> m_Controller;
    QPointer<Vorn::Contacts::IContact> m_Contact;
    QPointer<Vorn::MediaEngine::CallBasePtr> m_Call;
    uint m_State = 0;
    Roles m_Roles;
    QPointer<CommunicationSession> m_Associated;
    bool m_AssociatedFirst = false;
};

} // namespace Controllers
} // namespace Vorn
