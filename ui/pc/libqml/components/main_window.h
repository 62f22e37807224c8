#pragma once

#include "Utils/call_settings/call_settings_page.h"
#include "libqml/components/executive_call_menu.h"
#include "libqml/components/history_tabs.h"
#include "libqml/components/hover_card.h"
#include "libqml/components/left_pane.h"
#include "libqml/components/list_options.h"
#include "libqml/components/main_actions.h"
#include "libqml/components/main_window_menus.h"
#include "libqml/components/main_window_panes.h"
#include "libqml/components/panes/pane_name.h"
#include "libqml/components/session_status.h"
#include "libqml/components/shown_pane.h"
#include "libqml/components/test_call.h"
#include "libqml/components/tool_windows.h"
#include "libqml/components/web_button_page.h"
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

namespace Models {
class ErrorInfoModel;
}
namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
class BadgeHandler;
class CommunicationsWindowManager;
class MenuHandler;
} // namespace Utils
namespace Vorn {
class Client;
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
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

class ContactMouseOver;

// The window a signed-in user works in. The application builds one per session, activate()s it and
// shows it; a user's close only hides it, and it deletes itself when the session closes. The panes
// are QML ("qrc:/windows/MainWindow/MainWindow.qml"); each has a controller that owns its models
// and selection, built and wired together by MainWindowPanes. The window hands their models to the
// scene as context properties, relays what they tell, and keeps what belongs to the whole window
// (activation, events, shortcuts, the pane shown through ShownPane). The rest is in small parts it
// owns: MainWindowMenus (its menus, and the application menu actions it answers), MainActions (the
// bottom bar's and the dial pad's actions), LeftPane, HistoryTabs, ListOptions (the lists' options
// the user sets), SessionStatus, HoverCard, WebButtonPage, MainWindowGeometry, ToolWindows (the
// windows it opens), TestCall and ExecutiveCallMenu. The commands of its menus live with the panes
// they act on (contacts and groups, voice mail, My Room). Its given properties, slots and signals,
// which QML, the menus and the session scope use, stay here and forward to those parts.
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

    // The scene's properties, each read from the object that holds it.
    QObject* ownContact() const { return m_Status->ownContact(); }
    bool isMyRoomReady() const { return roomsPane()->isMyRoomReady(); }
    bool searching() const { return paneRouter()->isSearching(); }
    QString searchText() const { return paneRouter()->searchText(); }
    bool hasMyRoom() const { return roomsPane()->hasMyRoom(); }
    bool xmppConnected() const { return m_Status->xmppConnected(); }
    bool xmppError() const { return m_Status->xmppError(); }
    bool rosterReceived() const { return m_Status->rosterReceived(); }
    bool offlineMode() const { return m_Status->offlineMode(); }
    bool showOfflineContacts() const { return m_Options->showOfflineContacts(); }
    bool showStatus() const { return m_Options->showStatus(); }
    bool hasGroups() const { return m_Status->hasGroups(); }
    // The communications-session controller's; empty without one.
    QString lastDialedNumber() const { return m_Status->lastDialedNumber(); }
    // The executive the user's calls go out for; null for the user's own calls or without a handler.
    QObject* executiveCallContact() const { return m_ExecutiveCalls->executiveCallContact(); }
    int onlineContactsCount() const { return contactsPane()->onlineContactsCount(); }
    QAbstractItemModel* activeCommsModel() const { return activeCommsPane()->activeCommsModel(); }
    QAbstractItemModel* activeCommsFilter() const { return activeCommsPane()->activeCommsFilter(); }
    QAbstractItemModel* leftpaneButtonsSorted() const { return m_LeftPane->sortedButtons(); }
    QAbstractItemModel* leftpaneButtonsModel() const;
    QAbstractItemModel* timelinetabsSorted() const { return m_HistoryTabs->sortedTabs(); }
    QAbstractItemModel* timelinetabsModel() const { return m_HistoryTabs->tabs(); }
    QAbstractItemModel* executivesModel() const { return m_ExecutiveCalls->executivesModel(); }
    QAbstractItemModel* dialpadButtonsModel() const { return m_Actions->dialpadButtons(); }
    QObject* callSettingsToolbarHelper() const;
    QObject* webButtonHandler() const;
    QObject* webButtonUiHelper() const;
    QObject* commsSessionUiHelper() const;
    // The factory's configuration snapshot; null without a factory.
    QObject* configXml() const;
    bool ownPresenceExpanded() const { return m_Options->ownPresenceExpanded(); }
    void setOwnPresenceExpanded(bool expanded) { m_Options->setOwnPresenceExpanded(expanded); }

