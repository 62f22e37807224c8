#pragma once

#include "Utils/call_settings/call_settings_page.h"
#include "libqml/components/executive_call_menu.h"
#include "libqml/components/panes/active_comms_pane.h"
#include "libqml/components/panes/contacts_pane.h"
#include "libqml/components/panes/dialpad_pane.h"
#include "libqml/components/panes/directory_pane.h"
#include "libqml/components/panes/history_pane.h"
#include "libqml/components/panes/pane_name.h"
#include "libqml/components/panes/pane_router.h"
#include "libqml/components/panes/rooms_pane.h"
#include "libqml/components/panes/selection_sources.h"
#include "libqml/components/test_call.h"
#include "libqml/components/tool_windows.h"
#include "libqml/window/qml_window.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config_id.h"
#include "vorn/models/timeline_filter.h"

#include <QItemSelection>
#include <QPointer>
#include <QString>

class FocusHelper;
class QAbstractItemModel;
class QAction;
class QMenu;
class QShortcut;
class QSortFilterProxyModel;

namespace Models {
class DialpadButtonsModel;
class ErrorInfoModel;
class LeftPaneButtonsModel;
class TimeLineTabsModel;
} // namespace Models
namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
class ActiveCommsDragDropHandler;
class BadgeHandler;
class BadgeImageProvider;
class CallSettingsToolbarHelper;
class ChatRoomActions;
class CommunicationSessionUiHelper;
class CommunicationsWindowManager;
class MenuHandler;
class WebButtonUiHelper;
class WindowManagerChatHelper;
namespace Search {
class SearchManager;
}
} // namespace Utils
namespace Vorn {
class Client;
namespace Actions {
class Provider;
}
namespace Configuration {
class Config;
}
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Databases {
class Comms;
}
namespace Services {
class WebButtonHandler;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

class ContactMouseOver;

// The window a signed-in user works in. The application builds one per session, activate()s it and
// shows it; a user's close only hides it, and it deletes itself when the session closes. The panes
// are QML ("qrc:/windows/MainWindow/MainWindow.qml"); each has a controller here that owns its
// models and selection. The window builds them, routes its slots to them, hands their models to the
// scene as context properties, and keeps what belongs to the whole window (geometry, shortcuts,
// the badge, the actions providers). The commands of its menus live with the panes they act on
// (contacts and groups, voice mail, My Room), in ToolWindows (the windows it opens), TestCall and
// ExecutiveCallMenu; its slots for them, which QML and the session scope call, forward to them.
// Its definitions are split by job: main_window.cpp (construction, scene, state, geometry),
// main_window_panes.cpp, main_window_commands.cpp and main_window_hover.cpp.
class MainWindow : public Window
{
    Q_OBJECT
    // The pane the scene shows ("contactsView", ...): the scene's "activeView" follows it, and
    // reports its own changes through activeViewChanged().
    Q_PROPERTY(QString currentView READ currentView NOTIFY currentViewChanged)
    Q_PROPERTY(QML::Panes::ContactsPane* contactsPane READ contactsPane CONSTANT)
    Q_PROPERTY(QML::Panes::DirectoryPane* directoryPane READ directoryPane CONSTANT)
    Q_PROPERTY(QML::Panes::RoomsPane* roomsPane READ roomsPane CONSTANT)
    Q_PROPERTY(QML::Panes::HistoryPane* historyPane READ historyPane CONSTANT)
    Q_PROPERTY(QML::Panes::DialpadPane* dialpadPane READ dialpadPane CONSTANT)
    Q_PROPERTY(QML::Panes::ActiveCommsPane* activeCommsPane READ activeCommsPane CONSTANT)
    Q_PROPERTY(QML::Panes::SelectionSources* selectionSources READ selectionSources CONSTANT)
    Q_PROPERTY(QML::Panes::PaneRouter* paneRouter READ paneRouter CONSTANT)
    Q_PROPERTY(QObject* ownContact READ ownContact CONSTANT)
    // The main actions: the bottom bar's buttons and their tool tips.
    Q_PROPERTY(Vorn::Actions::Provider* actionsProvider READ actionsProvider CONSTANT)
    Q_PROPERTY(
        Vorn::Models::TimelineFilter::Type timelinefilterflag READ timelineFilterFlag NOTIFY timelineFilterFlagChanged)
    Q_PROPERTY(bool myRoomReady READ isMyRoomReady NOTIFY myRoomReadyChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    // What the search field holds, for the rows that mark it in their names.
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextUpdated)
    Q_PROPERTY(bool hasMyRoom READ hasMyRoom CONSTANT)
    Q_PROPERTY(bool xmppConnected READ xmppConnected NOTIFY xmppConnectStateChanged)
    Q_PROPERTY(bool xmppError READ xmppError NOTIFY xmppConnectStateChanged)
    Q_PROPERTY(bool rosterReceived READ rosterReceived NOTIFY xmppRosterReceivedChanged)
    Q_PROPERTY(bool offlineMode READ offlineMode NOTIFY offlineModeChanged)
    Q_PROPERTY(bool showOfflineContacts READ showOfflineContacts NOTIFY showOfflineContactsChanged)
    Q_PROPERTY(bool showStatus READ showStatus NOTIFY showStatusChanged)
    Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY hasGroupsChanged)
    Q_PROPERTY(QString lastDialedNumber READ lastDialedNumber CONSTANT)
    Q_PROPERTY(QObject* executiveCallContact READ executiveCallContact NOTIFY executiveCallContactChanged)
    Q_PROPERTY(int onlineContactsCount READ onlineContactsCount NOTIFY onlineContactsCountChanged)
    Q_PROPERTY(QAbstractItemModel* activeCommsModel READ activeCommsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* activeCommsFilter READ activeCommsFilter CONSTANT)
    Q_PROPERTY(QAbstractItemModel* leftpaneButtonsSorted READ leftpaneButtonsSorted CONSTANT)
    Q_PROPERTY(QAbstractItemModel* leftpaneButtonsModel READ leftpaneButtonsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* timelinetabsSorted READ timelinetabsSorted CONSTANT)
    Q_PROPERTY(QAbstractItemModel* timelinetabsModel READ timelinetabsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* executivesModel READ executivesModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* dialpadButtonsModel READ dialpadButtonsModel CONSTANT)
    Q_PROPERTY(QObject* callSettingsToolbarHelper READ callSettingsToolbarHelper CONSTANT)
    Q_PROPERTY(QObject* webButtonHandler READ webButtonHandler CONSTANT)
    Q_PROPERTY(QObject* webButtonUiHelper READ webButtonUiHelper CONSTANT)
    Q_PROPERTY(QObject* commsSessionUiHelper READ commsSessionUiHelper CONSTANT)
    Q_PROPERTY(QObject* configXml READ configXml CONSTANT)
    Q_PROPERTY(bool ownPresenceExpanded READ ownPresenceExpanded WRITE setOwnPresenceExpanded NOTIFY
            ownPresenceExpandedChanged)

public:
    MainWindow(Vorn::Client* client, Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
        Vorn::Databases::Comms* commsDatabase, Utils::CommunicationsWindowManager* windowManager, bool alwaysOnTop,
        QWidget* parent = nullptr);
    ~MainWindow() override;

