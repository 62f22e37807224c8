/*
 * Declares the window as a thin front: most getters, setters and slots are one-line calls into a
 * pane or part, which holds the state. A write to a property goes to that part, whose change
 * signal comes back through the window's signal of the matching name, and the scenes then read the
 * getter again. The forwards do not test their targets, so they rely on the constructor having
 * made all parts. What the window keeps for itself is little: the session, manager and factory it
 * was given, the configuration and the always-on-top flag.
 */
#pragma once

#include "libqml/components/communications/call_pane.h"
#include "libqml/components/communications/chat_pane.h"
#include "libqml/components/communications/close_guard.h"
#include "libqml/components/communications/layout_applier.h"
#include "libqml/components/communications/pane_views.h"
#include "libqml/components/communications/participants_pane.h"
#include "libqml/components/communications/session_routing.h"
#include "libqml/components/communications/share_pane.h"
#include "libqml/components/communications/window_actions.h"
#include "libqml/components/communications/window_caption.h"
#include "libqml/components/communications/window_keys.h"
#include "libqml/window/qml_window.h"

#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>

// Only named here, since the header uses them as pointers. Code that converts such a pointer to a
// base class, as messageModel() does to QObject*, needs the full class and therefore sits in the
// .cpp file.
class QAbstractItemModel;
class QAction;
class QBoxLayout;
class QMenu;