    // The pane shown ("contactsView", "historyView", ...), also the help topic; empty until the
    // scene is loaded.
    QString currentView() const { return m_Shown->name(); }
    Vorn::Actions::Provider* actionsProvider() const { return m_Actions->provider(); }
    Utils::BadgeHandler* badgeHandler() const { return m_LeftPane->badgeHandler(); }
    // Every pop-up menu of the window (the scene's "menuHandler").
    Utils::MenuHandler* menuHandler() const { return m_Menus->handler(); }
    Vorn::Models::TimelineFilter::Type timelineFilterFlag() const { return historyPane()->filterType(); }

    Panes::ContactsPane* contactsPane() const { return m_Panes->contacts(); }
    Panes::DirectoryPane* directoryPane() const { return m_Panes->directory(); }
    Panes::RoomsPane* roomsPane() const { return m_Panes->rooms(); }
    Panes::HistoryPane* historyPane() const { return m_Panes->history(); }
    Panes::DialpadPane* dialpadPane() const { return m_Panes->dialpad(); }
    Panes::ActiveCommsPane* activeCommsPane() const { return m_Panes->activeComms(); }
    Panes::SelectionSources* selectionSources() const { return m_Panes->sources(); }
    Panes::PaneRouter* paneRouter() const { return m_Panes->router(); }
    // The error banner's rows.
    Models::ErrorInfoModel* errorInfoModel() const { return m_Status->errorInfo(); }
    // Made hidden at construction; null once gone.
    ContactMouseOver* hoverCard() const { return m_HoverCard->card(); }

    bool canClose() override;
    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;
    QString helpContext() const override;

