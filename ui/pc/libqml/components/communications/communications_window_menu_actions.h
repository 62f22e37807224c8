#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

class QAction;
class QEvent;
class QMenu;
class QWidget;

namespace QML {
class CommunicationsWindow;
class NotificationsWidget;
} // namespace QML
namespace Vorn {
namespace Configuration {
class Config;
}
namespace Contacts {
class Contacts;
}
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
} // namespace Vorn

namespace Utils {
namespace Actions {

// The QActions with which the user acts on the one session a communications window shows: its
// Options menu, and single actions and target menus for the main window's context menus. Texts
// and enabled states follow the session; every command asks the platform, never changes state here.
// The window creates one as its child and keeps it for its life.
class CommunicationsWindowMenuActions : public QObject
{
    Q_OBJECT
public:
    enum ActionType {
        ActionInvalid = -1,
        ActionEndCommunications = 0,
        ActionMuteMic = 1,
        ActionHoldCall = 2,
        ActionTransferCall = 3,
        ActionTransferCallNew = 4,
        ActionAddParticipants = 5,
        ActionAddParticipantsNew = 6,
        ActionCallPark = 7,
        ActionCallRecordSubmenu = 8,
        ActionCallRecordStart = 9,
        ActionCallRecordStop = 10,
        ActionShowOwnVideo = 11,
        ActionDeleteChatHistory = 12,
        ActionEditRoom = 13,
        ActionJoinRoom = 14,
        ActionJoinHangout = 15,
        ActionViewProfile = 16,
        ActionAddContact = 17,
        ActionEditProfile = 18,
        ActionOpenWindow = 19,
        ActionHideAudioOnlyWindow = 20,
        ActionAlwaysOnTop = 21,
        ActionPlayFileIntoCall = 22, // in the Options menu after the call's entries
    };
    Q_ENUM(ActionType)

    // The window passes its session manager's contacts and controller, itself and itself as parent.
    CommunicationsWindowMenuActions(const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts,
        Vorn::Controllers::CommsSessionController* controller, QML::CommunicationsWindow* window, QObject* parent);
    ~CommunicationsWindowMenuActions() override;

    QAction* getAction(ActionType type) const;
    // A new menu without a parent; the caller owns it. Null once the session is gone.
    QMenu* createOptionsMenu();
    // The transfer (3) and conference (5) target menus, or both (-1): attached as the submenus of
    // the Transfer and Conference actions, or their entries one by one. They die with parent.
    QList<QAction*> createTargetMenus(
        QWidget* parent, Vorn::Controllers::CommunicationSession* session, int type, bool attachToActions);
    // The window activated the session's call: follow its changes.
    void connectCallSignals();

    bool event(QEvent* event) override;

signals:
    void deleteChatHistory();

public slots:
    void sessionStateChanged(
        Vorn::Controllers::CommunicationSession* session, uint oldState, uint newState, bool incoming);
    void refreshChatSpecificActions();
    void refreshCallSpecificActions();
    void refreshContactSpecificActions();
    void holdTriggered();
    void muteMicrophoneTriggered();
    void endCommunicationsTriggered();
    void deleteHistoryTriggered();

private:
    QAction* addAction(ActionType type);
    void createActions();
    void createStripActions(QML::NotificationsWidget* strip);
    // Park and recording, as the session's call allows them; each only once.
    void createCallActions();
    void createRecordingActions();
    void createChatActions();
    void createWindowActions();
    void createContactActions();
    void retranslate();
    QString endText() const;
    QString recordStartText() const;
    QString actionText(ActionType type) const;
    void setText(ActionType type);
    void setEnabled(ActionType type, bool enabled);
    bool configFlag(int id) const;
    const Vorn::Configuration::Config* configuration() const;

    QPointer<QML::CommunicationsWindow> m_Window;
    QMap<int, QAction*> m_Actions;
    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Vorn::Controllers::CommsSessionController> m_Controller;
    // The submenu of record mode 5; it has no parent and goes with its action.
    QPointer<QMenu> m_RecordMenu;
    // The question of a pending history deletion.
    QPointer<QObject> m_DeleteQuestion;
};

} // namespace Actions
} // namespace Utils
