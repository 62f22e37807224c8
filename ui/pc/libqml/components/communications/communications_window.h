#pragma once

#include "libqml/components/communications/communications_layout.h"
#include "libqml/window/qml_window.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

class QAbstractItemModel;
class QAction;
class QBoxLayout;
class QMenu;
class QMessageBox;
class QSortFilterProxyModel;

// Codes of the second share back end; its client is not part of this build, so only the types exist.
namespace DXVClient {
enum DXVLIBERROR : int;
enum ErrorType : int;
} // namespace DXVClient

namespace Providers {
class ConfigXML;
class Factory;
} // namespace Providers
namespace Utils {
class CommunicationSessionUiHelper;
class ParticipantSelectionHandler;
class TextFieldActionsHandler;
namespace Actions {
class CommunicationsWindowMenuActions;
class ParticipantMenuActions;
} // namespace Actions
} // namespace Utils
namespace Widgets {
namespace Custom {
class VideoCall;
}
} // namespace Widgets
namespace Vorn {
namespace Actions {
class Provider;
}
namespace Controllers {
class ChatInterface;
class CommunicationSession;
} // namespace Controllers
namespace Data {
class FTAdapter;
}
namespace MediaEngine {
class CallBasePtr;
}
namespace Models {
class CommsSessionParticipantsSort;
class SearchFilter;
class SelectionHandler;
} // namespace Models
namespace MyRoom {
// The conference's error codes (0 dismiss, 1 lock, 2 unlock, 3 mute, 4 unmute participant failed).
enum MeetMeErrorType : int;
} // namespace MyRoom
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

class BorderWidgetHandler;
class CommunicationWindowDialpad;
class ContactMouseOver;
class NotificationsWidget;

// The window of one communication session: a call, a chat, a conference, a share, or a mix. Unlike the
// other windows it is made of separate panes (each a View on the shared engine whose scene sees this
// window as "rootWindow"), a native video widget, the notification strip and a frameless dial pad,
// laid out in box layouts that the layout pass rearranges whenever the session's state changes.
// Made hidden by the communications-window manager, which then calls Activate() and shows it.
class CommunicationsWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* ownContact READ ownContact CONSTANT)
    Q_PROPERTY(QAbstractItemModel* actionsProvider READ actionsProvider CONSTANT)
    Q_PROPERTY(QObject* session READ sessionObject NOTIFY sessionChanged)
    Q_PROPERTY(QObject* configXML READ configXML CONSTANT)
    Q_PROPERTY(QAbstractItemModel* contactModel READ contactModel NOTIFY contactModelChanged)
    Q_PROPERTY(QObject* messageModel READ messageModel NOTIFY messageModelChanged)
    Q_PROPERTY(QAbstractItemModel* smileys READ smileys NOTIFY smileysChanged)
    Q_PROPERTY(QAbstractItemModel* participants READ participants NOTIFY participantsChanged)
    Q_PROPERTY(QObject* textFieldActionsHandler READ textFieldActionsHandler CONSTANT)
    Q_PROPERTY(QObject* participantSelectionHandler READ participantSelectionHandler NOTIFY participantsChanged)
    Q_PROPERTY(QObject* commsSessionUiHelper READ commsSessionUiHelper CONSTANT)
    Q_PROPERTY(int newMessageCount READ newMessageCount NOTIFY newMessageCountChanged)
    Q_PROPERTY(bool showOwnVideo READ showOwnVideo WRITE setShowOwnVideo NOTIFY showOwnVideoChanged)
    Q_PROPERTY(bool audioEnabled READ audioEnabled CONSTANT)
    Q_PROPERTY(bool optionsMenuVisible READ optionsMenuVisible NOTIFY optionsMenuVisibleChanged)
    Q_PROPERTY(bool ownParticipantMenuVisible READ ownParticipantMenuVisible NOTIFY ownParticipantMenuVisibleChanged)
    Q_PROPERTY(QObject* notificationswidget READ notificationswidgetObject CONSTANT)
    Q_PROPERTY(QObject* dialpad READ dialpad CONSTANT)
    Q_PROPERTY(bool dialpadVisible READ dialpadVisible WRITE setDialpadVisible NOTIFY dialpadVisibleChanged)
    Q_PROPERTY(QString dxvError READ dxvError NOTIFY dxvErrorChanged)
    Q_PROPERTY(bool xmppConnected READ xmppConnected NOTIFY xmppConnectedChanged)
    Q_PROPERTY(QString ownName READ ownName NOTIFY ownNameChanged)
    Q_PROPERTY(QString meetMeError READ meetMeError WRITE setMeetMeError NOTIFY meetMeErrorChanged)
    Q_PROPERTY(bool videoPanelVisible READ videoPanelVisible WRITE setVideoPanelVisible NOTIFY videoPanelVisibleChanged)
    Q_PROPERTY(bool sharePanelVisible READ sharePanelVisible WRITE setSharePanelVisible NOTIFY sharePanelVisibleChanged)
    Q_PROPERTY(bool leftPaneVisible READ leftPaneVisible WRITE setLeftPaneVisible NOTIFY leftPaneVisibleChanged)