    // The search field, the lists and the panes call these.
    Q_INVOKABLE void searchTextChanged(const QString& text, bool clearSelection = true)
    {
        paneRouter()->searchTextChanged(text, clearSelection);
    }
    Q_INVOKABLE void dialpadTextChanged(const QString& text) { paneRouter()->dialpadTextChanged(text); }
    Q_INVOKABLE bool moveSelection(bool up, bool contact = true, bool timeline = false)
    {
        return paneRouter()->moveSelection(up, contact, timeline);
    }
    Q_INVOKABLE void triggerDefaultAction() { m_Actions->triggerDefaultAction(); }
    // Enter in the search field: on the one contact the search shows, else on what was typed.
    Q_INVOKABLE void triggerSearchFieldAction();
    // The contact list's Delete key (Backspace does nothing).
    Q_INVOKABLE void triggerDeleteAction(int keyCode)
    {
        contactsPane()->removeSelectionOnKey(keyCode, alwaysOnTopWindows());
    }
    // Only while the window is active.
    Q_INVOKABLE void showContactMouseOver(const QVariant& contact)
    {
        if (isActiveWindow())
            m_HoverCard->show(contact);
    }
    // A new menu without parent whose choice sets the executive to call for; the caller fills it
    // and owns it.
    Q_INVOKABLE QMenu* callAsExecutiveMenu() { return m_ExecutiveCalls->createMenu(); }
    Q_INVOKABLE void hideContactMouseOver() { m_HoverCard->hide(); }
    Q_INVOKABLE QString getMyRoomToolTip() const { return roomsPane()->myRoomToolTip(); }

public slots:
    void cbSessionClosed();
    int getTimelineFilterFlag() const { return historyPane()->filterType(); }
    // The history shows entries of that type (a Vorn::Models::TimelineFilter::Type); the tab is
    // remembered for the next session.
    void setTimelineFilter(int type) { m_HistoryTabs->setFilter(type); }
    // The history tab of that row of the sorted tabs was clicked.
    Q_INVOKABLE void setFilterForTimelineTab(int index) { m_HistoryTabs->setFilterForTab(index); }
    // The message-waiting source's count of voice messages (an int) for the scene; video is not used.
    void onMessages(const QVariant& voice, const QVariant& video);
    // The XMPP connection and the offline mode: SessionStatus follows them and the window relays.
    void onXmppConnectStateChanged(bool connected) { m_Status->onXmppConnectStateChanged(connected); }
    // A call an add-in placed: where it gets no window of its own the window comes forward, without
    // the keyboard.
    void handleBackgroundActivation();
    void onOfflineModeChanged() { m_Status->onOfflineModeChanged(); }
    // The windows of ToolWindows: presence rules ("Configure" in the availability menu once the
    // account has them), the XMPP console (Ctrl+Shift+X), the call-centre agent dialog ("Queues").
    void presenceRulesEnabled() { m_ToolWindows->enablePresenceRules(); }
    void showPresenceRulesWindow() { m_ToolWindows->showPresenceRules(); }
    void showXmppDebugConsole() { m_ToolWindows->showXmppDebugConsole(); }
    void showCallCenterAgentDialog() { m_ToolWindows->showCallCentreDialog(); }
    void activeViewChanged(const QString& view) { m_Shown->show(view); }
    // Sets the pane shown; nothing without the scene.
    void setActiveView(const QString& view);
    void showContactList();
    void showRoomsList();
    void setActiveCommExpanded(bool state) { activeCommsPane()->setExpanded(state); }
    // The action a double click or Enter starts on the selection (the default call type).
    void setDefaultAction(Vorn::Actions::Action::Id defaultAction) { m_Actions->setDefaultAction(defaultAction); }
    // A communication started from the window's actions or menus: what was typed has served.
    void commActionTriggered(Vorn::Actions::ActionData& data);
    // Empties the search field and the dial pad's field.
    void clearSearchField();
    // A list's selection changed: the action sources follow (MainWindowPanes connects the lists).
    void contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
    {
        selectionSources()->contactSelectionChanged(selected, deselected);
    }
    void activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
    {
        selectionSources()->activeSelectionChanged(selected, deselected);
    }
    void timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
    {
        selectionSources()->timelineSelectionChanged(selected, deselected);
    }
    void roomsSelectionChanged(int selectedIndex) { selectionSources()->roomsSelectionChanged(selectedIndex); }
    void showOfflineContactsTriggered(bool checked) { m_Options->setShowOfflineContacts(checked); }
    void showStatusTriggered(bool checked) { m_Options->setShowStatus(checked); }
    void groupDialogAccepted(const QString& text) { contactsPane()->addGroup(text); }
    Q_INVOKABLE void addNewGroup(const QString& text) { contactsPane()->addGroup(text); }
    void contactSortByFirstNameTriggered() { setPrimarySortField(true); }
    void contactSortByLastNameTriggered() { setPrimarySortField(false); }
    // Test Call: a video test call where the session offers one, else an ordinary call.
    void testCallTriggered() { m_TestCall->start(); }
    // The user changed preferences: the test call follows the active language.
    void preferencesChanged();
    // The call-settings window at that page; the overload without one opens its first page.
    void openCallSettings(Utils::CallSettingsPage page) { m_ToolWindows->openCallSettings(page); }
    void openCallSettings() { m_ToolWindows->openCallSettings(Utils::NoCallSettingsPage); }
    // My Room is ready: the rooms pane's.
    void myRoomReady() { roomsPane()->setMyRoomReady(); }
    // The rooms list asked of the service again, while the rooms pane shows.
    void clearAndFetchRooms();
    // The busy lamp is ready: the busy-lamp window (ToolWindows), beside this one.
    void createBlfWindow() { m_ToolWindows->createBlfWindow(menuHandler()); }
    void placeBlfWindow() { m_ToolWindows->placeBlfWindow(); }
    // The action's data is the id of the executive to call for.
    void callAsExecutiveMenuTriggered(QAction* action) { m_ExecutiveCalls->choose(action); }
    // The voice-mail commands: the history pane's. The history list's Delete key deletes.
    void deleteVoicemailsConfirmed() { historyPane()->deleteVoiceMailsOf(sender()); }
    Q_INVOKABLE void handleVoicemailDeleteKeyAction(int key)
    {
        historyPane()->deleteVoiceMailsOnKey(key, alwaysOnTopWindows());
    }
    void deleteVoicemailsFailed() { historyPane()->showDeleteFailed(alwaysOnTopWindows()); }
    void settingVoicemailsReadStatusFailed() { historyPane()->showReadStateFailed(alwaysOnTopWindows()); }
    // "Change Profile Photo" of the scene's own presence: the contacts pane's.
    void changeAvatar() { contactsPane()->changeOwnPhoto(this); }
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
    void setPrimarySortField(bool byFirstName);

    void createShortcuts();
    void connectRelays();
    void connectPanes();
    void setContextProperties();

    Providers::Factory* m_Factory;
    Providers::MenuActionProvider* m_MenuActions;
    Utils::CommunicationsWindowManager* m_WindowManager;
    Vorn::Client* m_Client;
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    ToolWindows* m_ToolWindows = nullptr;
    ListOptions* m_Options = nullptr;
    WebButtonPage* m_WebButton = nullptr;
    SessionStatus* m_Status = nullptr;
    MainWindowPanes* m_Panes = nullptr;
    ShownPane* m_Shown = nullptr;
    MainActions* m_Actions = nullptr;
    TestCall* m_TestCall = nullptr;
    ExecutiveCallMenu* m_ExecutiveCalls = nullptr;
    HoverCard* m_HoverCard = nullptr;
    HistoryTabs* m_HistoryTabs = nullptr;
    LeftPane* m_LeftPane = nullptr;
    MainWindowMenus* m_Menus = nullptr;
    FocusHelper* m_FocusHelper = nullptr;
};

} // namespace QML
