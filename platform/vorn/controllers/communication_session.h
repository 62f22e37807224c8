#pragma once

#include "vorn/actions/source.h"
#include "vorn/controllers/session_guests.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/utils/shared_pointer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QAbstractItemModel;

namespace Vorn {
namespace Actions {
class Provider;
}
namespace Contacts {
class IContact;
using ContactPtr = Vorn::Utils::SharedPointer<IContact>;
} // namespace Contacts
namespace Webcollab {
class WebcollabBase;
}

namespace Controllers {

class ChatInterface;
class CommsSessionController;
class DxvHandler;

// One communication under way (a call, a chat, a conference, a My Room session, or a mix), as the
// active-communications list and its communications window show it. Its state is a bit set (chat,
// call, sharing, group) that the service's answers change; what the user asks of it (add parties,
// transfer, park, record, close) goes to the service through the controller that owns it. It is
// the action source of its window's actions: the actions of its party.
//
// A session's chat (getChat(), getChatInterface()) is set by the session's chat endpoint when the
// service reports one. Its desktop share (getWebCollab()) and, for a group, the second share back
// end (getDxvHandler()) come when the service offers a share (Webcollab::WebcollabController). Its
// participants model is made on first use.
class CommunicationSession : public Vorn::Actions::Source
{
    Q_OBJECT
    Q_PROPERTY(int id READ getId CONSTANT)
    Q_PROPERTY(QObject* contact READ contactObject NOTIFY contactChanged)
    Q_PROPERTY(uint state READ getState NOTIFY stateChanged)
    Q_PROPERTY(bool callActive READ callActive NOTIFY stateChanged)
    // QML reads whether the chat shows, and folds it away or back by writing it.
    Q_PROPERTY(bool chatActive READ chatActivated WRITE setChatActivated NOTIFY chatActiveChanged)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY stateChanged)
    Q_PROPERTY(int callState READ callState NOTIFY stateChanged)
    Q_PROPERTY(Vorn::MediaEngine::CallBasePtr* call READ getCall NOTIFY callChanged)
    Q_PROPERTY(bool hasAssociatedFirstCall READ getHasAssociatedFirstCall NOTIFY hasAssociatedFirstCallChanged)
    Q_PROPERTY(bool hasAssociatedSecondCall READ getHasAssociatedSecondCall NOTIFY hasAssociatedSecondCallChanged)
    Q_PROPERTY(bool isAllowedToInvite READ isAllowedToInvite NOTIFY allowedToInviteChanged)
    Q_PROPERTY(bool isMyRoomSession READ isMyRoomSession CONSTANT)
    Q_PROPERTY(QObject* dxvHandler READ dxvHandlerObject NOTIFY webcollabChanged)
    Q_PROPERTY(QObject* webcollab READ webcollabObject NOTIFY webcollabChanged)
    Q_PROPERTY(bool callRecordingEnabled READ callRecordingEnabled NOTIFY callRecordingStateChanged)
    Q_PROPERTY(bool callSecurityClassificationsEnabled READ getCallSecurityClassificationsEnabled CONSTANT)
    Q_PROPERTY(bool chatSecurityClassificationsEnabled READ getChatSecurityClassificationsEnabled CONSTANT)
    Q_PROPERTY(bool chatRecordingEnabled READ chatRecordingEnabled CONSTANT)
    Q_PROPERTY(QString chatSecurityClassification READ chatSecurityClassification CONSTANT)
    Q_PROPERTY(QString uri READ uri NOTIFY contactChanged)
    Q_PROPERTY(QObject* participants READ participantsObject CONSTANT)
    Q_PROPERTY(QObject* chat READ getChat NOTIFY chatChanged)
    Q_PROPERTY(Vorn::Controllers::SessionGuests* guests READ guests CONSTANT)
    // What the left pane and the chat pane ask of a conference or room.
    Q_PROPERTY(bool isMyRoom READ isMyRoomSession NOTIFY rolesChanged)
    Q_PROPERTY(bool isOwnMyRoom READ isOwnMyRoomSession NOTIFY rolesChanged)
    Q_PROPERTY(bool isSessionOwner READ isSessionOwner NOTIFY rolesChanged)
    Q_PROPERTY(bool myRoomConfNumberDefined READ myRoomConfNumberDefined NOTIFY rolesChanged)

public:
    static const int kSourceType = 7;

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

    // What getConferencingOptions() reports of two sessions.
    enum ConferencingOption {
        NoConferencing = 0,
        MergeCalls = 1, // both calls join one conference
        AddToConference = 2, // the other call joins this session's conference
    };

    // The controller owns the session (parent).
    CommunicationSession(int id, CommsSessionController* controller);
    ~CommunicationSession() override;

    int getId() const { return m_Id; }