namespace Providers {
class ConfigXML;
class Factory;
} // namespace Providers
namespace Utils {
class CommunicationSessionUiHelper;
namespace Actions {
class CommunicationsWindowMenuActions;
class ParticipantMenuActions;
} // namespace Actions
} // namespace Utils
namespace Vorn {
namespace Actions {
class Provider;
}
namespace Controllers {
class ChatInterface;
class CommunicationSession;
} // namespace Controllers
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

class BorderWidgetHandler;
class NotificationsWidget;
namespace Communications {
// Held in a unique_ptr below while incomplete here, which works because the window's destructor is
// defined in the .cpp file, where the full class is included.
class DropHandler;
}

// The window of one communication session: a call, a chat, a conference, a share, or a mix. Unlike the
// other windows it is made of separate panes (each a View on the shared engine whose scene sees this
// window as "rootWindow"), a native video widget, the notification strip and a frameless dial pad,
// laid out in box layouts that the layout pass rearranges whenever the session's state changes.
// Each part's state lives in a pane controller (call, chat, participants, share), offered to the
// scenes as a constant property; the window keeps activation, events and routing, and its own
// properties and slots forward to the panes. Its other jobs are small classes in Communications it
// owns: the widgets (PaneViews), the layout pass (LayoutApplier), the caption (WindowCaption), what
// the session's changes do to them (SessionRouting), the actions and Options menu (WindowActions),
// keys and full screen (WindowKeys), closing during a call (CloseGuard) and drops (DropHandler). Made hidden
// by the communications-window manager, which then calls Activate() and shows it.
class CommunicationsWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QML::Communications::CallPane* callPane READ callPane CONSTANT)
    Q_PROPERTY(QML::Communications::ChatPane* chatPane READ chatPane CONSTANT)
    Q_PROPERTY(QML::Communications::ParticipantsPane* participantsPane READ participantsPane CONSTANT)
    Q_PROPERTY(QML::Communications::SharePane* sharePane READ sharePane CONSTANT)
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
    // The window takes ownership of none of the three: the manager and factory must outlive it,
    // while the session may go earlier. It tests each for null before calling into it, but passes
    // them on to the parts as they are.
    CommunicationsWindow(Vorn::Sessions::SessionManagerBase* sessionManager,
        Vorn::Controllers::CommunicationSession* session, Providers::Factory* factory, bool alwaysOnTop,
        QWidget* parent = nullptr);
    // Has to stay out of the header: destroying m_Drops needs the complete DropHandler. It deletes
    // the views first and then announces windowVisible(false).
    ~CommunicationsWindow() override;

    // Activation by the manager, in this order as the session has them.
    bool Activate();
    // Connects the menu's call signals, loads the devices for video and creates the participants'
    // contact filter. The result is true in every case.
    bool ActivateCall();
    // Activates the chat pane first and then lets the routing move the focus to it.
    bool ActivateChat();
    // Ignored, with a log entry, when there is no session. Otherwise the participants' view is
    // loaded only after the pane has accepted the object, so it gets the selection handler and
    // actions the pane holds then.
    void setParticipants(QObject* participants);
    // Setting the model already in use does nothing. A new one is also connected to the menu's
    // action that deletes the chat history.
    void setMessageModel(Models::Chat::MessageModel* model);
    void setSmileys(QAbstractItemModel* smileys) { m_Chat->setSmileys(smileys); }
    // The share pane is handed the chat's message model at each call, so the notification goes to
    // the model set at that moment. Setting another model between this call and
    // RemoveShareNotifications() means that the removal is given the new one.
    void AddShareNotifications(bool isOwner) { m_Share->addShareNotifications(isOwner, m_Chat->messageModel()); }
    void RemoveShareNotifications() { m_Share->removeShareNotifications(m_Chat->messageModel()); }
    // The same function of the chat pane with false, that is, the disconnecting direction.
    void disconnectFileTransferPrompt() { m_Chat->connectFileTransferPrompt(false); }

    // The pane controllers.
    Communications::CallPane* callPane() const { return m_Call; }
    Communications::ChatPane* chatPane() const { return m_Chat; }
    Communications::ParticipantsPane* participantsPane() const { return m_Participants; }
    Communications::SharePane* sharePane() const { return m_Share; }

    // Read from a weak pointer: null after the session's end, so the result should be tested and
    // not kept.
    Vorn::Controllers::CommunicationSession* getSession() const;
    // May be null; this class tests it before each use and callers need to do the same.
    Vorn::Sessions::SessionManagerBase* getSessionManager() const { return m_SessionManager; }
    bool isAlwaysOnTop() const { return m_AlwaysOnTop; }
    // Made late in the constructor, so it is null for whatever runs during the earlier steps; that
    // is why ActivateCall() and setMessageModel() test it.
    Utils::Actions::CommunicationsWindowMenuActions* menuActions() const { return m_MenuActions; }
    Utils::Actions::ParticipantMenuActions* participantActions() const { return m_Participants->actions(); }
    Vorn::Actions::Provider* contactActionsProvider() const { return m_Participants->contactActionsProvider(); }
    NotificationsWidget* notificationswidget() const { return m_Views->strip(); }
    // The widget comes from the call pane and is given to the views when they are made; from then
    // on the window asks the views for it.
    Communications::VideoCall* videoCallWidget() const { return m_Views->video(); }
    CommunicationWindowDialpad* dialpadWindow() const { return m_Call->dialpadWindow(); }
    BorderWidgetHandler* borderWidgetHandler() const { return m_Views->borders(); }
    Utils::CommunicationSessionUiHelper* sessionUiHelper() const { return m_SessionUiHelper; }
    // A pane by its object name ("CallWidget", "Footer", ...), or null.
    QWidget* pane(const QString& objectName) const { return m_Views->pane(objectName); }

    // Minimum size of a box: widgets hidden to the window count as nothing; views give their
    // preferred minimum when set. -1 x -1 without a box.
    QSize getLayoutMinimumSize(QBoxLayout* layout) const { return m_Layout->boxMinimumSize(layout); }

    // Qt properties; most are the panes'.
    QObject* ownContact() const { return m_Participants->ownContact(); }
    // The session's actions, held by WindowActions; the actions for a contact come from
    // contactActionsProvider() instead.
    QAbstractItemModel* actionsProvider() const;
    QObject* sessionObject() const;
    // Taken from the factory once, in the constructor, which suits a CONSTANT property; null if
    // there was no factory.
    QObject* configXML() const;
    QAbstractItemModel* contactModel() const { return m_Participants->contactModel(); }
    QObject* messageModel() const;
    QAbstractItemModel* smileys() const { return m_Chat->smileys(); }
    QAbstractItemModel* participants() const { return m_Participants->participants(); }
    QObject* textFieldActionsHandler() const { return m_Chat->textFieldActionsHandler(); }
    QObject* participantSelectionHandler() const { return m_Participants->selectionHandler(); }
    QObject* commsSessionUiHelper() const;
    int newMessageCount() const { return m_Chat->newMessageCount(); }
    bool showOwnVideo() const { return m_Call->showOwnVideo(); }
    // Nothing is stored here. The call pane's change signal, passed on by the window, updates both
    // the scenes and the menu's call actions.
    void setShowOwnVideo(bool show) { m_Call->setShowOwnVideo(show); }
    bool audioEnabled() const { return m_Call->audioEnabled(); }
    // WindowActions is made after the views, but the scenes are loaded only in Activate(), so the
    // object exists by the time they read this.
    bool optionsMenuVisible() const { return m_Actions->optionsMenuVisible(); }
    bool ownParticipantMenuVisible() const { return m_Participants->ownParticipantMenuVisible(); }
    QObject* notificationswidgetObject() const;
    QObject* dialpad() const { return m_Call->dialpad(); }
    bool dialpadVisible() const { return m_Call->dialpadVisible(); }
    void setDialpadVisible(bool visible) { m_Call->setDialpadVisible(visible); }
    QString dxvError() const { return m_Share->dxvError(); }
    bool xmppConnected() const { return m_Chat->xmppConnected(); }
    QString ownName() const { return m_Participants->ownName(); }
    QString meetMeError() const { return m_Participants->meetMeError(); }
    void setMeetMeError(const QString& error) { m_Participants->setMeetMeError(error); }
    bool videoPanelVisible() const { return m_Layout->videoPanelVisible(); }
    // When the applier reports the change, the window passes it on and, because of the
    // constructor's last connections, runs the layout again. A caller need not call
    // setWindowState() afterwards.
    void setVideoPanelVisible(bool visible) { m_Layout->setVideoPanelVisible(visible); }
    bool sharePanelVisible() const { return m_Layout->sharePanelVisible(); }
    // Unlike the video panel and the left pane, this one's change signal is not connected to a
    // layout pass by the constructor; it is only passed on.
    void setSharePanelVisible(bool visible) { m_Layout->setSharePanelVisible(visible); }
    bool leftPaneVisible() const { return m_Layout->leftPaneVisible(); }
    // Same path as the video panel: the change signal starts a new layout pass, in which the left
    // column can appear or go.
    void setLeftPaneVisible(bool visible) { m_Layout->setLeftPaneVisible(visible); }

    // The layout pass.
    Q_INVOKABLE void setWindowState() { m_Layout->run(); }
    Q_INVOKABLE void showOptionsMenu();
    // F10 or the menu key: the same menu, over the footer's "..." button.
    void showOptionsMenuByKey();
    // Takes a QVariant so that a scene can pass the participant just as its model delivers it; the
    // pane does the unpacking.
    Q_INVOKABLE void showParticipantMouseOver(QVariant participant)
    {
        m_Participants->showParticipantMouseOver(participant);
    }
    Q_INVOKABLE void hideParticipantMouseOver() { m_Participants->hideParticipantMouseOver(); }
    Q_INVOKABLE void triggerParticipantAction(QVariant participant, int actionId)
    {
        m_Participants->triggerParticipantAction(participant, actionId);
    }
    Q_INVOKABLE void searchTextChanged(QString text) { m_Participants->searchTextChanged(text); }
    Q_INVOKABLE void addParticipantClicked(QString uri, int contactId)
    {
        m_Participants->addParticipantClicked(uri, contactId);
    }
    Q_INVOKABLE QMenu* callClassificationsMenu() { return m_Call->callClassificationsMenu(); }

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
    // The window passes itself along so that one receiver can serve several windows. The value
    // false also comes from the destructor, so a receiver must not keep the pointer after it.
    void windowVisible(bool visible, const QML::CommunicationsWindow* window);
    // This and the next signal are inputs of the share pane, not reports from it: emitting one
    // calls invitationAccepted or invitationIgnored there.
    void webcollabNotificationAccepted();
    void webcollabNotificationIgnored();
    void showOwnVideoChanged();
    void optionsMenuVisibleChanged();
    void ownParticipantMenuVisibleChanged();
    void dialpadVisibleChanged();
    void dxvErrorChanged();
    // Connected to the session controller in Activate(), and only if there is a session manager;
    // before that, emitting it does not reach the controller. The same holds for dropped().
    void preferenceActivated(int tab);
    void xmppConnectedChanged();
    void meetMeErrorChanged();
    void ownNameChanged();
    void dropped();
    // Carries the new value, although the layout slot connected to it takes no argument: Qt lets a
    // slot leave out trailing arguments, and the pass reads the state from the applier.
    void videoPanelVisibleChanged(bool visible);
    void sharePanelVisibleChanged(bool visible);
    void leftPaneVisibleChanged(bool visible);
    void addParticipant(Vorn::Controllers::CommunicationSession* session, QString uri, int contactId);
    void startPlayingFileIntoCall(QString path);