    // Sets the scene's context, loads it and restores the stored geometry; false when the scene
    // did not load.
    bool activate();

    // Of these, the My Room, executive, dial-pad, web-button and
    // communications-session properties read as none: nothing provides them.
    QObject* ownContact() const;
    bool isMyRoomReady() const { return m_Rooms->isMyRoomReady(); }
    bool searching() const { return m_Router->isSearching(); }
    QString searchText() const { return m_Router->searchText(); }
    bool hasMyRoom() const { return m_Rooms->hasMyRoom(); }
    bool xmppConnected() const;
    bool xmppError() const;
    bool rosterReceived() const;
    bool offlineMode() const { return m_OfflineMode; }
    bool showOfflineContacts() const { return m_ShowOfflineContacts; }
    bool showStatus() const { return m_ShowStatus; }
    bool hasGroups() const;
    // The communications-session controller's; empty without one.
    QString lastDialedNumber() const;
    // The executive the user's calls go out for; null for the user's own calls or without a handler.
    QObject* executiveCallContact() const { return m_ExecutiveCalls->executiveCallContact(); }
    int onlineContactsCount() const { return m_Contacts->onlineContactsCount(); }
    QAbstractItemModel* activeCommsModel() const { return m_ActiveComms->activeCommsModel(); }
    QAbstractItemModel* activeCommsFilter() const { return m_ActiveComms->activeCommsFilter(); }
    QAbstractItemModel* leftpaneButtonsSorted() const;
    QAbstractItemModel* leftpaneButtonsModel() const;
    QAbstractItemModel* timelinetabsSorted() const;
    QAbstractItemModel* timelinetabsModel() const;
    QAbstractItemModel* executivesModel() const { return m_ExecutivesModel; }
    QAbstractItemModel* dialpadButtonsModel() const;
    QObject* callSettingsToolbarHelper() const;
    QObject* webButtonHandler() const;
    QObject* webButtonUiHelper() const;
    QObject* commsSessionUiHelper() const;
    // The factory's configuration snapshot; null without a factory.
    QObject* configXml() const;
    bool ownPresenceExpanded() const { return m_OwnPresenceExpanded; }
    void setOwnPresenceExpanded(bool expanded);

