#pragma once

#include "libqml/window/qml_window.h"
#include "vorn/actions/action.h"
#include "vorn/contacts/igroup.h"
#include "vorn/models/timeline_filter.h"

#include <QItemSelection>
#include <QPointer>
#include <QString>

class FocusHelper;
class QAbstractItemModel;
class QShortcut;

namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
class ActiveSelectionHandler;
class BadgeHandler;
class BadgeImageProvider;
class CommunicationsWindowManager;
class ContactSelectionHandler;
class TimelineSelectionHandler;
} // namespace Utils
namespace Vorn {
class Client;
namespace Actions {
class ActiveCommsSourceComposite;
class ContactSourceComposite;
class Provider;
} // namespace Actions
namespace Configuration {
class Config;
}
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Models {
class ActiveCommsFilter;
class ActiveCommsModel;
class ContactGroupSortProxy;
class SearchFilter;
class SearchGroups;
class SelectionHandler;
class Timeline;
} // namespace Models
namespace Databases {
class Comms;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

class MainWindowPanes;

// The window a signed-in user works in. The application builds one per session, activate()s it and
// shows it; a user's close only hides it, and it deletes itself when the session closes. The panes
// are QML ("qrc:/windows/MainWindow/MainWindow.qml"); this class hands them their models and helpers
// as context properties and answers the properties below.
class MainWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QObject* ownContact READ ownContact CONSTANT)
    Q_PROPERTY(
        Vorn::Models::TimelineFilter::Type timelinefilterflag READ timelineFilterFlag NOTIFY timelineFilterFlagChanged)
    Q_PROPERTY(bool myRoomReady READ isMyRoomReady NOTIFY myRoomReadyChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    // What the search field holds, for the rows that mark it in their names.
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchingChanged)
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

    // The session offers no My Room, communications-session controller or executive handler yet,
    // and the left pane, history tabs, dial pad, call settings, web buttons and the QML
    // configuration snapshot come with their own parts: until then these read as none.
    QObject* ownContact() const;
    bool isMyRoomReady() const { return m_MyRoomReady; }
    bool searching() const;
    QString searchText() const;
    bool hasMyRoom() const { return false; }
    bool xmppConnected() const;
    bool xmppError() const;
    bool rosterReceived() const;
    bool offlineMode() const { return m_OfflineMode; }
    bool showOfflineContacts() const { return m_ShowOfflineContacts; }
    bool showStatus() const { return m_ShowStatus; }
    bool hasGroups() const;
    QString lastDialedNumber() const { return QString(); }
    QObject* executiveCallContact() const { return nullptr; }
    int onlineContactsCount() const;
    QAbstractItemModel* activeCommsModel() const;
    QAbstractItemModel* activeCommsFilter() const;
    QAbstractItemModel* leftpaneButtonsSorted() const { return nullptr; }
    QAbstractItemModel* leftpaneButtonsModel() const { return nullptr; }
    QAbstractItemModel* timelinetabsSorted() const { return nullptr; }
    QAbstractItemModel* timelinetabsModel() const { return nullptr; }
    QAbstractItemModel* executivesModel() const { return m_ExecutivesModel; }
    QAbstractItemModel* dialpadButtonsModel() const { return nullptr; }
    QObject* callSettingsToolbarHelper() const { return nullptr; }
    QObject* webButtonHandler() const { return nullptr; }
    QObject* webButtonUiHelper() const { return nullptr; }
    QObject* commsSessionUiHelper() const { return nullptr; }
    QObject* configXml() const { return nullptr; }
    bool ownPresenceExpanded() const { return m_OwnPresenceExpanded; }
    void setOwnPresenceExpanded(bool expanded);

    // The pane shown ("contactsView", "historyView", ...), also the help topic.
    QString currentView() const { return m_CurrentView; }
    Vorn::Actions::Provider* actionsProvider() const { return m_ActionsProvider; }
    Vorn::Actions::Provider* testCallProvider() const { return m_TestCallProvider; }
    Utils::BadgeHandler* badgeHandler() const { return m_BadgeHandler; }
    Vorn::Models::SelectionHandler* contactListModel() const { return m_ContactListModel; }
    Utils::ContactSelectionHandler* contactSelectionHandler() const { return m_ContactSelection; }
    Utils::ActiveSelectionHandler* activeSelectionHandler() const { return m_ActiveSelection; }
    Utils::TimelineSelectionHandler* timelineSelectionHandler() const { return m_TimelineSelection; }
    Vorn::Actions::ContactSourceComposite* contactSources() const { return m_ContactSources; }
    Vorn::Actions::ActiveCommsSourceComposite* activeSources() const { return m_ActiveSources; }
    MainWindowPanes* panes() const { return m_Panes; }
    Vorn::Models::SelectionHandler* activeListModel() const { return m_ActiveListModel; }
    Vorn::Models::SelectionHandler* historyListModel() const { return m_HistoryListModel; }
    Vorn::Models::Timeline* timeline() const { return m_Timeline; }
    QAbstractItemModel* favouritesModel() const { return m_FavouritesModel; }
    Vorn::Contacts::IContact* testCallContact() const { return m_TestCallContact; }
    Vorn::Contacts::IContact* dialledNumberContact() const { return m_DialledNumberContact; }
    Vorn::Contacts::IGroup* ownContactsGroup() const { return m_OwnContactsGroup.data(); }
    Vorn::Models::TimelineFilter::Type timelineFilterFlag() const
    {
        return Vorn::Models::TimelineFilter::Type(m_HistoryFilterType);
    }

    // Configuration id 72: (language, number) pairs; the number for the active language, else the
    // first number given, else empty.
    static QString testCallNumber(const QVariant& pairs, const QString& activeLanguage);