public slots:
    void primarySortFieldChanged() { m_Participants->primarySortFieldChanged(); }
    void callClassificationsMenuTriggered(QAction* action) { m_Call->callClassificationsMenuTriggered(action); }
    // Hands the answer to the close guard. The window closes only when the guard then emits
    // closeConfirmed, which is connected to close().
    void cbCloseConfirmed() { m_CloseGuard->onConfirmed(); }
    void cbCloseRejected() { m_CloseGuard->onRejected(); }
    void toggleFullScreen() { m_Keys->toggleFullScreen(); }
    void exitFullScreen() { m_Keys->exitFullScreen(); }
    QString getMyRoomInfo() { return m_Participants->getMyRoomInfo(); }
    void incomingMessage() { m_Chat->incomingMessage(); }
    void openFileSelectDialog() { m_Chat->openFileSelectDialog(); }
    void fileSelected(QString path) { m_Chat->fileSelected(path); }
    void askSaveLocation(Vorn::Data::FTAdapter* ft) { m_Chat->askSaveLocation(ft); }
    void saveAcceptedFolder(QString fileName) { m_Chat->saveAcceptedFolder(fileName); }
    void showDebugWindow() { m_Call->showDebugWindow(); }
    void showSharingNotification() { m_Share->showSharingNotification(); }
    void openTextFieldMenu() { m_Chat->openTextFieldMenu(); }
    void messageSendingFailed() { m_Chat->messageSendingFailed(); }
    void onKickedFromChat(QString kickerName) { m_Chat->onKickedFromChat(kickerName); }
    // Ends in the chat pane, like the share pane's kicked signal, which is connected there
    // directly; both ways run the same handler.
    void onKickedFromShare() { m_Chat->onKickedFromShare(); }
    void alwaysOnTopTriggered();
    void openPreferences();
    // The same pass as setWindowState(), as a slot: the strip's resizing and the changes of the
    // video panel and left pane arrive here.
    void onUpdateWindowState() { m_Layout->run(); }
    void updateSession() { m_Chat->updateSession(); }
    void insertFileIntoCall(QString path) { m_Call->insertFileIntoCall(path); }
    void fileSelectedToInsert(QString fname) { m_Call->fileSelectedToInsert(fname); }
    void showParticipantPopupMenu(QList<QObject*> objects) { m_Participants->showParticipantPopupMenu(objects); }
    void showOwnParticipantPopupMenu(QString selectedText)
    {
        m_Participants->showOwnParticipantPopupMenu(selectedText);
    }
    void toggleShowOwnVideo() { m_Call->toggleShowOwnVideo(); }
    void onDXVerror(DXVClient::DXVLIBERROR code, DXVClient::ErrorType type) { m_Share->onDXVerror(code, type); }
    void onMeetMeErrorReceived(Vorn::MyRoom::MeetMeErrorType type) { m_Participants->onMeetMeErrorReceived(type); }
    void showProhibitedExtensionsClicked() { m_Chat->showProhibitedExtensionsClicked(); }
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
    // The language changed: the caption and the errors shown are told in the new one.
    void retranslate();
    // Construction steps.
    void createPaneControllers();
    // The parts that work on the views: the strip's wiring, caption and layout pass.
    void createParts();

    // Shared target of the alerts that the chat pane and the session routing ask for.
    void alertUser();

    // Not owned and possibly null, in which case the menu actions and the caption work without a
    // manager and the controller's signals stay unconnected.
    Vorn::Sessions::SessionManagerBase* m_SessionManager;
    // Becomes null by itself when the session is destroyed, so the window can outlast it. The
    // parts were given the bare pointer at construction, not this guard.
    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    Providers::ConfigXML* m_ConfigXml = nullptr;
    Providers::Factory* m_Factory;
    Utils::Actions::CommunicationsWindowMenuActions* m_MenuActions = nullptr;
    // Passed to the base class and, after the panes are made, to the call pane.
    bool m_AlwaysOnTop;

    // The pane controllers, made in createPaneControllers(); the list holds them all.
    Communications::CallPane* m_Call = nullptr;
    Communications::ChatPane* m_Chat = nullptr;
    Communications::ParticipantsPane* m_Participants = nullptr;
    Communications::SharePane* m_Share = nullptr;
    // The same four objects as above, not further ones; the window owns them as its Qt children.
    // The list serves to connect menuRequested for all of them, so a new pane left out of it would
    // not get its menus opened.
    QList<Communications::Pane*> m_PaneControllers;

    // Owned through the pointer and not as a Qt child, and emptied by hand in the destructor.
    // Declared before m_Drops, so it is destroyed after it.
    std::unique_ptr<Communications::PaneViews> m_Views;
    Communications::WindowActions* m_Actions = nullptr;
    // Made in createParts(). The panel properties and setWindowState() go through it without a
    // test, so nothing may use them earlier.
    Communications::LayoutApplier* m_Layout = nullptr;
    Utils::CommunicationSessionUiHelper* m_SessionUiHelper = nullptr;
    Communications::WindowCaption* m_Caption = nullptr;
    Communications::CloseGuard* m_CloseGuard = nullptr;
    // Made after the parts it works on, and used again by ActivateChat() to move the focus.
    Communications::SessionRouting* m_Routing = nullptr;
    Communications::WindowKeys* m_Keys = nullptr;
    // Holds pointers to the chat and participants panes. As a member it goes before the base class
    // deletes those panes.
    std::unique_ptr<Communications::DropHandler> m_Drops;
};

} // namespace QML