    // The pane shown ("contactsView", "historyView", ...), also the help topic; empty until the
    // scene is loaded.
    QString currentView() const { return Panes::paneName(m_CurrentView); }
    Vorn::Actions::Provider* actionsProvider() const { return m_ActionsProvider; }
    Vorn::Actions::Provider* testCallProvider() const { return m_TestCall->provider(); }
    Utils::BadgeHandler* badgeHandler() const { return m_BadgeHandler; }
    // Every pop-up menu of the window (the scene's "menuHandler").
    Utils::MenuHandler* menuHandler() const { return m_MenuHandler; }
    // The windows the window opens: call settings, presence rules, the XMPP console, the
    // call-centre agent dialog and the busy lamp.
    ToolWindows* toolWindows() const { return m_ToolWindows; }
    Vorn::Contacts::IContact* testCallContact() const { return m_TestCall->contact(); }
    Vorn::Models::TimelineFilter::Type timelineFilterFlag() const { return m_History->filterType(); }

    Panes::ContactsPane* contactsPane() const { return m_Contacts; }
    Panes::DirectoryPane* directoryPane() const { return m_Directory; }
    Panes::RoomsPane* roomsPane() const { return m_Rooms; }
    Panes::HistoryPane* historyPane() const { return m_History; }
    Panes::DialpadPane* dialpadPane() const { return m_Dialpad; }
    Panes::ActiveCommsPane* activeCommsPane() const { return m_ActiveComms; }
    // Drops on the active communications; null without a session.
    Utils::ActiveCommsDragDropHandler* activeCommsDragDropHandler() const { return m_ActiveCommsDragDrop; }
    Panes::SelectionSources* selectionSources() const { return m_Sources; }
    Panes::PaneRouter* paneRouter() const { return m_Router; }
    // The error banner's rows.
    Models::ErrorInfoModel* errorInfoModel() const { return m_ErrorInfo; }
    // Made hidden at construction; null once gone.
    ContactMouseOver* hoverCard() const;

    // Configuration id 72's number for the active language (TestCall).
    static QString testCallNumber(const QVariant& pairs, const QString& activeLanguage)
    {
        return TestCall::number(pairs, activeLanguage);
    }

    bool canClose() override;
    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;
    QString helpContext() const override;