    // Actions::Source: what the window's actions apply to (the party's communications).
    QList<Vorn::Actions::ActionData> getActions() const override;
    int getSourceType() const override { return kSourceType; }
    // The provider the window shows the session's actions with; not owned.
    void setActionsProvider(Vorn::Actions::Provider* provider);
    Vorn::Actions::Provider* actionsProvider() const;

    // The other party of a one-to-one session, the room's owner of a My Room session; may be null.
    Vorn::Contacts::IContact* getContact() const;
    void setContact(Vorn::Contacts::IContact* contact);
    // The party's address: the call's number, else the contact's number or IM address.
    Q_INVOKABLE QString uri() const;
    // The party's IM address; empty without one.
    Q_INVOKABLE QString jid() const;

    // The session's call; null without one.
    Vorn::MediaEngine::CallBasePtr* getCall() const { return m_Call; }
    // Takes the call over; a previous call is closed and deleted.
    void setCall(Vorn::MediaEngine::CallBasePtr* call);

    // The session's chat (a ChatInterface); null without one.
    QObject* getChat() const;
    ChatInterface* getChatInterface() const;
    // Takes the chat over; a previous one is deleted.
    void setChat(ChatInterface* chat);
    // The user accepted the incoming chat (its notice): the chat is seen.
    Q_INVOKABLE void acceptChat();
    // The desktop share and the second share back end; null without.
    Vorn::Webcollab::WebcollabBase* getWebCollab() const;
    DxvHandler* getDxvHandler() const;
    // Takes them over (the session becomes their parent); a previous one is deleted.
    void setWebCollab(Vorn::Webcollab::WebcollabBase* share);
    void setDxvHandler(DxvHandler* handler);
    // Who takes part (room occupants, conference parties, the user); null without a controller.
    Vorn::Models::CommsSessionParticipants* getParticipants() const;
    // The audio conference the owner controls runs (a My Room call, or a conference call), and is
    // locked (as the service last reported).
    bool getMeetMeConferenceStarted() const;
    bool getMeetMeConferenceLocked() const;

    uint getState() const { return m_State; }
    void setState(uint state);
    bool callActive() const;
    bool chatActive() const { return m_State & ChatState; }
    // The chat shows in the window: it is on and the user has not folded it away.
    bool chatActivated() const { return chatActive() && !m_ChatFolded; }
    // Folds the chat pane away (false) or back; the chat goes on either way.
    void setChatActivated(bool shown);
    // A call placed through the user's desk phone is under way.
    bool ivqCallActive() const { return callActive() && m_Call->isCallFromPhone(); }
    // The desktop is being shared.
    bool webCollabActive() const { return m_State & SharingState; }
    bool isGroup() const { return m_State & GroupState; }
    // The other side began the communication (its call, else its chat).
    bool isIncoming() const;
    // A call without video, chat or share.
    bool isOnlyAudioCall() const;
    // The call's state, 0 without a call.
    int callState() const;
    // Placed for someone else than the user (an add-in's call): its window comes without taking the
    // keyboard.
    bool placedInBackground() const { return m_PlacedInBackground; }
    void setPlacedInBackground(bool background) { m_PlacedInBackground = background; }
    // A share invitation whose share this client cannot show.
    bool getShareInvitationOrphan() const { return false; }

    void setRoles(const Roles& roles);
    bool isMyRoomSession() const { return m_Roles.myRoom; }
    bool isOwnMyRoomSession() const { return m_Roles.myRoom && m_Roles.ownMyRoom; }
    bool isAllowedToInvite() const { return m_Roles.allowedToInvite; }
    bool isSessionOwner() const { return m_Roles.sessionOwner; }
    // A My Room session whose room has a number to dial in (its own, or the bridge's).
    bool myRoomConfNumberDefined() const;

    // Recording as the account allows it (the call's record mode: 3, 4, 5 allow it).
    int getCallRecordMode() const;
    bool callRecordingEnabled() const { return getCallRecordMode() >= 3 && getCallRecordMode() <= 5; }
    bool chatRecordingEnabled() const { return false; }
    bool getCallSecurityClassificationsEnabled() const { return m_CallClassifications; }
    bool getChatSecurityClassificationsEnabled() const { return false; }
    QString chatSecurityClassification() const { return QString(); }
    void setCallSecurityClassificationsEnabled(bool enabled) { m_CallClassifications = enabled; }

    // The session a consultative transfer hands this call to (first false) or takes it from (first
    // true).
    Q_INVOKABLE void setCallTransferAssociatedSession(Vorn::Controllers::CommunicationSession* other, bool first);
    Q_INVOKABLE Vorn::Controllers::CommunicationSession* getCallTransferAssociatedSession() const
    {
        return m_Associated;
    }
    // This session consults for another's transfer (its call is the second).
    bool getHasAssociatedFirstCall() const { return m_Associated && m_AssociatedFirst; }
    // Another session consults for this one's transfer.
    bool getHasAssociatedSecondCall() const { return m_Associated && !m_AssociatedFirst; }