public:
    // The panes' scenes, loaded by Activate() (the participants pane by setParticipants()).
    static const char* const CallWidgetUrl;
    static const char* const ChatWidgetUrl;
    static const char* const FooterUrl;
    static const char* const DetailsPaneUrl;
    static const char* const ShareControlsPaneUrl;
    static const char* const ParticipantsPaneUrl;
    static const char* const VideoHeaderUrl;
    static const char* const ChatHeaderUrl;
    static const char* const SecurityBarUrl;
    static const char* const WebCollabWidgetUrl;
    static const char* const NotificationsWidgetUrl;
    static const char* const DialpadUrl;
    // The separators' style sheet; the placeholder is the style's colour.
    static const char* const BorderStyleSheet;

    CommunicationsWindow(Vorn::Sessions::SessionManagerBase* sessionManager,
        Vorn::Controllers::CommunicationSession* session, Providers::Factory* factory, bool alwaysOnTop,
        QWidget* parent = nullptr);
    ~CommunicationsWindow() override;

    // Activation by the manager, in this order as the session has them.
    bool Activate();
    bool ActivateCall();
    bool ActivateChat();
    void setParticipants(QObject* participants);
    void setMessageModel(QObject* model);
    void setSmileys(QAbstractItemModel* smileys);
    void AddShareNotifications(bool isOwner);
    void RemoveShareNotifications();
    void disconnectFileTransferPrompt();

    Vorn::Controllers::CommunicationSession* getSession() const;
    Vorn::Sessions::SessionManagerBase* getSessionManager() const { return m_SessionManager; }
    bool isAlwaysOnTop() const { return m_AlwaysOnTop; }
    Utils::Actions::CommunicationsWindowMenuActions* menuActions() const { return m_MenuActions; }
    Utils::Actions::ParticipantMenuActions* participantActions() const { return m_ParticipantActions; }
    Vorn::Actions::Provider* contactActionsProvider() const { return m_ContactActionsProvider; }
    NotificationsWidget* notificationswidget() const { return m_NotificationsWidget; }
    Widgets::Custom::VideoCall* videoCallWidget() const { return m_VideoCallWidget; }
    CommunicationWindowDialpad* dialpadWindow() const;
    BorderWidgetHandler* borderWidgetHandler() const { return m_BorderHandler; }
    Utils::CommunicationSessionUiHelper* sessionUiHelper() const { return m_SessionUiHelper; }
    // A pane by its object name ("CallWidget", "Footer", ...), or null.
    QWidget* pane(const QString& objectName) const;

    // Minimum size of a box: widgets hidden to the window count as nothing; views give their
    // preferred minimum when set. -1 x -1 without a box.
    QSize getLayoutMinimumSize(QBoxLayout* layout) const;

    // Qt properties.
    QObject* ownContact() const;
    QAbstractItemModel* actionsProvider() const;
    QObject* sessionObject() const;
    QObject* configXML() const;
    QAbstractItemModel* contactModel() const;
    QObject* messageModel() const { return m_MessageModel.data(); }
    QAbstractItemModel* smileys() const;
    QAbstractItemModel* participants() const;
    QObject* textFieldActionsHandler() const;
    QObject* participantSelectionHandler() const;
    QObject* commsSessionUiHelper() const;
    int newMessageCount() const { return m_NewMessageCount; }
    bool showOwnVideo() const;
    void setShowOwnVideo(bool show);
    bool audioEnabled() const;
    bool optionsMenuVisible() const { return !m_OptionsMenu.isNull(); }
    bool ownParticipantMenuVisible() const { return !m_OwnParticipantMenu.isNull(); }
    QObject* notificationswidgetObject() const;
    QObject* dialpad() const;
    bool dialpadVisible() const;
    void setDialpadVisible(bool visible);
    QString dxvError() const { return m_DxvError; }
    bool xmppConnected() const;
    QString ownName() const;
    QString meetMeError() const;
    void setMeetMeError(const QString& error);
    bool videoPanelVisible() const { return m_VideoPanelVisible; }
    void setVideoPanelVisible(bool visible);
    bool sharePanelVisible() const { return m_SharePanelVisible; }
    void setSharePanelVisible(bool visible);
    bool leftPaneVisible() const { return m_LeftPaneVisible; }
    void setLeftPaneVisible(bool visible);

    // The layout pass.
    Q_INVOKABLE void setWindowState();
    Q_INVOKABLE void showOptionsMenu();
    Q_INVOKABLE void showParticipantMouseOver(QVariant participant);
    Q_INVOKABLE void hideParticipantMouseOver();
    Q_INVOKABLE void triggerParticipantAction(QVariant participant, int actionId);
    Q_INVOKABLE void searchTextChanged(QString text);
    Q_INVOKABLE void addParticipantClicked(QString uri, int contactId);
    Q_INVOKABLE QMenu* callClassificationsMenu();

    QString helpContext() const override;
    bool canClose() override;
    QSize minimumWindowSize() const override;

