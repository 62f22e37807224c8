#pragma once

#include "vorn/actions/provider.h"
#include "vorn/configuration/config_id.h"
#include "vorn/controllers/xmpp_chat_controller.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/my_room/meet_me_ivq_actions_handler.h"
#include "vorn/sessions/session_manager_base.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QAction;
class QMenu;

namespace Providers {
class MenuActionProvider;
}

namespace Vorn {
namespace Actions {
class Provider;
}
namespace Controllers {
class CommunicationSession;
class XmppChatController;
} // namespace Controllers
namespace Data {
class CommsSessionParticipant;
}
namespace Models {
class CommsSessionParticipants;
}
namespace MyRoom {
class MeetMeIvqActionsHandler;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Utils {

class MyRoomHelper;

namespace Actions {

// The context menus of a communications window's participant list: the selected participants'
// (dismiss, mute, moderator rights, private chat, a participant's contact actions) and the user's
// own entry's (copy, conference lock, mute and dismiss everybody, the My Room invitation). Its
// commands go to the conference's meet-me handler, the XMPP chat controller and the
// communications-session controller. The window makes one as its child; the application's menu
// actions (guest links, the preferences) are handed to it by whoever makes the window.
class ParticipantMenuActions : public QObject
{
    Q_OBJECT
public:
    using Participant = Vorn::Data::CommsSessionParticipant;

    ParticipantMenuActions(
        Vorn::Sessions::SessionManagerBase* sessionManager, Vorn::Actions::Provider* actionsProvider, QObject* parent);

    void setParticipantsModel(Vorn::Models::CommsSessionParticipants* model);
    // The application's menu actions; without them the own entry's menu lacks the guest links and
    // "Configure My Room".
    void setMenuActionProvider(Providers::MenuActionProvider* menuActions);
    // A new menu without a parent for the participants; null without the session's chat.
    QMenu* createParticipantMenu(
        Vorn::Controllers::CommunicationSession* session, const QList<Participant*>& participants);
    void addOwnParticipantMenuActions(
        QMenu* menu, Vorn::Controllers::CommunicationSession* session, const QString& selectedText);

    Vorn::MyRoom::MeetMeIvqActionsHandler* meetMeIvqActionsHandler() const { return m_MeetMe; }

public slots:
    void setMeetMeIvqActionsHandler(Vorn::MyRoom::MeetMeIvqActionsHandler* handler);
    void muteParticipant(QVariant participant);
    void muteAllTriggered();
    void unmuteAllTriggered();
    void participantMuteChanged();
    void muteTriggered();
    void dismissTriggered();
    void promoteTriggered();
    void demoteTriggered();
    void privateGroupChatTriggered();
    void copyMyRoomInfoTriggered();
    void copyInvitationTriggered();
    void emailInvitationTriggered();
    void lockConferenceTriggered();
    void unlockConferenceTriggered();

private:
    bool configFlag(Vorn::Configuration::Id id) const;
    void addDismissAction(QMenu* menu, Vorn::Controllers::CommunicationSession* session, bool all);
    void addMuteAction(QMenu* menu, Participant* participant);
    void addMuteAllActions(QMenu* menu, const QList<Participant*>& participants);
    void addContactActions(QMenu* menu, Participant* participant, bool myRoom);
    // The sender action's participants, by the ids it carries.
    QList<Participant*> senderParticipants() const;
    Participant* firstSenderParticipant() const;
    QString senderRoomJid() const;
    void moderate(bool promote);
    MyRoomHelper* myRoomHelper();

    QPointer<Vorn::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Vorn::Models::CommsSessionParticipants> m_Participants;
    QPointer<Vorn::Controllers::XmppChatController> m_XmppChat;
    QPointer<Vorn::MyRoom::MeetMeIvqActionsHandler> m_MeetMe;
    QPointer<Vorn::Actions::Provider> m_ActionsProvider;
    QPointer<Providers::MenuActionProvider> m_MenuActionProvider;
    QPointer<MyRoomHelper> m_MyRoomHelper;
};

} // namespace Actions
} // namespace Utils