    // The search field, the lists and the panes call these.
    Q_INVOKABLE void searchTextChanged(const QString& text, bool clearSelection = true);
    Q_INVOKABLE void dialpadTextChanged(const QString& text);
    Q_INVOKABLE void moveSelection(bool up, bool contact = true, bool timeline = false);
    Q_INVOKABLE void triggerDefaultAction();
    // The contact list's Delete key (Backspace does nothing).
    Q_INVOKABLE void triggerDeleteAction(int keyCode);
    Q_INVOKABLE void showContactMouseOver(const QVariant& contact);
    // A new menu without parent whose choice sets the executive to call for; the caller fills it
    // and owns it.
    Q_INVOKABLE QMenu* callAsExecutiveMenu() { return m_ExecutiveCalls->createMenu(); }
    Q_INVOKABLE void hideContactMouseOver();
    Q_INVOKABLE QString getMyRoomToolTip() const { return m_Rooms->myRoomToolTip(); }

public slots:
    void cbSessionClosed();
    int getTimelineFilterFlag() const { return m_History->filterType(); }
    // The history shows entries of that type (a Vorn::Models::TimelineFilter::Type); the tab is
    // remembered for the next session.
    void setTimelineFilter(int type);
    // The history tab of that row of the sorted tabs was clicked.
    Q_INVOKABLE void setFilterForTimelineTab(int index);
    // The message-waiting source's count of voice messages (an int) for the scene; video is not used.
    void onMessages(const QVariant& voice, const QVariant& video);
    void onXmppConnectStateChanged(bool connected);
    // The windows of ToolWindows: presence rules ("Configure" in the availability menu once the
    // account has them), the XMPP console (Ctrl+Shift+X), the call-centre agent dialog ("Queues").
    void presenceRulesEnabled() { m_ToolWindows->enablePresenceRules(); }
    void showPresenceRulesWindow() { m_ToolWindows->showPresenceRules(); }
    void showXmppDebugConsole() { m_ToolWindows->showXmppDebugConsole(); }
    void showCallCenterAgentDialog() { m_ToolWindows->showCallCentreDialog(); }
    void activeViewChanged(const QString& view);
    // Sets the pane shown; nothing without the scene.
    void setActiveView(const QString& view);
    void showContactList();
    void showRoomsList();
    void setActiveCommExpanded(bool state) { m_ActiveComms->setExpanded(state); }
    // The action a double click or Enter starts on the selection (the default call type).
    void setDefaultAction(Vorn::Actions::Action::Id defaultAction);
    // A communication started from the window's actions or menus: what was typed has served.
    void commActionTriggered(Vorn::Actions::ActionData& data);
    // Empties the search field and the dial pad's field.
    void clearSearchField();
    void contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void roomsSelectionChanged(int selectedIndex);
    void showOfflineContactsTriggered(bool checked);
    void showStatusTriggered(bool checked);
    void alwaysOnTopTriggered();
    // The contact and group commands of the menus: the contacts pane's, on its selection.
    void addContactTriggered();
    void removeContactsTriggered();
    void addContactsToGroupTriggered(int groupId) { m_Contacts->setSelectionInGroup(groupId, true); }
    void removeContactsFromGroupTriggered(int groupId) { m_Contacts->setSelectionInGroup(groupId, false); }
    void displayAddGroup();
    void groupDialogAccepted(const QString& text) { m_Contacts->addGroup(text); }
    Q_INVOKABLE void addNewGroup(const QString& text) { m_Contacts->addGroup(text); }
    void contactSortByFirstNameTriggered();
    void contactSortByLastNameTriggered();
    // Test Call: a video test call where the session offers one, else an ordinary call.
    void testCallTriggered() { m_TestCall->start(); }
    // The user changed preferences: the test call follows the active language.
    void preferencesChanged();
    // The call-settings window at that page; the overload without one opens its first page.
    void openCallSettings(Utils::CallSettingsPage page) { m_ToolWindows->openCallSettings(page); }
    void openCallSettings() { m_ToolWindows->openCallSettings(Utils::NoCallSettingsPage); }
    // The My Room commands: the rooms pane's.
    void myRoomReady() { m_Rooms->setMyRoomReady(); }
    void copyInvitation() { m_Rooms->copyInvitation(); }
    void sendInvitation() { m_Rooms->sendInvitation(); }
    // The rooms list asked of the service again, while the rooms pane shows.
    void clearAndFetchRooms();
    // The busy lamp is ready: the busy-lamp window (ToolWindows), beside this one.
    void createBlfWindow() { m_ToolWindows->createBlfWindow(m_MenuHandler); }
    void placeBlfWindow() { m_ToolWindows->placeBlfWindow(); }
    // The action's data is the id of the executive to call for.
    void callAsExecutiveMenuTriggered(QAction* action) { m_ExecutiveCalls->choose(action); }
    // The voice-mail commands: the history pane's. The history list's Delete key deletes too.
    void deleteVoiceMails();
    void deleteVoicemailsConfirmed() { m_History->deleteVoiceMailsOf(sender()); }
    Q_INVOKABLE void handleVoicemailDeleteKeyAction(int key);
    void deleteVoicemailsFailed();
    void settingVoicemailsReadStatusFailed();
    // "Change Profile Photo" and "Clear Profile Photo": the contacts pane's.
    void changeAvatar() { m_Contacts->changeOwnPhoto(this); }
    void clearAvatar() { m_Contacts->clearOwnPhoto(); }
    // The availability menu below a point of the scene.
    Q_INVOKABLE void popupAvailabilityMenu(const QPointF& scenePos);

signals:
    void zarnLinkClicked(const QString& link);
    void timelineFilterFlagChanged();
    void myRoomReadyChanged();
    void searchingChanged();
    void startMyRoom(const QString& s = QString());
    void fetchCallLogs();
    void xmppConnectStateChanged();
    void xmppRosterReceivedChanged();
    void offlineModeChanged();
    void showOfflineContactsChanged();
    void showStatusChanged();
    void hasGroupsChanged();
    void onlineContactsCountChanged();
    void dialpadText(const QString& text);
    void checkVoiceMails();
    void primarySortFieldChanged();
    void selectActiveSession();
    void showSessionDebugWindow();
    void executiveCallContactChanged();
    void ownPresenceExpandedChanged();
    void currentViewChanged();
    // Every edit of the search field (searchText).
    void searchTextUpdated();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // New windows and message boxes stay on top.
    bool alwaysOnTopWindows() const;
    const Vorn::Configuration::Config* configuration() const;
    Vorn::Contacts::Contacts* contacts() const;
    QAbstractItemModel* contactsModel(int flags) const;
    bool configFlag(Vorn::Configuration::Id id) const;
    // Chat and presence are configured and the session's XMPP sub-session is enabled.
    bool xmppEnabled() const;
    void setPrimarySortField(bool byFirstName);