signals:
    void startFileTransfer(Vorn::Controllers::ChatInterface* chat, QString path);
    void playIncomingMessageSound();
    void sessionChanged();
    void contactModelChanged();
    void messageModelChanged();
    void smileysChanged();
    void participantsChanged();
    void newMessageCountChanged();
    void windowVisible(bool visible, const QML::CommunicationsWindow* window);
    void webcollabNotificationAccepted();
    void webcollabNotificationIgnored();
    void showOwnVideoChanged();
    void optionsMenuVisibleChanged();
    void ownParticipantMenuVisibleChanged();
    void dialpadVisibleChanged();
    void dxvErrorChanged();
    void preferenceActivated(int tab);
    void xmppConnectedChanged();
    void meetMeErrorChanged();
    void ownNameChanged();
    void dropped();
    void videoPanelVisibleChanged(bool visible);
    void sharePanelVisibleChanged(bool visible);
    void leftPaneVisibleChanged(bool visible);
    void addParticipant(Vorn::Controllers::CommunicationSession* session, QString uri, int contactId);
    void startPlayingFileIntoCall(QString path);

public slots:
    void primarySortFieldChanged();
    void callClassificationsMenuTriggered(QAction* action);
    void cbCloseConfirmed();
    void cbCloseRejected();
    void sessionStateChanged(
        Vorn::Controllers::CommunicationSession* session, uint oldState, uint newState, bool incoming);
    void contactChanged();
    void contactNameOrPresenceChanged();
    void setRoomTitle();
    void callChanged();
    void videoStateChanged(Vorn::MediaEngine::CallBasePtr* call);
    void toggleFullScreen();
    void exitFullScreen();
    QString getMyRoomInfo();
    void incomingMessage();
    void chatActiveChanged();
    void openFileSelectDialog();
    void fileSelected(QString path);
    void askSaveLocation(Vorn::Data::FTAdapter* ft);
    void saveAcceptedFolder(QString fileName);
    void showDebugWindow();
    void showSharingNotification();
    void webcollabStateChanged();
    void openTextFieldMenu();
    void messageSendingFailed();
    void onKickedFromChat(QString kickerName);
    void onKickedFromShare();
    void alwaysOnTopTriggered();
    void openPreferences();
    void onUpdateWindowState();
    void backgroundActivateWindow();
    void shareActiveInWindow();
    void updateSession();
    void insertFileIntoCall(QString path);
    void fileSelectedToInsert(QString fname);
    void showParticipantPopupMenu(QList<QObject*> objects);
    void showOwnParticipantPopupMenu(QString selectedText);
    void toggleShowOwnVideo();
    void onDXVerror(DXVClient::DXVLIBERROR code, DXVClient::ErrorType type);
    void onMeetMeErrorReceived(Vorn::MyRoom::MeetMeErrorType type);
    void onShareInvitationChanged();
    // The session's desktop share came: its signals join the window (unique connections).
    void connectWebcollab();
    void onShareStateChanged();
    void showProhibitedExtensionsClicked();
    void showAndActivate() override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Escape: leaves full screen, else hides an open dial pad, else closes the window.
    void onEscapePressed();
    // Construction steps.
    void createPanes();
    void buildLayouts();
    void createParticipantModels();
    void createActionsProviders();
    void connectSession();
    void connectXmppState();
    // Loads a pane's scene when the program has it; a pane without one stays an empty view.
    bool loadPane(View* pane, const char* url);
    // A connection by signature to an object whose class this build does not know; failures are logged.
    void checkedConnect(QObject* sender, const char* signal, QObject* receiver, const char* method);
    // The panes' scenes: the root item of a pane, or null.
    QObject* paneRoot(View* pane) const;

    // Closing during a call.
    void askCloseConfirmation();
    void disconnectDialogSignaling();

    // Caption of a one-to-one session.
    QString contactCaption() const;
    QString executiveCaption(const QString& caption) const;

    // Unread messages.
    void clearUnreadState();
    void alertUser();
    void focusChatPane();

    // The local preview follows the camera's size.
    void fitLocalVideo();
    // Reads the machine's devices once the session's call carries video.
    void loadDevicesForVideo();

    // The chat's parts (communications_window_chat.cpp).
    void connectChat();
    // A one-to-one chat's incoming files ask where to go; connect false only stops that.
    void connectFileTransferPrompt(bool connect);
    void requestFirstMessages(QObject* model);

    // The participants' parts (communications_window_participants.cpp).
    void createParticipantActions();
    void connectConferenceOwner(QObject* participants);

    // The layout pass (communications_window_layout.cpp): the session and the window read into an
    // input, the plan Communications::decideLayout makes of it, and its application to the widgets.
    Communications::LayoutInput layoutInput() const;
    void applyLayout(const Communications::LayoutPlan& plan);
    void applyPaneLimits(const Communications::LayoutPlan& plan);
    void placePanes(const Communications::LayoutPlan& plan);
    void placeSeparators(const Communications::LayoutPlan& plan);
    void applyHeaders(const Communications::LayoutPlan& plan);
    void adaptWindowSize(const Communications::LayoutPlan& plan);
    QWidget* layoutPane(Communications::Pane pane) const;

    Vorn::Sessions::SessionManagerBase* m_SessionManager;
    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    Vorn::Actions::Provider* m_ActionsProvider = nullptr;
    Vorn::Actions::Provider* m_ContactActionsProvider = nullptr;
    Vorn::Models::CommsSessionParticipantsSort* m_ParticipantsSort = nullptr;
    Vorn::Models::SelectionHandler* m_ParticipantsModel = nullptr;
    Utils::ParticipantSelectionHandler* m_ParticipantSelectionHandler = nullptr;
    Providers::ConfigXML* m_ConfigXml = nullptr;
    QPointer<Vorn::Models::SearchFilter> m_SearchFilter;
    QPointer<QObject> m_MessageModel;
    QPointer<QAbstractItemModel> m_Smileys;
    Utils::Actions::CommunicationsWindowMenuActions* m_MenuActions = nullptr;
    Providers::Factory* m_Factory;
    bool m_CloseQuestionOpen = false;
    bool m_CloseConfirmed = false;
    // The open close question, to stop listening to it.
    QPointer<QWidget> m_CloseQuestion;
    QString m_LastSaveFolder;
    int m_NewMessageCount = 0;
    Utils::TextFieldActionsHandler* m_TextFieldActionsHandler = nullptr;
    QPointer<QMenu> m_OptionsMenu;
    QPointer<QMenu> m_OwnParticipantMenu;
    QString m_DxvError;
    bool m_AlwaysOnTop;

    View* m_CallWidget = nullptr;
    View* m_ChatWidget = nullptr;
    View* m_Footer = nullptr;
    View* m_DetailsPane = nullptr;
    View* m_ShareControlsPane = nullptr;
    View* m_ParticipantsPane = nullptr;
    View* m_VideoHeader = nullptr;
    View* m_ChatHeader = nullptr;
    View* m_SecurityBar = nullptr;
    View* m_WebCollabWidget = nullptr;
    Widgets::Custom::VideoCall* m_VideoCallWidget = nullptr;
    NotificationsWidget* m_NotificationsWidget = nullptr;
    QPointer<CommunicationWindowDialpad> m_Dialpad;
    BorderWidgetHandler* m_BorderHandler = nullptr;

    QPointer<ContactMouseOver> m_HoverCard;
    QPointer<QMessageBox> m_DismissedBox;
    Utils::Actions::ParticipantMenuActions* m_ParticipantActions = nullptr;
    QMetaObject::Connection m_FileTransferPrompt;
    Utils::CommunicationSessionUiHelper* m_SessionUiHelper = nullptr;
    QVariant m_MeetMeError;
    bool m_VideoPanelVisible = true;
    bool m_SharePanelVisible = false;
    bool m_LeftPaneVisible = false;
    bool m_WasMaximized = false;
    bool m_RelayoutAfterRestore = false;
    // The share's state the window saw last: the toast shows when the user starts presenting.
    int m_ShareState = 0;
    // The primary sort field of the participants (0 first name, 1 last name).
    int m_PrimarySortField = 1;
};

} // namespace QML