    bool canClose() override;
    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;
    QString helpContext() const override;

    // The search field, the lists and the panes call these.
    Q_INVOKABLE void searchTextChanged(const QString& text, bool clearSelection = true);
    Q_INVOKABLE void dialpadTextChanged(const QString& text);
    Q_INVOKABLE void moveSelection(bool up, bool contact = true, bool timeline = false);
    Q_INVOKABLE void triggerDefaultAction();
    Q_INVOKABLE void triggerDeleteAction(int keyCode);
    Q_INVOKABLE void showContactMouseOver(const QVariant& contact);
    Q_INVOKABLE void hideContactMouseOver();

public slots:
    void cbSessionClosed();
    int getTimelineFilterFlag() const { return m_HistoryFilterType; }
    // The history shows entries of that type (a Vorn::Models::TimelineFilter::Type).
    void setTimelineFilter(int type);
    void onXmppConnectStateChanged(bool connected);
    void activeViewChanged(const QString& view);
    // Sets the pane shown; nothing without the scene.
    void setActiveView(const QString& view);
    void showContactList();
    void showRoomsList();
    void setActiveCommExpanded(bool state) { m_ActiveCommsOpen = state; }
    // The action a double click or Enter starts on the selection (the default call type).
    void setDefaultAction(Vorn::Actions::Action::Id defaultAction);
    void clearSearchField();
    void contactSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void activeSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void timelineSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void roomsSelectionChanged(int selectedIndex);
    void showOfflineContactsTriggered(bool checked);
    void showStatusTriggered(bool checked);
    void alwaysOnTopTriggered();
    void contactSortByFirstNameTriggered();
    void contactSortByLastNameTriggered();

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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const Vorn::Configuration::Config* configuration() const;
    Vorn::Contacts::Contacts* contacts() const;
    QAbstractItemModel* contactsModel(int flags) const;
    Vorn::Contacts::IContact* createTemporaryContact(const QString& number) const;
    void createActiveComms();
    void createContactModels();
    void createHistory();
    void createHistorySelection();
    void applyTimelineFilter(int type);
    void setPrimarySortField(bool byFirstName);
    void markCallLogsVisited();
    bool configFlag(int id) const;
    bool isPinnedToTaskbar() const;

    void createShortcuts();
    void restoreSettings();
    void connectRelays();
    void createTestCallSource();
    void createActionSources();
    void createActionsProvider();
    void createPanes();
    void createBadgeHandler();
    void connectMenuActions();
    void setContextProperties();
    void connectActiveView();
    void restoreGeometry();
    void storeSettings();

    QString m_CurrentView;
    Providers::Factory* m_Factory;
    Providers::MenuActionProvider* m_MenuActions;
    Utils::CommunicationsWindowManager* m_WindowManager;
    Vorn::Actions::Provider* m_ActionsProvider = nullptr;
    Vorn::Actions::Provider* m_TestCallProvider = nullptr;
    Vorn::Client* m_Client;
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    bool m_MyRoomReady = false;
    bool m_OfflineMode = false;
    bool m_ShowOfflineContacts = true;
    bool m_ShowStatus = false;
    Vorn::Models::ContactGroupSortProxy* m_ContactsProxy = nullptr;
    Vorn::Models::SearchGroups* m_OwnSearchGroups = nullptr;
    Vorn::Models::SearchGroups* m_DirectoryGroups = nullptr;
    Vorn::Models::SearchFilter* m_OwnContactsFilter = nullptr;
    Vorn::Models::ContactGroupSortProxy* m_OwnSearchProxy = nullptr;
    Vorn::Models::ContactGroupSortProxy* m_DirectoryProxy = nullptr;
    Vorn::Models::SelectionHandler* m_ContactListModel = nullptr;
    Utils::ContactSelectionHandler* m_ContactSelection = nullptr;
    Utils::ActiveSelectionHandler* m_ActiveSelection = nullptr;
    Utils::TimelineSelectionHandler* m_TimelineSelection = nullptr;
    Vorn::Actions::ContactSourceComposite* m_ContactSources = nullptr;
    Vorn::Actions::ActiveCommsSourceComposite* m_ActiveSources = nullptr;
    MainWindowPanes* m_Panes = nullptr;
    Vorn::Models::ActiveCommsModel* m_ActiveCommsModel = nullptr;
    Vorn::Models::ActiveCommsFilter* m_ActiveCommsFilter = nullptr;
    Vorn::Models::SelectionHandler* m_ActiveListModel = nullptr;
    Vorn::Models::SelectionHandler* m_HistoryListModel = nullptr;
    Vorn::Models::Timeline* m_Timeline = nullptr;
    Vorn::Models::TimelineFilter* m_HistoryFilter = nullptr;
    QAbstractItemModel* m_ExecutivesModel = nullptr;
    int m_HistoryFilterType = 0;
    Utils::BadgeHandler* m_BadgeHandler = nullptr;
    // Owned by the shared engine once added; removed from it when the window goes.
    Utils::BadgeImageProvider* m_BadgeImages = nullptr;
    QAbstractItemModel* m_FavouritesModel = nullptr;
    Vorn::Contacts::GroupPtr m_OwnContactsGroup;
    Vorn::Contacts::GroupPtr m_DirectoryGroup;
    // Owned: temporary contacts have no parent.
    Vorn::Contacts::IContact* m_DialledNumberContact = nullptr;
    Vorn::Contacts::IContact* m_TestCallContact = nullptr;
    bool m_OwnPresenceExpanded = false;
    bool m_ActiveCommsOpen = false;
    QShortcut* m_XmppConsoleShortcut = nullptr;
    QShortcut* m_SessionDebugShortcut = nullptr;
    FocusHelper* m_FocusHelper = nullptr;
};

} // namespace QML