    void createShortcuts();
    void createCallSettingsToolbar();
    void restoreSettings();
    void connectRelays();
    void createActiveComms();
    // The dial pad's call buttons and the texts of the active communications.
    void createDialpadButtons();
    void createContacts();
    void createActionSources();
    void createActionsProvider();
    void createDirectory();
    void createHistory(Vorn::Databases::Comms* commsDatabase);
    void createRoomsAndRouter();
    void createBadgeHandler();
    void createLeftPane();
    void restoreTimelineFilter();
    void createWebButton();
    void createHoverCard();
    void createErrorInfo();
    void connectMenuActions();
    void connectGuestLinkActions();
    void createMenus();
    void setContextProperties();
    void showFirstPane();
    void restoreGeometry();
    void storeSettings();

    Panes::Pane m_CurrentView = Panes::Pane::NoView;
    Providers::Factory* m_Factory;
    Providers::MenuActionProvider* m_MenuActions;
    Utils::CommunicationsWindowManager* m_WindowManager;
    Vorn::Actions::Provider* m_ActionsProvider = nullptr;
    TestCall* m_TestCall = nullptr;
    ExecutiveCallMenu* m_ExecutiveCalls = nullptr;
    Vorn::Client* m_Client;
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    bool m_OfflineMode = false;
    bool m_ShowOfflineContacts = true;
    bool m_ShowStatus = false;
    // The pane controllers, in the order the window builds them.
    Panes::ActiveCommsPane* m_ActiveComms = nullptr;
    Utils::ActiveCommsDragDropHandler* m_ActiveCommsDragDrop = nullptr;
    Panes::ContactsPane* m_Contacts = nullptr;
    Panes::SelectionSources* m_Sources = nullptr;
    Panes::DialpadPane* m_Dialpad = nullptr;
    Panes::DirectoryPane* m_Directory = nullptr;
    Utils::Search::SearchManager* m_SearchManager = nullptr;
    Panes::HistoryPane* m_History = nullptr;
    Panes::RoomsPane* m_Rooms = nullptr;
    Panes::PaneRouter* m_Router = nullptr;
    QAbstractItemModel* m_ExecutivesModel = nullptr;
    Utils::BadgeHandler* m_BadgeHandler = nullptr;
    Models::TimeLineTabsModel* m_TimelineTabs = nullptr;
    QSortFilterProxyModel* m_TimelineTabsSorted = nullptr;
    Models::LeftPaneButtonsModel* m_LeftPaneButtons = nullptr;
    QSortFilterProxyModel* m_LeftPaneButtonsSorted = nullptr;
    Utils::CallSettingsToolbarHelper* m_CallSettingsToolbarHelper = nullptr;
    // Owned by the shared engine once added; removed from it when the window goes.
    Utils::BadgeImageProvider* m_BadgeImages = nullptr;
    bool m_OwnPresenceExpanded = false;
    QShortcut* m_SessionDebugShortcut = nullptr;
    QShortcut* m_XmppConsoleShortcut = nullptr;
    FocusHelper* m_FocusHelper = nullptr;
    Utils::WindowManagerChatHelper* m_ChatHelper = nullptr;
    Utils::ChatRoomActions* m_ChatRoomActions = nullptr;
    Utils::MenuHandler* m_MenuHandler = nullptr;
    Vorn::Services::WebButtonHandler* m_WebButtonHandler = nullptr;
    Utils::WebButtonUiHelper* m_WebButtonUiHelper = nullptr;
    // No parent: a top-level view; deleted with the window.
    QPointer<ContactMouseOver> m_HoverCard;
    QPointer<BlfWindow> m_BlfWindow;
    Models::ErrorInfoModel* m_ErrorInfo = nullptr;
    Models::DialpadButtonsModel* m_DialpadButtons = nullptr;
    Utils::CommunicationSessionUiHelper* m_CommsSessionUiHelper = nullptr;
    ToolWindows* m_ToolWindows = nullptr;
};

} // namespace QML