    // Whether this session's call can be handed to the other's party, and how the two calls can
    // make a conference (ConferencingOption). xmpp: the chat service is on; ownId: the user's own
    // address, never a party.
    bool canTransferWith(const CommunicationSession* other, bool xmpp, const QString& ownId) const;
    int getConferencingOptions(const CommunicationSession* other, bool xmpp, const QString& ownId) const;

    // Asks the service; nothing changes here until it answers. contactIds are comma-separated ids.
    void addParticipants(const QString& contactIds, const QString& uri);
    // An empty address hands the call to the associated session's party.
    Q_INVOKABLE void transferCall(const QString& address);
    // The consultation call (this one) takes the first call's party: both calls are handed over.
    Q_INVOKABLE void transferCallToThis();
    // A consultation call to number for a transfer of this session's call (audio or video).
    Q_INVOKABLE void createSecondCall(const QString& number, bool audio);
    // Parks the call at the extension, the user's own for an empty one.
    Q_INVOKABLE void parkCall(const QString& extension);
    // Recording: start, pause or resume by the call's recording state; stop.
    Q_INVOKABLE void callRecordClicked();
    Q_INVOKABLE void callRecordStopClicked();
    Q_INVOKABLE void setCurrentCallSecurityClassification(const QString& classification);
    // Ends everything of the session: the call, the chat, the share.
    Q_INVOKABLE void close();
    Q_INVOKABLE void closeChat();
    Q_INVOKABLE void closeWebcollab();
    // A file dropped on the window goes to the chat's party (one-to-one chats only).
    void fileDropped(const QUrl& url);

    // The guests at the door of the session's room; never null.
    SessionGuests* guests() const { return m_Guests; }

public slots:
    // From an executive transfer menu entry: the sending action's "execaddress" names the target.
    void transferToExecutive();

signals:
    void contactChanged();
    void stateChanged();
    void sessionStateChanged(
        Vorn::Controllers::CommunicationSession* session, uint oldState, uint newState, bool incoming);
    void hasAssociatedFirstCallChanged();
    void hasAssociatedSecondCallChanged();
    void allowedToInviteChanged();
    // The roles, or the room they are about, changed.
    void rolesChanged();
    // The user asked to see the communication (its window).
    void activated();
    // The session's call came or went.
    void callChanged();
    void chatChanged();
    void chatActiveChanged();
    void backgroundActiveChanged();
    void handleShareActivation();
    void participantUpdated();
    void shareInvitationChanged();
    // The share or the second share back end came or went.
    void webcollabChanged();
    // Relays of the call's signals, naming the call.
    void callStateChanged(Vorn::MediaEngine::CallBasePtr* call, Vorn::MediaEngine::CallBasePtr::CallState state);
    void videoStateChanged(Vorn::MediaEngine::CallBasePtr* call, Vorn::MediaEngine::CallBasePtr::CallState state);
    void callRecordingStateChanged();
    void opened();
    void closed();
    void ringing(Vorn::MediaEngine::Call call);
    void addVideoRequest(Vorn::MediaEngine::Call call);
    void earlymediaReceived();
    // The call the user placed was not taken (code: 486 busy, 603 declined, 480 no answer, ...).
    void callFailed(Vorn::MediaEngine::Call call, int code);
    // The service refused to transfer the call (code: a Backend::RequestError code), or did it.
    void transferFailed(Vorn::MediaEngine::Call call, int code);
    void transferDone();

private:
    QObject* contactObject() const;
    QObject* participantsObject() const { return getParticipants(); }
    QObject* webcollabObject() const;
    QObject* dxvHandlerObject() const;
    void connectCall(Vorn::MediaEngine::CallBasePtr* call);

    int m_Id;
    QPointer<CommsSessionController> m_Controller;
    QPointer<Vorn::Contacts::IContact> m_Contact;
    QPointer<Vorn::MediaEngine::CallBasePtr> m_Call;
    QPointer<ChatInterface> m_Chat; // child
    bool m_PlacedInBackground = false;
    bool m_ChatFolded = false;
    QPointer<Vorn::Actions::Provider> m_Provider;
    uint m_State = 0;
    Roles m_Roles;
    bool m_CallClassifications = false;
    QPointer<CommunicationSession> m_Associated;
    bool m_AssociatedFirst = false;
    QPointer<Vorn::Webcollab::WebcollabBase> m_WebCollab;
    QPointer<DxvHandler> m_DxvHandler;
    mutable QPointer<Vorn::Models::CommsSessionParticipants> m_Participants;
    SessionGuests* m_Guests; // child
};

} // namespace Controllers
} // namespace Vorn
