// The main window as the application builds it for a session: what the configuration switches on
// and off, its scene and context, the badge images on the shared engine, geometry in the shared
// data store, size limits, closing and the end with the session.
#include "Providers/contact_cards.h"
#include "Providers/factory.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/drag_drop/active_comms_drag_drop_handler.h"
#include "Utils/history/badge_handler.h"
#include "Utils/menus/menu_handler.h"
#include "Utils/selection/active_selection_handler.h"
#include "Widgets/group_name_input.h"
#include "libqml/components/blf_window.h"
#include "libqml/components/call_settings.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/contact_card.h"
#include "libqml/components/main_window.h"
#include "libqml/components/xmpp_debug_console.h"
#include "libqml/items/qml_tool_tip.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "libqml/window/qml_engine.h"
#include "support/configured_session.h"
#include "support/contact_records.h"
#include "support/log_capture.h"
#include "support/main_window_parts.h"
#include "support/message_window_test_answer.h"
#include "support/model_tester.h"
#include "support/scene_items.h"
#include "support/settings_store_fixture.h"
#include "support/tray_availability.h"
#include "vorn/actions/provider.h"
#include "vorn/client.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/models/active_comms_model.h"
#include "vorn/models/groups.h"
#include "vorn/models/roles.h"
#include "vorn/models/selection_handler.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/xmpp/client.h"
#include "vorn/xmpp/client_console.h"
#include "zu/bytes.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QScopeGuard>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using ConfigValues = QMap<int, QString>;

// A configured session that can also hold an XMPP sub-session and the model tests' contacts.
class MainWindowSession : public ConfiguredSession
{
public:
    using ConfiguredSession::ConfiguredSession;

    // An XMPP sub-session in that state, enabled or not.
    void addXmpp(Vorn::Sessions::SubSession::State state, bool enabled)
    {
        // The sub-session is a child of this session, so it goes with it. Enabled flag and state
        // are set before addSubSession(), so the session never holds a half-configured one. A test
        // that wants the window to start with this state has to call this before
        // SessionFixture::create().
        auto* xmpp = new Vorn::Sessions::SubSession(Vorn::Sessions::SubSession::XMPP, this);
        xmpp->setEnabled(enabled);
        xmpp->setState(state);
        addSubSession(xmpp);
    }

    // A communications-session controller without a request channel.
    Vorn::Controllers::CommsSessionController* addCommsController()
    {
        // The null argument is the request channel and the controller is a child of the session.
        // Call this before the window is built: a window made from a session without a controller
        // has no drop handler, which the end of activeCommunicationsTakeDrops() checks.
        auto* controller = new Vorn::Controllers::CommsSessionController(nullptr, this);
        setCommsSessionController(controller);
        return controller;
    }

    // The six contacts of the model tests in the groups "Team" and "Family".
    Vorn::Contacts::Contacts* loadContacts()
    {
        // The list is filled before setContactsManager() hands it to the session, so nobody sees
        // it empty first. Tests call this before SessionFixture::create(), because a window built
        // without contacts starts with an empty contact list and without an own contact.
        auto* contacts = new Vorn::Contacts::Contacts(this);
        contacts->load(
            ContactRecords::own(), ContactRecords::six(), {QStringLiteral("Team"), QStringLiteral("Family")});
        setContactsManager(contacts);
        return contacts;
    }
};

// Turns configuration values into the text a ConfiguredSession is built from: one value element
// per id, in ascending id order because QMap iterates by key. The pair 72 and "en=+15550100"
// becomes an element with id 72 and that text. An empty map gives an empty string, meaning nothing
// is configured.
QString configValues(const QMap<int, QString>& values)
{
    QString xml;
    // The id goes in first and the value last. A number cannot contain a place marker, and text
    // inserted by the last arg() is not searched again, so a value holding "%1" would survive.
    // Escaping keeps characters such as "&" or "<" from breaking the XML.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        xml += QStringLiteral("<value id=\"%1\">%2</value>").arg(it.key()).arg(it.value().toHtmlEscaped());
    return xml;
}

// Shorthand for switches: each listed id gets the value "true", and an id listed twice ends up as
// one entry. Tests add values that are not switches, such as numbers or names, to the returned map
// afterwards.
QMap<int, QString> trueIds(const QList<int>& ids)
{
    QMap<int, QString> values;
    for (int id : ids)
        values.insert(id, QStringLiteral("true"));
    return values;
}

// Collects the key texts of the shortcuts anywhere below the window, since findChildren() searches
// recursively. Works on a window whose scene is not loaded, which is how
// configurationSwitchesParts() uses it.
QStringList shortcutKeys(const QWidget* window)
{
    QStringList keys;
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        // Shortcuts with a narrower context, such as those of a single child widget, are left out;
        // the expectation is about keys that work throughout the application.
        if (shortcut->context() == Qt::ApplicationShortcut)
            keys << shortcut->key().toString();
    }
    // Sorted so that the comparison does not depend on the order in which the window creates its
    // shortcuts. Expected lists have to be written in the same order.
    keys.sort();
    return keys;
}

} // namespace

// Everything a main window needs from a signed-in session, built from configuration values.
class SessionFixture
{
public:
    // Members are built in the order of their declaration, not of this list. The factory takes the
    // addresses of the session and the window manager and the menu actions take the application
    // object, so those three have to be declared before their users.
    explicit SessionFixture(const QMap<int, QString>& values)
        : session(configValues(values))
        , client(nullptr, nullptr, QString())
        , windowManager(nullptr, {}, nullptr, nullptr)
        , factory(&session, {}, &windowManager, nullptr)
        , menuActions(Providers::MenuActionProvider::create(&application))
    {
    }

    // Builds a new window over the fixture's objects and leaves its ownership to the caller. The
    // window keeps using the client, factory and menu actions, so it has to be destroyed before
    // the fixture: declare it after the fixture, or delete it by hand. Several windows may share
    // one fixture, as displayOptionsAreStored() shows.
    QML::MainWindow* create(bool alwaysOnTop = false)
    {
        return new QML::MainWindow(&client, &factory, menuActions, nullptr, &windowManager, alwaysOnTop);
    }

    // The order of these members matters: construction follows it and destruction reverses it, so
    // the factory goes before the window manager and the session it was given. Tests reach into
    // the members directly to add contacts, emit client signals or trigger menu actions.
    QObject application;
    MainWindowSession session;
    Vorn::Client client;
    Utils::CommunicationsWindowManager windowManager;
    Providers::Factory factory;
    Providers::MenuActionProvider* menuActions;
};

// Qt Test calls the private slots by name: initTestCase() once, init() and cleanup() around each
// test function, and around each row where a slot of the same name ending in _data supplies a
// table. Each test builds its own session and window, so what carries over is limited to the
// application, the shared QML engine and the style.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void configurationSwitchesParts_data();
    void configurationSwitchesParts();
    void testCallNumber_data();
    void testCallNumber();
    void activateLoadsTheSceneAndFollowsThePane();
    void contextPropertiesArePresent();
    void badgeImagesLiveOnTheSharedEngineWhileTheWindowDoes();
    void geometryIsRestoredFromTheSharedStore();
    void geometryAndOwnPresenceAreStoredOnDestruction();
    void minimumSizeFollowsTheConfiguration_data();
    void minimumSizeFollowsTheConfiguration();
    void maximumSize();
    void closingHidesTheWindow();
    void sessionClosedDeletesTheWindow();
    void displayOptionsAreStored();
    void modelsComeFromTheSessionsContacts();
    void withoutContactsTheModelsAreEmpty();
    void xmppStateOfTheSession_data();
    void xmppStateOfTheSession();
    void searchTextIsAnnouncedOnEveryEdit();
    void sessionDebugShortcut();
    void xmppConsoleShortcut();
    void badgeCountAddsVoiceMessages();
    void resizingHidesTheToolTip();
    void historyFilterAndVisitedCallLogs();
    void startsOnTheRememberedViewAndTab_data();
    void startsOnTheRememberedViewAndTab();
    void connectedCallIsSelectedOnPaneChange();
    void sortCommandsReorderTheLists();
    void alwaysOnTopCommandToggles();
    void exitKeyWorksInTheWindow();
    void groupDialogFollowsTheConnection();
    void searchFieldAndDialpadClearAfterACommunication();
    void addContactAndCallSettingsCommands();
    void testCallCommand_data();
    void testCallCommand();
    void activeCommunicationsTakeDrops();
    void callTransferConfigurationOffersTransfers_data();
    void callTransferConfigurationOffersTransfers();
    void busyLampWindowFollowsTheConfiguration_data();
    void busyLampWindowFollowsTheConfiguration();

private:
    // Lives as long as the test object, so it exists before the first scene loads and outlasts the
    // windows of the single tests.
    QML::Style m_Style;
    // Holds the settings stores of the running test. It is empty between tests: init() fills it
    // and cleanup() empties it again.
    std::unique_ptr<SettingsStoreFixture> m_Settings;
};

void TestMainWindow::initTestCase()
{
    // The main window takes its title from the application name, so this has to be set before a
    // window is made; configurationSwitchesParts() compares the title with the same text.
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    // As the application does before its first scene.
    QML::registerQmlTypes();
}

void TestMainWindow::init()
{
    // Covers both stores the window uses: the user's for display choices and the shared data store
    // for geometry. In a table-driven test this runs for each row, so a row writes its own
    // starting values. The new fixture is constructed before reset() would drop an old one;
    // cleanup() has already emptied the pointer, so two never overlap.
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User, Vorn::Settings::Data}));
}

void TestMainWindow::cleanup()
{
    // Runs after the test function has returned, also when a check failed and returned early. By
    // then a window held in a local unique_ptr is gone, so what it writes on destruction still
    // lands in this test's stores.
    m_Settings.reset();
}

// The table pairs configuration values and a stored panel state with what the window should make
// of them. The panel is expected open only where it was stored open and chat and presence is on:
// the first row stores true but expects false, the second stores true and expects true, the third
// stores false and expects false.
void TestMainWindow::configurationSwitchesParts_data()
{
    QTest::addColumn<ConfigValues>("values");
    QTest::addColumn<bool>("storedExpanded");
    // Written in sorted order, because shortcutKeys() sorts what it finds: "Ctrl+Shift+N" comes
    // before "Ctrl+Shift+X".
    QTest::addColumn<QStringList>("shortcuts");
    QTest::addColumn<bool>("ownPresenceExpanded");
    QTest::addColumn<bool>("displayActionsConnected");
    QTest::addColumn<bool>("testCall");

    // The XMPP console's key only with chat and presence.
    const QStringList both = {QStringLiteral("Ctrl+Shift+N"), QStringLiteral("Ctrl+Shift+X")};
    const QStringList debugOnly = {QStringLiteral("Ctrl+Shift+N")};
    QTest::newRow("nothing configured") << QMap<int, QString>() << true << debugOnly << false << false << false;
    QTest::newRow("chat and presence") << trueIds({361}) << true << both << true << true << false;
    QTest::newRow("chat and presence, panel stored closed")
        << trueIds({361}) << false << both << false << true << false;
    QMap<int, QString> testCall = trueIds({361});
    // Value 72 holds pairs of language and number. One usable number is enough for the window to
    // offer a test call.
    testCall.insert(72, QStringLiteral("en=+15550100"));
    QTest::newRow("test call number") << testCall << false << both << false << true << true;
    QMap<int, QString> emptyTestCall;
    // Two languages without a number count as no test call at all, so this row expects no provider
    // although value 72 is present.
    emptyTestCall.insert(72, QStringLiteral("en=;de="));
    QTest::newRow("test call without a number") << emptyTestCall << false << debugOnly << false << false << false;
}

// Checks a window that is constructed but not activated, so everything here has to hold without a
// scene. The menu commands are then triggered one by one: with chat and presence they must reach
// the window, without it they must leave signals, state and settings untouched.
void TestMainWindow::configurationSwitchesParts()
{
    // The alias ConfigValues is needed here: the comma inside QMap<int, QString> would split the
    // macro's arguments.
    QFETCH(ConfigValues, values);
    QFETCH(bool, storedExpanded);
    QFETCH(QStringList, shortcuts);
    QFETCH(bool, ownPresenceExpanded);
    QFETCH(bool, displayActionsConnected);
    QFETCH(bool, testCall);

    // Both values are stored before the window is created, because it reads its starting state
    // while it is constructed. Offline contacts start as shown so that the command below has
    // something to switch off.
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("mainWindow/ownPresenceExpanded"), storedExpanded);
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("contactlist/showOfflineContacts"), true);
    SessionFixture fixture(values);
    std::unique_ptr<QML::MainWindow> window(fixture.create());

    QCOMPARE(shortcutKeys(window.get()), shortcuts);
    QCOMPARE(window->ownPresenceExpanded(), ownPresenceExpanded);
    QCOMPARE(window->windowTitle(), QStringLiteral("Zarn"));
    QVERIFY(window->frameIconMenuEnabled());
    // The provider exists only when a number was found, so its presence tells whether the Test
    // Call command can do anything.
    QCOMPARE(testCallOf(window)->provider() != nullptr, testCall);

    // The main actions provider takes the contact commands only.
    QVERIFY(window->actionsProvider());
    // The QObject parent settles ownership: the provider is deleted with the window.
    QCOMPARE(window->actionsProvider()->parent(), window.get());
    // None of the rows configures a web button or executives, and these parts are null rather than
    // idle objects. Callers have to check before using them.
    QVERIFY(!window->webButtonHandler());
    QVERIFY(!window->webButtonUiHelper());
    QVERIFY(!window->executivesModel());

    // Show Offline Contacts and Show Status only with chat and presence.
    QVERIFY(window->showOfflineContacts());
    QSignalSpy offline(window.get(), &QML::MainWindow::showOfflineContactsChanged);
    // Order matters: an action has to be checkable before its checked state means anything.
    // setChecked(true) does not emit triggered(), and trigger() then flips the state, so the
    // command arrives with false. Where it is connected the window goes from true to false and
    // signals once; otherwise it stays true and silent.
    fixture.menuActions->action(Providers::MenuActionId::ShowOfflineContacts)->setCheckable(true);
    fixture.menuActions->action(Providers::MenuActionId::ShowOfflineContacts)->setChecked(true);
    fixture.menuActions->action(Providers::MenuActionId::ShowOfflineContacts)->trigger();
    QCOMPARE(offline.count(), displayActionsConnected ? 1 : 0);
    QCOMPARE(window->showOfflineContacts(), !displayActionsConnected);
    QSignalSpy status(window.get(), &QML::MainWindow::showStatusChanged);
    fixture.menuActions->action(Providers::MenuActionId::ShowStatus)->setCheckable(true);
    fixture.menuActions->action(Providers::MenuActionId::ShowStatus)->trigger();
    QCOMPARE(status.count(), displayActionsConnected ? 1 : 0);
    // Show Profile Photos goes to the factory's helper with its checked state.
    Providers::ProfilePictureHelper* photos = fixture.factory.profilePictureHelper();
    // The helper starts with pictures on, as 1. The action is set checked and then triggered, so
    // it carries false: a connected helper goes to 0 and announces it once.
    QCOMPARE(photos->showProfilePictures(), 1);
    QSignalSpy photosChanged(photos, &Providers::ProfilePictureHelper::showProfilePicturesChanged);
    fixture.menuActions->action(Providers::MenuActionId::ShowProfilePhotos)->setCheckable(true);
    fixture.menuActions->action(Providers::MenuActionId::ShowProfilePhotos)->setChecked(true);
    fixture.menuActions->action(Providers::MenuActionId::ShowProfilePhotos)->trigger();
    QCOMPARE(photosChanged.count(), displayActionsConnected ? 1 : 0);
    QCOMPARE(photos->showProfilePictures(), displayActionsConnected ? 0 : 1);
    // The stored choice follows the same path. With chat and presence it reads false after the
    // trigger; without, it still reads true, so the trigger has not touched the store.
    QCOMPARE(Vorn::Settings(Vorn::Settings::User).value(QStringLiteral("contactlist/showProfilePhotos")).toBool(),
        !displayActionsConnected);
}

// Pairs are separated by semicolons, each a language, an equals sign and a number that may be
// empty. The rows cover the order of choice: a number for the active language, else the first
// number that is not empty, else an empty result.
void TestMainWindow::testCallNumber_data()
{
    QTest::addColumn<QString>("pairs");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("number");

    QTest::newRow("none") << ""
                          << "en"
                          << "";
    QTest::newRow("active language, third") << "en=;de=+49301;fr=+33102"
                                            << "fr"
                                            << "+33102";
    // "it" has no pair. The first pair, "en=", has no number and is passed over, so the fallback
    // is "+49301" and not an empty string.
    QTest::newRow("no pair for the language: first number") << "en=;de=+49301;fr=+33102"
                                                            << "it"
                                                            << "+49301";
    QTest::newRow("empty numbers only") << "en=;de="
                                        << "en"
                                        << "";
    // The language appears twice. Its first pair is empty, so the search goes on to the second and
    // gives "+33102". Stopping at the first match, or falling back to the first number, would give
    // an empty string or "+49301".
    QTest::newRow("language with an empty number is skipped") << "fr=;de=+49301;fr=+33102"
                                                              << "fr"
                                                              << "+33102";
}

void TestMainWindow::testCallNumber()
{
    QFETCH(QString, pairs);
    QFETCH(QString, language);
    QFETCH(QString, number);
    // The choice is a static function of its two arguments, so no session, window or installed
    // language is needed.
    QCOMPARE(QML::TestCall::number(pairs, language), number);
}

// Follows the active view in both directions: the window sets the scene's state, and a state the
// scene takes by itself comes back to the window. The counts of currentViewChanged guard against a
// loop in which one side answers the other's change with another signal.
void TestMainWindow::activateLoadsTheSceneAndFollowsThePane()
{
    SessionFixture fixture({});
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QVERIFY(window->currentView().isEmpty());
    // Without the scene no pane is shown.
    window->setActiveView(QStringLiteral("historyView"));
    QVERIFY(window->currentView().isEmpty());
    // The spy is made after the request that was ignored. Loading the scene is then one change,
    // from no view to "contactsView"; the earlier request for the history is not remembered.
    QSignalSpy viewChanged(window.get(), &QML::MainWindow::currentViewChanged);
    QVERIFY(window->activate());
    QCOMPARE(viewChanged.count(), 1);
    // Activation loads the scene and leaves showing the window to the caller.
    QVERIFY(!window->isVisible());

    QQuickItem* root = window->view()->rootObject();
    QVERIFY(root);
    QQuickItem* activeView = root->findChild<QQuickItem*>(QStringLiteral("activeView"));
    QVERIFY(activeView);
    QCOMPARE(window->currentView(), QStringLiteral("contactsView"));
    QCOMPARE(window->helpContext(), QStringLiteral("contactsView"));

    // Set on the item itself, as if the scene had changed its view, so the window has to pick it
    // up from there. The help context follows the same name.
    activeView->setState(QStringLiteral("historyView"));
    QCOMPARE(window->currentView(), QStringLiteral("historyView"));
    QCOMPARE(window->helpContext(), QStringLiteral("historyView"));
    window->showContactList();
    QCOMPARE(activeView->state(), QStringLiteral("contactsView"));
    QCOMPARE(window->currentView(), QStringLiteral("contactsView"));
    QCOMPARE(viewChanged.count(), 3); // once per pane, none for the scene following
    // The router has to agree with the window and the scene, since it is the third place that
    // knows the current view.
    QCOMPARE(window->paneRouter()->currentView(), QStringLiteral("contactsView"));

    // A pane the scene chooses itself (ending the binding) reaches the window and the panes; the
    // window's choice still reaches the scene afterwards.
    QQmlExpression choose(qmlContext(activeView), activeView, QStringLiteral("state = \"dialpadView\""));
    // Evaluated with the item as scope, so the bare name "state" means its own property. An
    // assignment made from script replaces the binding, unlike the setState() call above, and
    // after that the window can no longer rely on the binding to reach the scene.
    choose.evaluate();
    // An expression that failed would leave the state as it was, so the error is checked before
    // the view is compared.
    QVERIFY(!choose.hasError());
    QCOMPARE(window->currentView(), QStringLiteral("dialpadView"));
    QCOMPARE(window->paneRouter()->currentPane(), QML::Panes::Pane::DialpadView);
    window->showContactList();
    QCOMPARE(activeView->state(), QStringLiteral("contactsView"));
    // A name the scene does not know changes nothing.
    window->setActiveView(QStringLiteral("chatView"));
    QCOMPARE(activeView->state(), QStringLiteral("contactsView"));
    QCOMPARE(window->currentView(), QStringLiteral("contactsView"));

    // The contact pane fills the central area and follows its state; the scene reads the window
    // through rootWindow.
    QQuickItem* pane = root->findChild<QQuickItem*>(QStringLiteral("contactsPane"));
    QVERIFY(pane);
    // findChild() follows QObject parents, while the area an item is placed in comes from its
    // visual parent, so that one is compared separately.
    QCOMPARE(pane->parentItem(), activeView);
    window->showRoomsList();
    QCOMPARE(pane->property("viewState").toString(), QStringLiteral("roomsView"));
    QVERIFY(root->findChild<QQuickItem*>(QStringLiteral("ownPresenceArea")));
    // Uses the view's own context, because rootWindow is set there. The same expression is
    // evaluated again after the change, which shows that the scene reads the live property and not
    // a copy.
    QQmlExpression expanded(window->view()->viewContext(), root, QStringLiteral("rootWindow.ownPresenceExpanded"));
    QCOMPARE(expanded.evaluate().toBool(), false);
    QSignalSpy changed(window.get(), &QML::MainWindow::ownPresenceExpandedChanged);
    window->setOwnPresenceExpanded(true);
    // Setting the value it already has must not signal: two calls, one change.
    window->setOwnPresenceExpanded(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(expanded.evaluate().toBool(), true);
}

// The scene finds its models and helpers by these context names, so a renamed or forgotten one
// would surface only as a script error while the scene runs. The test checks the names first and
// then, for some of them, that the object behind the name is the window's own.
void TestMainWindow::contextPropertiesArePresent()
{
    SessionFixture fixture({});
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QVERIFY(window->activate());
    QQmlContext* context = window->view()->viewContext();

    // A valid variant means that the name was set, not that the object exists. This session has no
    // communications controller, so the drop handler behind activeCommsDragDropHandler is null,
    // yet its name has to be known to the scene. The name is also the failure message, so the
    // missing one is shown.
    for (const char* name : {"activeModel", "activeSelectionHandler", "contactModel", "selectionHandler",
             "actionsProvider", "timelineSelectionHandler", "timelineModel", "proxyTimelineModel", "badgeHandler",
             "errorInfoModel", "chatRoomsFilter", "menuHandler", "favoriteModel", "profilePictureHelper",
             "mediaVolumeHelper", "guestHelper", "activeCommsDragDropHandler", "presenceHelper", "focusHelper"})
        QVERIFY2(context->contextProperty(QString::fromLatin1(name)).isValid(), name);

    // Both sides are brought to QObject pointers because QCOMPARE needs two values of the same
    // type.
    QCOMPARE(context->contextProperty(QStringLiteral("actionsProvider")).value<QObject*>(),
        static_cast<QObject*>(window->actionsProvider()));
    QCOMPARE(context->contextProperty(QStringLiteral("badgeHandler")).value<QObject*>(),
        static_cast<QObject*>(window->badgeHandler()));
    QCOMPARE(context->contextProperty(QStringLiteral("profilePictureHelper")).value<QObject*>(),
        static_cast<QObject*>(fixture.factory.profilePictureHelper()));
    QVERIFY(context->contextProperty(QStringLiteral("focusHelper")).value<QObject*>());
    QVERIFY(window->menuHandler());
    QCOMPARE(context->contextProperty(QStringLiteral("menuHandler")).value<QObject*>(),
        static_cast<QObject*>(window->menuHandler()));
    // Its menus reach the window, which shows them: the frame icon's is the application menu.
    QSignalSpy opened(window->menuHandler(), &Utils::MenuHandler::openMenu);
    // The signal is emitted in place of a click on the frame icon. The spy on the menu handler
    // gets the menu the window is to show as its first argument.
    emit window->windowFrameIconClicked();
    QCOMPARE(opened.count(), 1);
    // A guarded pointer, because the menu deletes itself after it has been hidden. Both showing
    // and deletion go through the event loop, so each is waited for.
    QPointer<QMenu> menu = opened.at(0).at(0).value<QMenu*>();
    QTRY_VERIFY(menu && menu->isVisible());
    menu->hide();
    QTRY_VERIFY(!menu);
    // Another view of the shared engine does not see them.
    QVERIFY(!QML::Engine::instance()->rootContext()->contextProperty(QStringLiteral("badgeHandler")).isValid());
}

// The engine outlives the windows, so an image provider left behind would still be found under its
// name when the next window comes. The second round shows that the name can be registered again
// after the first window has removed it.
void TestMainWindow::badgeImagesLiveOnTheSharedEngineWhileTheWindowDoes()
{
    QQmlEngine* engine = QML::Engine::instance();
    for (int round = 0; round < 2; ++round) {
        SessionFixture fixture({});
        // Held as a plain pointer because deleting the window at a chosen moment is the step being
        // tested.
        auto* window = fixture.create();
        QVERIFY(window->activate());
        // The engine returns the provider by its base class, which has no requestPixmap(). The
        // engine owns the provider, so this pointer must not be used once the window is deleted
        // below.
        auto* images = dynamic_cast<QQuickImageProvider*>(engine->imageProvider(QStringLiteral("badge")));
        QVERIFY(images);

        QSize size;
        const QPixmap badge = images->requestPixmap(QStringLiteral("infoBadge"), &size, QSize(18, 18));
        // The provider reports the size through the pointer and has to honour the requested 18 by
        // 18.
        QCOMPARE(size, QSize(18, 18));
        const QImage image = badge.toImage();
        // At x 9 the point lies on the vertical middle line and at y 12 in the lower half, where
        // the triangle is wide; the corner at (1, 1) has to stay fully transparent. Together they
        // show a drawn shape and not a filled square or an empty picture.
        QVERIFY(qAlpha(image.pixel(9, 12)) > 0); // inside the triangle
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0); // outside it
        // A width of -1 gives a null pixmap; with one side missing no size is guessed.
        QVERIFY(images->requestPixmap(QStringLiteral("infoBadge"), &size, QSize(-1, 18)).isNull());

        // The window owns its handler, the engine the provider: each goes once.
        QPointer<Utils::BadgeHandler> handler = window->badgeHandler();
        delete window;
        QVERIFY(!handler);
        QVERIFY(!engine->imageProvider(QStringLiteral("badge")));
    }
}

void TestMainWindow::geometryIsRestoredFromTheSharedStore()
{
    // Positions are taken relative to the available area, so the stored rectangle begins on the
    // screen wherever that area starts.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    Vorn::Settings data(Vorn::Settings::Data);
    // The size of 320 by 480 lies between the minimum of 245 by 425 and the maximum width of 400.
    // Within the limits nothing is clamped and the restored size can be compared exactly.
    const QRect stored(available.left() + 40, available.top() + 30, 320, 480);
    data.setValue(QStringLiteral("mainwindowpos/x"), stored.x());
    data.setValue(QStringLiteral("mainwindowpos/y"), stored.y());
    data.setValue(QStringLiteral("mainwindowsize/w"), stored.width());
    data.setValue(QStringLiteral("mainwindowsize/h"), stored.height());
    // The user's own store is not where the window looks.
    Vorn::Settings(Vorn::Settings::User).setValue(QStringLiteral("mainwindowpos/x"), 5);

    SessionFixture fixture({});
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QVERIFY(window->activate());
    // The position has to come from the data store; the 5 written to the user's store would give
    // another x.
    QCOMPARE(window->pos(), stored.topLeft());
    QCOMPARE(window->size(), stored.size());
}

// The window writes its geometry when it is destroyed, so the test ends the window's life before
// it looks into the stores. It also checks that geometry and panel state do not end up in each
// other's store.
void TestMainWindow::geometryAndOwnPresenceAreStoredOnDestruction()
{
    {
        // The inner block is what triggers the writing: at its end the window goes first and then
        // the fixture, and only after that are the stores opened for reading.
        SessionFixture fixture(trueIds({361}));
        std::unique_ptr<QML::MainWindow> window(fixture.create());
        QVERIFY(window->activate());
        window->move(60, 70);
        // 300 by 500 is inside the size limits, so the values come back unchanged.
        window->resize(300, 500);
        window->setOwnPresenceExpanded(true);
    }
    const Vorn::Settings data(Vorn::Settings::Data);
    QCOMPARE(data.value(QStringLiteral("mainwindowpos/x")).toInt(), 60);
    QCOMPARE(data.value(QStringLiteral("mainwindowpos/y")).toInt(), 70);
    QCOMPARE(data.value(QStringLiteral("mainwindowsize/w")).toInt(), 300);
    QCOMPARE(data.value(QStringLiteral("mainwindowsize/h")).toInt(), 500);
    const Vorn::Settings user(Vorn::Settings::User);
    QCOMPARE(user.value(QStringLiteral("mainWindow/ownPresenceExpanded")).toBool(), true);
    // An invalid variant means that the key was never written. Geometry belongs to the shared
    // store alone, the panel state to the user's alone.
    QVERIFY(!user.value(QStringLiteral("mainwindowpos/x")).isValid());
    QVERIFY(!data.value(QStringLiteral("mainWindow/ownPresenceExpanded")).isValid());
}

// The base is 245 by 425. A banner adds its height only when value 392 switches it on: 425 plus 60
// gives 485. The height in 394 alone changes nothing.
void TestMainWindow::minimumSizeFollowsTheConfiguration_data()
{
    QTest::addColumn<ConfigValues>("values");
    QTest::addColumn<QSize>("minimum");

    QTest::newRow("plain") << QMap<int, QString>() << QSize(245, 425);
    QMap<int, QString> banner;
    banner.insert(392, QStringLiteral("true"));
    banner.insert(394, QStringLiteral("60"));
    QTest::newRow("banner") << banner << QSize(245, 485);
    QMap<int, QString> bannerOff;
    bannerOff.insert(394, QStringLiteral("60"));
    QTest::newRow("banner height without the banner") << bannerOff << QSize(245, 425);
    // Without the theme's icons their widths add nothing.
    QTest::newRow("call icons, no theme") << trueIds({156, 157, 158}) << QSize(245, 425);
}

void TestMainWindow::minimumSizeFollowsTheConfiguration()
{
    QFETCH(ConfigValues, values);
    QFETCH(QSize, minimum);
    SessionFixture fixture(values);
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    // The minimum comes from the configuration and is known before the scene is loaded. Activation
    // then puts it on the widget, which is what makes Qt clamp the resize to 10 by 10 below.
    QCOMPARE(window->minimumWindowSize(), minimum);
    QVERIFY(window->activate());
    QCOMPARE(window->minimumSize(), minimum);
    window->resize(10, 10);
    QCOMPARE(window->size(), minimum);
}

void TestMainWindow::maximumSize()
{
    SessionFixture fixture({});
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // The limit uses the full height of the screen, not the available area. It is a limit of the
    // window's own and becomes effective with activation.
    QCOMPARE(window->maximumWindowSize(), QSize(400, screenHeight));
    QVERIFY(window->activate());
    // Only the width is too large, so 900 becomes 400; the height of 500 is not compared.
    window->resize(900, 500);
    QCOMPARE(window->width(), 400);
}

void TestMainWindow::closingHidesTheWindow()
{
    TrayAvailability tray(true);
    SessionFixture fixture({});
    QPointer<QML::MainWindow> window = fixture.create();
    QVERIFY(window->activate());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // close() returns false because the close event is refused; the window then hides on its own
    // account.
    QVERIFY(!window->close());
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    // A deletion posted by deleteLater() would otherwise go unnoticed, since the pointer is
    // cleared only when the event is handled. Delivering such events now makes the next check mean
    // something.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window);
    // QPointer watches the window without owning it, so the test deletes it itself, before the
    // fixture goes.
    delete window.data();
}

// The end of the session is the case in which the window does go away, but through a posted
// deletion: it has to be alive right after the call and gone once deferred deletions are
// delivered.
void TestMainWindow::sessionClosedDeletesTheWindow()
{
    SessionFixture fixture({});
    QPointer<QML::MainWindow> window = fixture.create();
    QVERIFY(window->activate());
    LogCapture log;
    window->cbSessionClosed();
    // Whoever emitted the signal may still use the window until control returns to the event loop.
    QVERIFY(window);
    QVERIFY(log.messages(Zu::Core::Logging::Info).size() >= 1);
    // Delivers just the posted deletions, so the test does not need to run an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
}

void TestMainWindow::displayOptionsAreStored()
{
    SessionFixture fixture(trueIds({361}));
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    // The handlers are called directly with the state a menu action would pass, so the menu wiring
    // plays no part here.
    window->showStatusTriggered(true);
    window->showOfflineContactsTriggered(false);
    const Vorn::Settings user(Vorn::Settings::User);
    QCOMPARE(user.value(QStringLiteral("contactlist/showPresenceStatus")).toBool(), true);
    QCOMPARE(user.value(QStringLiteral("contactlist/showOfflineContacts")).toBool(), false);

    // A new window starts from what was stored.
    std::unique_ptr<QML::MainWindow> again(fixture.create());
    QVERIFY(again->showStatus());
    QVERIFY(!again->showOfflineContacts());
}

// Goes through the models a window takes from a session that has contacts, then checks that the
// scene's context carries the very same objects as the panes. The contacts are loaded before the
// window is built, and value 426 goes with the executives list.
void TestMainWindow::modelsComeFromTheSessionsContacts()
{
    ConfigValues values = trueIds({361, 426});
    // "de" is listed first on purpose. The test call has to find "en" by language; taking the
    // first pair would give "+49301".
    values.insert(72, QStringLiteral("de=+49301;en=+15550100"));
    SessionFixture fixture(values);
    Vorn::Contacts::Contacts* contacts = fixture.session.loadContacts();
    // Guarded and not owned: the window is deleted by hand at the end, to see its temporary
    // contacts go with it.
    QPointer<QML::MainWindow> window = fixture.create();

    QCOMPARE(window->ownContact(), static_cast<QObject*>(contacts->getOwnContact()));
    QVERIFY(window->hasGroups());
    QVERIFY(!window->searching());
    QCOMPARE(window->onlineContactsCount(), 3); // Ada, Cleo, Emil
    QSignalSpy online(window.data(), &QML::MainWindow::onlineContactsCountChanged);
    // Contact 2, Bert, is replaced by a record whose last value makes him count as online, so the
    // number goes from 3 to 4 while the window is open.
    contacts->updateContact(
        ContactRecords::make(2, "Bert", "Zander", "bert@example.net", "+1 555 0100", {QStringLiteral("Team")}, 10));
    // One update may announce the count more than once, so just the minimum is required; the value
    // itself is compared exactly.
    QVERIFY(online.count() >= 1);
    QCOMPARE(window->onlineContactsCount(), 4);

    // The contact list shows the user's list by groups; favourites and executives by their models.
    QVERIFY(window->contactsPane()->contactModel()->rowCount() > 6);
    QCOMPARE(window->contactsPane()->favouritesModel()->rowCount(), 2);
    QVERIFY(window->executivesModel());
    QCOMPARE(window->executivesModel()->rowCount(), 1);
    QCOMPARE(window->historyPane()->historyListModel()->rowCount(), 0);

    // The temporary contacts the actions act on; the test call by the active language, "en".
    QPointer<Vorn::Contacts::IContact> testCall = testCallOf(window)->contact();
    QPointer<Vorn::Contacts::IContact> dialled = window->dialpadPane()->dialledNumberContact();
    QVERIFY(testCall && dialled);
    QVERIFY(testCall->isTemporary() && dialled->isTemporary());
    // The test-call contact carries its number in property 20. The contact for the dial pad has no
    // value there yet, because nothing has been dialled.
    QCOMPARE(testCall->getPropertyValue(20).toString(), QStringLiteral("+15550100"));
    QVERIFY(!dialled->getPropertyValue(20).isValid());
    // Temporary contacts have to stay outside the session's list, or they would appear among the
    // user's contacts.
    QVERIFY(!contacts->getContact(testCall->getId()));

    // Hiding offline contacts filters the grouped list.
    window->showOfflineContactsTriggered(false);
    // The filter sits on the session's groups model and not on the window. It is 16 while offline
    // contacts are hidden and back to 0, no filter, when they are shown.
    QCOMPARE(contacts->getGroupsModel(1)->getFilter(), 16);
    window->showOfflineContactsTriggered(true);
    QCOMPARE(contacts->getGroupsModel(1)->getFilter(), 0);

    QVERIFY(window->activate());
    QQmlContext* context = window->view()->viewContext();
    // Equal pointers rather than equal contents: a second model under the same name would not
    // follow the changes the panes make to theirs.
    QCOMPARE(context->contextProperty(QStringLiteral("contactModel")).value<QObject*>(),
        static_cast<QObject*>(window->contactsPane()->contactModel()));
    QCOMPARE(context->contextProperty(QStringLiteral("activeModel")).value<QObject*>(),
        static_cast<QObject*>(window->activeCommsPane()->activeModel()));
    QCOMPARE(context->contextProperty(QStringLiteral("timelineModel")).value<QObject*>(),
        static_cast<QObject*>(window->historyPane()->timeline()));
    QCOMPARE(context->contextProperty(QStringLiteral("proxyTimelineModel")).value<QObject*>(),
        static_cast<QObject*>(window->historyPane()->historyListModel()));
    QCOMPARE(context->contextProperty(QStringLiteral("favoriteModel")).value<QObject*>(),
        static_cast<QObject*>(window->contactsPane()->favouritesModel()));

    // The window owns its temporary contacts.
    delete window.data();
    // Both guarded pointers are cleared by the deletion of the window, while the session and its
    // contacts still exist.
    QVERIFY(!testCall);
    QVERIFY(!dialled);
}

// The same switches as in modelsComeFromTheSessionsContacts(), so the differences come from the
// missing contacts alone. Some parts are null and others empty: the contact model exists with no
// rows, whereas the executives model and the dial pad's contact do not exist. The scene has to
// load all the same.
void TestMainWindow::withoutContactsTheModelsAreEmpty()
{
    SessionFixture fixture(trueIds({361, 426}));
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QVERIFY(!window->ownContact());
    QVERIFY(!window->hasGroups());
    QCOMPARE(window->onlineContactsCount(), 0);
    QCOMPARE(window->contactsPane()->contactModel()->rowCount(), 0);
    QVERIFY(!window->executivesModel());
    QVERIFY(!window->dialpadPane()->dialledNumberContact());
    QVERIFY(window->activate());
}

// The rows put together what is configured, whether the sub-session is enabled and its state. An
// error is expected only for an enabled sub-session that is not connected. The roster counts as
// received wherever no enabled XMPP is configured, so nothing waits for one that will not come.
void TestMainWindow::xmppStateOfTheSession_data()
{
    QTest::addColumn<bool>("xmppConfigured"); // configuration id 361
    QTest::addColumn<int>("xmpp"); // -1: no XMPP sub-session, else its state
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("xmppError");
    QTest::addColumn<bool>("rosterReceived");

    using State = Vorn::Sessions::SubSession;
    QTest::newRow("without XMPP") << false << -1 << true << false << true;
    // XMPP that is not enabled is no error, and its roster is not waited for.
    QTest::newRow("configured, no sub-session") << true << -1 << true << false << true;
    QTest::newRow("configured, connecting") << true << int(State::Connecting) << true << true << false;
    QTest::newRow("configured, disabled") << true << int(State::None) << false << false << true;
    QTest::newRow("configured, disabled, connected") << true << int(State::Connected) << false << false << true;
    // A connected sub-session is no error, but the roster is still missing, because that depends
    // on the client, which reports no connection in this fixture.
    QTest::newRow("configured, connected") << true << int(State::Connected) << true << false << false;
}

void TestMainWindow::xmppStateOfTheSession()
{
    QFETCH(bool, xmppConfigured);
    QFETCH(int, xmpp);
    QFETCH(bool, enabled);
    QFETCH(bool, xmppError);
    QFETCH(bool, rosterReceived);

    SessionFixture fixture(xmppConfigured ? trueIds({361}) : ConfigValues());
    // -1 adds no sub-session; the other values are states of it. It is added before the window
    // exists, so the window finds it from the start.
    if (xmpp >= 0)
        fixture.session.addXmpp(Vorn::Sessions::SubSession::State(xmpp), enabled);
    fixture.session.loadContacts();
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QCOMPARE(window->xmppError(), xmppError);
    // The client reports no XMPP connection here, so only a session without XMPP has its roster.
    QVERIFY(!window->xmppConnected());
    QCOMPARE(window->rosterReceived(), rosterReceived);

    QSignalSpy changed(window.get(), &QML::MainWindow::xmppConnectStateChanged);
    QSignalSpy roster(window.get(), &QML::MainWindow::xmppRosterReceivedChanged);
    // Emitted on the client in place of a real connection. One change has to give one signal for
    // the connection and one for the roster, since both properties depend on it and the scene
    // reads them separately.
    emit fixture.client.xmppConnectStateChanged(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(roster.count(), 1);
}

void TestMainWindow::searchTextIsAnnouncedOnEveryEdit()
{
    // Braces are needed: with round brackets around ConfigValues() this line would declare a
    // function instead of an object.
    SessionFixture fixture {ConfigValues()};
    fixture.session.loadContacts();
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QSignalSpy text(window.get(), &QML::MainWindow::searchTextUpdated);
    QSignalSpy searching(window.get(), &QML::MainWindow::searchingChanged);

    // The list changes once; the text, which rows mark in their names, on every key.
    for (const char* typed : {"a", "an", "ann"})
        window->searchTextChanged(QString::fromLatin1(typed));
    // Typing "a", "an" and "ann" gives three text signals but one change of searching, at the
    // first key. Later keys do not switch the search on again.
    QCOMPARE(text.count(), 3);
    QCOMPARE(searching.count(), 1);
    QCOMPARE(window->searchText(), QStringLiteral("ann"));
    // A scene binding on searchText is re-evaluated by the property's notify signal. If that were
    // searchingChanged, rows would keep marking the first letter, so the link itself is checked
    // through the meta object.
    const QMetaProperty property = window->metaObject()->property(window->metaObject()->indexOfProperty("searchText"));
    QCOMPARE(property.notifySignal(), QMetaMethod::fromSignal(&QML::MainWindow::searchTextUpdated));
}

void TestMainWindow::sessionDebugShortcut()
{
    SessionFixture fixture({});
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QShortcut* debug = nullptr;
    // The window hands out no accessor for its shortcuts, so the one wanted is found by its key.
    for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(QStringLiteral("Ctrl+Shift+N")))
            debug = shortcut;
    }
    QVERIFY(debug);
    QSignalSpy requested(window.get(), &QML::MainWindow::showSessionDebugWindow);
    // Emitting activated() stands for the key press and needs no visible or focused window.
    emit debug->activated();
    QCOMPARE(requested.count(), 1);
}

// Follows the console through its whole life: refused without a stream, opened once, reused on a
// second request, moved to a new stream after a reconnection and closed at sign-out. The stream is
// handed to the XMPP sub-session, and the window's console takes it from there.
void TestMainWindow::xmppConsoleShortcut()
{
    SessionFixture fixture(trueIds({361}));
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QShortcut* key = nullptr;
    for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(QStringLiteral("Ctrl+Shift+X")))
            key = shortcut;
    }
    QVERIFY(key);

    // Neither a session without XMPP nor one whose XMPP sub-session has no console stream (the
    // simulated service) opens a console.
    LogCapture log;
    emit key->activated();
    // The second refusal has another cause than the first: now there is a connected sub-session,
    // but it has no console stream. Both end in the same message, hence the count of 2.
    fixture.session.addXmpp(Vorn::Sessions::SubSession::Connected, true);
    emit key->activated();
    QCOMPARE(log.count(Zu::Core::Logging::Error, QStringLiteral("No XMPP available.")), 2);
    QVERIFY(!toolWindowsOf(window)->xmppDebugConsole());

    Vorn::Xmpp::Client client;
    // The sub-session gets the stream first and the key follows, because the stream is looked up
    // when the console is asked for.
    fixture.session.getSubSession(Vorn::Sessions::SubSession::XMPP)->setConsoleStream(client.console());
    emit key->activated();
    QPointer<QML::XmppDebugConsole> console = toolWindowsOf(window)->xmppDebugConsole();
    QVERIFY(console);
    QVERIFY(console->isVisible());
    QCOMPARE(console->stream(), client.console());
    // A second request reloads the same console, its links made once.
    emit key->activated();
    // The same pointer shows that the console was reused; a second one would show the traffic
    // twice.
    QCOMPARE(toolWindowsOf(window)->xmppDebugConsole(), console.data());
    QVERIFY(console->isVisible());
    QVERIFY(log.messages(Zu::Core::Logging::Error).filter(QStringLiteral("_check___ failed")).isEmpty());

    // A reconnection hands over a new client's stream: the same console follows it, and shows its
    // traffic and no longer the old one's.
    QSignalSpy traffic(console.data(), &QML::XmppDebugConsole::trafficUpdate);
    Vorn::Xmpp::Client next;
    // No key is pressed this time. The open console has to notice the new stream by itself and let
    // go of the old one.
    fixture.session.getSubSession(Vorn::Sessions::SubSession::XMPP)->setConsoleStream(next.console());
    QCOMPARE(toolWindowsOf(window)->xmppDebugConsole(), console.data());
    QCOMPARE(console->stream(), next.console());
    // The old client speaks first. Were the console still linked to it, the count would be 2 and
    // the first recorded text would be the old one. The text is the second argument of the signal.
    emit client.logMessage(QXmppLogger::InformationMessage, QStringLiteral("from the old stream"));
    emit next.logMessage(QXmppLogger::InformationMessage, QStringLiteral("from the new stream"));
    QCOMPARE(traffic.count(), 1);
    QCOMPARE(traffic.first().at(1).toString(), QStringLiteral("from the new stream"));
    QVERIFY(log.messages(Zu::Core::Logging::Error).filter(QStringLiteral("_check___ failed")).isEmpty());

    // Signing out closes it, and it deletes itself.
    emit fixture.client.startingLogout();
    // The deletion goes through the event loop, so it is waited for.
    QTRY_VERIFY(!console);
}

void TestMainWindow::badgeCountAddsVoiceMessages()
{
    SessionFixture fixture({});
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    Utils::BadgeHandler* badge = window->badgeHandler();
    QCOMPARE(badge->badgeCount(), 0);
    QSignalSpy changed(badge, &Utils::BadgeHandler::badgeCountChanged);
    // The first number is what the badge shows: 2. The second call repeats it and changes only the
    // other number, from 1 to 5; the count stays the same, so no further signal is expected.
    badge->onMessages(2, 1);
    QCOMPARE(badge->badgeCount(), 2);
    badge->onMessages(2, 5);
    QCOMPARE(changed.count(), 1);
}

// A tip waiting to appear belongs to a place in the old layout, so resizing has to cancel it.
void TestMainWindow::resizingHidesTheToolTip()
{
    SessionFixture fixture({});
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QVERIFY(window->activate());
    // Qt delivers resize events at once only to a visible widget; for a hidden one they are put
    // off until it is shown, and the check after resize() would come too early.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* toolTip = window->view()->rootObject()->findChild<QML::QmlToolTip*>(QStringLiteral("toolTip"));
    QVERIFY(toolTip);
    // The delay is long enough for the tip to be still pending when the window is resized, which
    // the active timer confirms.
    toolTip->showToolTip(QStringLiteral("tip"), 5000);
    QVERIFY(toolTip->showTimer()->isActive());
    window->resize(window->width() + 20, window->height() + 20);
    QVERIFY(!toolTip->showTimer()->isActive());
}

// The time of the last visit to the call logs decides which calls count as seen. The test steps
// through the moments that set it, leaving the history pane or leaving the calls tab, and those
// that must not. An invalid time means not visited.
void TestMainWindow::historyFilterAndVisitedCallLogs()
{
    SessionFixture fixture(trueIds({361}));
    fixture.session.loadContacts();
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    // The list the history pane shows is a proxy, and the filter is the model beneath it. A null
    // result would mean that the chain of models has changed.
    auto* filter
        = qobject_cast<Vorn::Models::TimelineFilter*>(window->historyPane()->historyListModel()->sourceModel());
    QVERIFY(filter);
    QSignalSpy fetch(window.get(), &QML::MainWindow::fetchCallLogs);
    QSignalSpy flag(window.get(), &QML::MainWindow::timelineFilterFlagChanged);

    // The calls tab fetches the call logs and shows the calls.
    window->setTimelineFilter(Vorn::Models::TimelineFilter::Call);
    QCOMPARE(fetch.count(), 1);
    QCOMPARE(flag.count(), 1);
    QCOMPARE(window->getTimelineFilterFlag(), int(Vorn::Models::TimelineFilter::Call));
    QCOMPARE(filter->filterType(), int(Vorn::Models::TimelineFilter::Call));
    // Opening the calls tab is not yet a visit; the time is set on leaving.
    QVERIFY(!window->historyPane()->timeline()->lastCallLogsVisitedTime().isValid());

    // Looking at the history keeps the calls unvisited; any other pane marks them visited.
    window->activeViewChanged(QStringLiteral("historyView"));
    QVERIFY(!window->historyPane()->timeline()->lastCallLogsVisitedTime().isValid());
    // The view change is reported directly to the window, so no scene is needed.
    window->activeViewChanged(QStringLiteral("contactsView"));
    const QDateTime visited = window->historyPane()->timeline()->lastCallLogsVisitedTime();
    QVERIFY(visited.isValid());

    // Leaving the calls tab for another one marks them too; another tab fetches nothing.
    window->historyPane()->timeline()->setLastCallLogsVisitedTime(QDateTime());
    window->setTimelineFilter(Vorn::Models::TimelineFilter::VoiceMail);
    // Still 1: the voice mail tab asks for no call logs.
    QCOMPARE(fetch.count(), 1);
    QVERIFY(window->historyPane()->timeline()->lastCallLogsVisitedTime().isValid());
    QCOMPARE(filter->filterType(), int(Vorn::Models::TimelineFilter::VoiceMail));
    // Cleared again, so that a time found afterwards could come only from the next step. That step
    // leaves voice mail for chat, and since the tab left is not the calls tab, nothing may be set.
    window->historyPane()->timeline()->setLastCallLogsVisitedTime(QDateTime());
    window->setTimelineFilter(Vorn::Models::TimelineFilter::Chat);
    QVERIFY(!window->historyPane()->timeline()->lastCallLogsVisitedTime().isValid());
}

// Each row stores a view and a tab from an earlier run and names what the window should start
// with. A stored choice counts only while the configuration still offers it; otherwise the view
// falls back to the default and the tab to the calls.
void TestMainWindow::startsOnTheRememberedViewAndTab_data()
{
    QTest::addColumn<ConfigValues>("values");
    QTest::addColumn<QString>("storedView");
    QTest::addColumn<QString>("storedTab");
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("filter");

    using Filter = Vorn::Models::TimelineFilter;
    QTest::newRow("calls alone") << ConfigValues() << "history"
                                 << "chat"
                                 << "historyView" << int(Filter::Call);
    QTest::newRow("first session") << trueIds({361, 126}) << QString() << QString() << "contactsView"
                                   << int(Filter::Call);
    // With value 126 the stored voice mail tab is available and restored. The next row stores the
    // same tab without 126 and gets the calls, while its stored view is still honoured.
    QTest::newRow("history on the voice mail") << trueIds({361, 126}) << "history"
                                               << "voicemail"
                                               << "historyView" << int(Filter::VoiceMail);
    QTest::newRow("dial pad, a tab that is gone") << trueIds({361}) << "dialpad"
                                                  << "voicemail"
                                                  << "dialpadView" << int(Filter::Call);
    // Without its page the web view cannot show: the default view instead, or the contacts.
    ConfigValues web = trueIds({411});
    // Value 16 names the default view, here the dial pad. The stored web view cannot show, so the
    // window opens there.
    web.insert(16, QStringLiteral("dialpad"));
    QTest::newRow("web button without a page")
        << web << "web-button" << QString() << "dialpadView" << int(Filter::Call);
    // insert() replaces the value. Now the default names the view that cannot show, so the
    // contacts are the last resort.
    web.insert(16, QStringLiteral("web-button"));
    QTest::newRow("web button the default too")
        << web << "web-button" << QString() << "contactsView" << int(Filter::Call);
}

void TestMainWindow::startsOnTheRememberedViewAndTab()
{
    QFETCH(ConfigValues, values);
    QFETCH(QString, storedView);
    QFETCH(QString, storedTab);
    QFETCH(QString, view);
    QFETCH(int, filter);

    Vorn::Settings user(Vorn::Settings::User);
    // An empty column stands for a key that was never stored, so it is not written as an empty
    // text, which would be a different starting point.
    if (!storedView.isEmpty())
        user.setValue(QStringLiteral("mainWindow/leftpane"), storedView);
    if (!storedTab.isEmpty())
        user.setValue(QStringLiteral("timeline/filterFlag"), storedTab);
    // Written out before the window opens its own view of the store.
    user.sync();

    SessionFixture fixture(values);
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    // The testers are attached before the scene reads the models, so they see the changes made in
    // the rest of the test.
    watchModels({window->leftpaneButtonsSorted(), window->timelinetabsSorted()});
    QCOMPARE(window->getTimelineFilterFlag(), filter);
    QVERIFY(window->activate());
    QCOMPARE(window->currentView(), view);
    // The window and the scene have to agree on the starting view, not just the window's own
    // record of it.
    QCOMPARE(window->view()->rootObject()->findChild<QQuickItem*>(QStringLiteral("activeView"))->state(), view);
    // The history's tab strip shows only with something to choose.
    window->setActiveView(QStringLiteral("historyView"));
    auto* strip = window->view()->rootObject()->findChild<QQuickItem*>(QStringLiteral("timelineSelection"));
    QVERIFY(strip);
    // An item counts as visible only if its parents are too, so the history pane had to be chosen
    // first. One tab leaves nothing to choose and hides the strip; two or more show it.
    QCOMPARE(strip->isVisible(), window->timelinetabsSorted()->rowCount() > 1);
    // Back to the starting view, because the view current at the end is what the window stores.
    window->setActiveView(view);

    // The tab clicked is kept by its name.
    window->setFilterForTimelineTab(0);
    QCOMPARE(window->getTimelineFilterFlag(), int(Vorn::Models::TimelineFilter::Call));
    QCOMPARE(Vorn::Settings(Vorn::Settings::User).value(QStringLiteral("timeline/filterFlag")).toString(),
        QStringLiteral("calls"));
    // Destroying the window is what writes the view, so it happens before the store is read.
    window.reset();
    // The stored name lacks the ending "View": "dialpadView" without its last four letters is
    // "dialpad", the form the rows use for the stored view.
    QCOMPARE(
        Vorn::Settings(Vorn::Settings::User).value(QStringLiteral("mainWindow/leftpane")).toString(), view.chopped(4));
}

void TestMainWindow::connectedCallIsSelectedOnPaneChange()
{
    SessionFixture fixture(trueIds({361}));
    fixture.session.loadContacts();
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    auto* active = qobject_cast<Vorn::Models::ActiveCommsModel*>(window->activeCommsModel());
    QVERIFY(active);
    // The model reads a session through its properties by name, so a plain object with the two
    // dynamic properties is enough to act as a call.
    QObject call;
    call.setProperty("callActive", true);
    call.setProperty("callState", 3);
    active->addSession(&call);
    window->setActiveCommExpanded(true);
    // Neither adding the call nor expanding the pane selects it; the selection has to wait for one
    // of the events below.
    QVERIFY(window->activeCommsPane()->activeSelectionHandler()->selection().isEmpty());

    // Any pane change looks for the call that needs the user; so does the model when asked.
    window->activeViewChanged(QStringLiteral("historyView"));
    QCOMPARE(window->activeCommsPane()->activeSelectionHandler()->selection().size(), 1);
    // Cleared so that the second selection can be credited to the model's request.
    window->activeCommsPane()->activeSelectionHandler()->clearSelection();
    emit active->selectActiveSession();
    QCOMPARE(window->activeCommsPane()->activeSelectionHandler()->selection().size(), 1);
}

// The contacts' names in the grouped list, headers left out.
static QStringList contactNames(const QAbstractItemModel* model)
{
    // The object role gives no contact for a group header, so the cast is null and the row is left
    // out. The names keep the order of the rows, which is what the sorting test compares.
    QStringList names;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (auto* contact
            = qobject_cast<Vorn::Contacts::IContact*>(index.data(Vorn::Models::ContactObjectRole).value<QObject*>()))
            names << contact->getUiName();
    }
    return names;
}

// Triggers the two sort commands and watches the stored choice, the check marks and the order of
// the list. Taking three names from index 2 picks out the Team group, whose members sort
// differently by first and by last name.
void TestMainWindow::sortCommandsReorderTheLists()
{
    SessionFixture fixture(trueIds({361}));
    fixture.session.loadContacts();
    QAction* byFirst = fixture.menuActions->action(Providers::MenuActionId::SortByFirstName);
    QAction* byLast = fixture.menuActions->action(Providers::MenuActionId::SortByLastName);
    QVERIFY(byFirst && byLast);
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QVERIFY(window->activate());
    // Nothing stored: by last name from the start. Team holds Ada Lovelace, Emil Weber and Bert Zander.
    const QStringList team = contactNames(window->contactsPane()->contactModel()).mid(2, 3);
    // By last name the order is Lovelace, Weber, Zander; by first name it becomes Ada, Bert, Emil.
    // Only the last two swap places, which is enough to tell the orders apart.
    QCOMPARE(team, (QStringList {"Ada Lovelace", "Emil Weber", "Bert Zander"}));

    QSignalSpy changed(window.get(), &QML::MainWindow::primarySortFieldChanged);
    byFirst->trigger();
    QCOMPARE(Vorn::Settings(Vorn::Settings::User).value(QStringLiteral("contactlist/sort")).toString(),
        QStringLiteral("first name"));
    QCOMPARE(contactNames(window->contactsPane()->contactModel()).mid(2, 3),
        (QStringList {"Ada Lovelace", "Bert Zander", "Emil Weber"}));
    // The commands exclude each other: choosing one has to take the mark off the other.
    QVERIFY(byFirst->isChecked() && !byLast->isChecked());
    QCOMPARE(changed.count(), 1);

    // Outside the contact pane the choice is stored and announced; the list follows on return.
    window->setActiveView(QStringLiteral("historyView"));
    // With the history in front, the mark and the signal come at once. The list is compared only
    // after showContactList(), since that is when it is sorted again.
    byLast->trigger();
    QVERIFY(!byFirst->isChecked() && byLast->isChecked());
    QCOMPARE(changed.count(), 2);
    window->showContactList();
    QCOMPARE(contactNames(window->contactsPane()->contactModel()).mid(2, 3), team);
}

void TestMainWindow::exitKeyWorksInTheWindow()
{
    SessionFixture fixture({});
    fixture.menuActions->retranslateActions();
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QAction* exit = fixture.menuActions->action(Providers::MenuActionId::Exit);
    QSignalSpy triggered(exit, &QAction::triggered);
    // Holding the action is what gives its key effect in the window.
    QVERIFY(window->actions().contains(exit));
    // The quit key is taken from the platform, since it differs between systems. The first element
    // holds key and modifiers in one number, and 0 means that the platform defines none, in which
    // case there is nothing to press.
    const int key = QKeySequence(QKeySequence::Quit)[0];
    if (key == 0)
        QSKIP("The platform theme has no Quit key");
    // A window shortcut works only in the active window, so showing alone is not enough.
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The number is split by the modifier mask: Ctrl+Q becomes the key Q and the modifier Control.
    // The event goes to the native window handle, so it passes through the application's shortcut
    // handling instead of straight to a widget.
    QTest::keyClick(window->windowHandle(), Qt::Key(key & ~Qt::KeyboardModifierMask),
        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    QCOMPARE(triggered.count(), 1);
}

void TestMainWindow::groupDialogFollowsTheConnection()
{
    SessionFixture fixture({});
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    // The signal stands for the menu command. The window has no accessor for the dialog, so it is
    // looked up among the application's top-level widgets.
    emit window->menuHandler()->addGroupTriggered();
    QPointer<Widgets::GroupNameInput> dialog;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* input = qobject_cast<Widgets::GroupNameInput*>(widget))
            dialog = input;
    }
    QVERIFY(dialog);
    QVERIFY(dialog->acceptEnabled());
    QSignalSpy changed(window.get(), &QML::MainWindow::xmppConnectStateChanged);

    // Out of reach of the service, a new group cannot be accepted; back in reach it can.
    emit fixture.client.xmppConnectStateChanged(false);
    // The window passes the change on exactly once, and the dialog follows it in the same step.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!dialog->acceptEnabled());
    // Losing the connection is not the same as offline mode, so this flag stays off.
    QVERIFY(!window->offlineMode());
    emit fixture.client.xmppConnectStateChanged(true);
    QCOMPARE(changed.count(), 2);
    QVERIFY(dialog->acceptEnabled());
    dialog->close();
}

void TestMainWindow::searchFieldAndDialpadClearAfterACommunication()
{
    SessionFixture fixture({});
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QVERIFY(window->activate());
    QSignalSpy dialpad(window.get(), &QML::MainWindow::dialpadText);
    QQuickItem* root = window->view()->rootObject();
    QVERIFY(root);
    // The text is set on the scene's own input field, so that it takes the same way to the window
    // as typed text. It may arrive a little later, hence the waiting comparisons.
    QQuickItem* search = SceneItems::named(root, QStringLiteral("searchInput"));
    QVERIFY(search);

    // A command that is no communication leaves the typed text alone.
    search->setProperty("text", QStringLiteral("ada"));
    QTRY_COMPARE(window->searchText(), QStringLiteral("ada"));
    // Viewing a profile starts no communication. The search text stays and the dial pad is told
    // nothing.
    Vorn::Actions::ActionData profile(Vorn::Actions::Action::ViewProfile);
    window->commActionTriggered(profile);
    QCOMPARE(window->searchText(), QStringLiteral("ada"));
    QCOMPARE(dialpad.count(), 0);

    // A call, from the menus or the window's own actions, has used it: both fields empty.
    for (int id : {int(Vorn::Actions::Action::Call), int(Vorn::Actions::Action::Chat)}) {
        search->setProperty("text", QStringLiteral("ada"));
        QTRY_COMPARE(window->searchText(), QStringLiteral("ada"));
        Vorn::Actions::ActionData call(id);
        window->commActionTriggered(call);
        QTRY_COMPARE(window->searchText(), QString());
        // The field in the scene is checked as well as the window's text: clearing just one would
        // leave the user looking at text that is no longer searched for.
        QCOMPARE(search->property("text").toString(), QString());
        QVERIFY(!dialpad.isEmpty());
        // The last announced text has to be empty, however many announcements there were.
        QCOMPARE(dialpad.last().first().toString(), QString());
    }
}

void TestMainWindow::addContactAndCallSettingsCommands()
{
    SessionFixture fixture({});
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QVERIFY(window->activate());

    // The Add menu's "Add Contact": the factory's card for a new contact, one per click.
    emit window->menuHandler()->addContactTriggered();
    // The card is opened by the factory, not by the window, so it is looked up there.
    const QList<QML::ContactCard*> cards = fixture.factory.contactCards()->openCards();
    QCOMPARE(cards.size(), 1);
    QVERIFY(!cards.first()->isConference());
    QVERIFY(!cards.first()->editMode());
    QCOMPARE(cards.first()->windowTitle(), QStringLiteral("Add Contact"));

    // "Call Settings...": the call-settings window of the session at its first page (a session
    // without call-settings controllers has forwarding alone), on top as the windows are, and one
    // per main window.
    Vorn::writeSetting(Vorn::SettingsCatalogue::AlwaysOnTop, true);
    // Puts the setting back when the test leaves, also through a failed check. The guard needs a
    // name: as a temporary it would run at once.
    const auto notOnTop = qScopeGuard([] { Vorn::writeSetting(Vorn::SettingsCatalogue::AlwaysOnTop, false); });
    // The factory reads the setting as it is now, although it was built before the change.
    QVERIFY(fixture.factory.isAlwaysOnTop());
    QAction* callSettings = fixture.menuActions->action(Providers::MenuActionId::CallSettings);
    QVERIFY(!toolWindowsOf(window)->callSettingsWindow());
    callSettings->trigger();
    QPointer<QML::CallSettings> opened = toolWindowsOf(window)->callSettingsWindow();
    QVERIFY(opened);
    QVERIFY(opened->isVisible());
    QCOMPARE(opened->session(), &fixture.session);
    QTRY_VERIFY(opened->windowFlags() & Qt::WindowStaysOnTopHint);
    QTRY_COMPARE(opened->currentPage(), QStringLiteral("callForwarding"));
    callSettings->trigger();
    // A second request brings back the window that is open and makes no new one.
    QCOMPARE(toolWindowsOf(window)->callSettingsWindow(), opened.data());
    // Closed, the next request opens a new one.
    opened->close();
    QTRY_VERIFY(!opened);
    // Closing deletes the window and also clears what the main window remembers, so the next
    // request starts afresh and does not use a deleted window.
    QVERIFY(!toolWindowsOf(window)->callSettingsWindow());
    callSettings->trigger();
    opened = toolWindowsOf(window)->callSettingsWindow();
    QVERIFY(opened && opened->isVisible());
    // It goes with its main window.
    window.reset();
    QVERIFY(!opened);
}

void TestMainWindow::alwaysOnTopCommandToggles()
{
    SessionFixture fixture({});
    QAction* onTop = fixture.menuActions->action(Providers::MenuActionId::AlwaysOnTop);
    QVERIFY(onTop);
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    // The menus show the state as a check mark.
    QVERIFY(onTop->isCheckable());
    QVERIFY(!onTop->isChecked());
    // The first trigger switches on and the second off again. After each one the stored value, the
    // window flag and the check mark have to agree.
    for (const bool expected : {true, false}) {
        onTop->trigger();
        QCOMPARE(
            Vorn::Settings(Vorn::Settings::User).value(QStringLiteral("mainWindow/alwaysontop")).toBool(), expected);
        // The flag test gives a flags object, so it is converted to bool for the comparison to
        // compile.
        QCOMPARE(bool(window->windowFlags() & Qt::WindowStaysOnTopHint), expected);
        QCOMPARE(onTop->isChecked(), expected);
    }
}

// "offered" is what the session allows, "triggered" what the command should send. Video wins when
// both kinds are offered, audio is used when it stands alone, and without a number nothing is sent
// whatever is offered.
void TestMainWindow::testCallCommand_data()
{
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<QList<int>>("triggered");

    using Vorn::Actions::Action;
    const QString numbers = QStringLiteral("en=+15550100");
    QTest::newRow("video offered") << numbers << QList<int> {Action::Call, Action::VideoCall}
                                   << QList<int> {Action::VideoCall};
    QTest::newRow("audio only") << numbers << QList<int> {Action::Call} << QList<int> {Action::Call};
    QTest::newRow("no test call number") << QString() << QList<int> {Action::Call, Action::VideoCall} << QList<int>();
}

// The Test Call command places one call to the test number: a video call where the session offers one.
void TestMainWindow::testCallCommand()
{
    QFETCH(QString, numbers);
    QFETCH(QList<int>, offered);
    QFETCH(QList<int>, triggered);

    // The two switches are the same in every row; only the number in value 72 differs.
    QMap<int, QString> values = trueIds({85, 71});
    if (!numbers.isEmpty())
        values.insert(72, numbers);
    SessionFixture fixture(values);
    fixture.session.loadContacts();
    // Set before the window is built, so that the offer is there from its start.
    fixture.factory.setOfferedActions(offered);
    std::unique_ptr<QML::MainWindow> window(fixture.create());

    QList<int> calls;
    QString dialled;
    // Without a number there is no provider. Nothing is connected then and the list stays empty,
    // which is what that row expects.
    if (Vorn::Actions::Provider* provider = testCallOf(window)->provider()) {
        // Records the action's id and, when its source is a contact, the number that would be
        // dialled. The locals are captured by reference, which holds because the trigger below
        // runs while they exist.
        connect(provider, &Vorn::Actions::Provider::actionTriggered,
            [&calls, &dialled](Vorn::Actions::ActionData& data, Vorn::Actions::Source& source) {
                calls << data.getId();
                if (auto* contact = qobject_cast<Vorn::Contacts::IContact*>(&source))
                    dialled = contact->getCallableNumber();
            });
    }
    fixture.menuActions->action(Providers::MenuActionId::TestCall)->trigger();
    // The lists are compared whole, so a second call or an additional audio call would fail as
    // well.
    QCOMPARE(calls, triggered);
    if (!triggered.isEmpty())
        QCOMPARE(dialled, QStringLiteral("+15550100"));
}

void TestMainWindow::activeCommunicationsTakeDrops()
{
    SessionFixture fixture({});
    fixture.session.loadContacts();
    // The controller has to be there before the window, because the drop handler is made for it.
    // One session is created before the window and one after, to cover both ways into the list.
    Vorn::Controllers::CommsSessionController* controller = fixture.session.addCommsController();
    Vorn::Controllers::CommunicationSession* early = controller->createSession(1);
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QVERIFY(activeCommsDropsOf(window));
    QVERIFY(window->activate());
    QCOMPARE(
        window->view()->viewContext()->contextProperty(QStringLiteral("activeCommsDragDropHandler")).value<QObject*>(),
        static_cast<QObject*>(activeCommsDropsOf(window)));

    // The communications under way, before and after the window came, are the active list's rows.
    Vorn::Controllers::CommunicationSession* later = controller->createSession(2);
    QAbstractItemModel* model = window->activeCommsModel();
    QCOMPARE(model->rowCount(), 2);
    // Rows keep the order in which the sessions were created.
    QCOMPARE(model->index(0, 0).data(Vorn::Models::ActiveSessionObjectRole).value<QObject*>(), early);
    QCOMPARE(model->index(1, 0).data(Vorn::Models::ActiveSessionObjectRole).value<QObject*>(), later);
    // Deleting a session has to remove its row, or the model would keep a pointer to a deleted
    // object.
    delete early;
    QCOMPARE(model->rowCount(), 1);

    // Without a controller there is nothing to drop on.
    SessionFixture bare({});
    std::unique_ptr<QML::MainWindow> plain(bare.create());
    QVERIFY(!activeCommsDropsOf(plain));
}

void TestMainWindow::callTransferConfigurationOffersTransfers_data()
{
    QTest::addColumn<bool>("transfers");
    QTest::addColumn<QString>("title");
    QTest::newRow("transfers allowed") << true << "Transfer or Conference";
    QTest::newRow("no transfers") << false << "Conference";
}

// Sets up two calls, drops one contact on the other call and reads the title of the question that
// appears. The title tells whether transfers are offered beside a conference.
void TestMainWindow::callTransferConfigurationOffersTransfers()
{
    QFETCH(bool, transfers);
    QFETCH(QString, title);
    SessionFixture fixture(transfers ? trueIds({74}) : QMap<int, QString>());
    Vorn::Contacts::Contacts* contacts = fixture.session.loadContacts();
    Vorn::Controllers::CommsSessionController* controller = fixture.session.addCommsController();
    using Vorn::MediaEngine::CallBasePtr;
    QList<Vorn::Controllers::CommunicationSession*> calls;
    // Contact 1 is on hold and contact 4 is connected, giving one held and one active call to
    // join. The calls are complete before the window is created, so it finds them as calls under
    // way.
    for (int contact : {1, 4}) {
        Vorn::Controllers::CommunicationSession* session = controller->createSession(contact);
        session->setContact(contacts->getContact(contact));
        session->setCall(new CallBasePtr(
            CallBasePtr::AudioCall, contact == 1 ? CallBasePtr::Held : CallBasePtr::Connected, nullptr));
        session->setState(Vorn::Controllers::CommunicationSession::CallState);
        calls.append(session);
    }
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    Dialogs::MessageWindowTestAnswer answer;
    // The answer is prepared before the drop, because the question would otherwise wait for a
    // user. Cancel ends it without starting a transfer or a conference.
    answer.press(QDialogButtonBox::Cancel);
    // The call of contact 1 is the target, and the contact dragged onto it is named by its id as
    // text, "4".
    activeCommsDropsOf(window)->handleDropOnActiveComm(calls.first(), QStringLiteral("4"), false);
    // The question may appear after the call returns, so the test waits until it has been shown
    // and answered.
    QTRY_VERIFY(!answer.shown().isEmpty() && answer.shown().first().answered);
    QCOMPARE(answer.shown().first().title, title);
}

void TestMainWindow::busyLampWindowFollowsTheConfiguration_data()
{
    QTest::addColumn<ConfigValues>("values");
    QTest::addColumn<bool>("created");
    QTest::addColumn<bool>("shown");
    QTest::newRow("team telephony") << trueIds({153}) << true << true;
    QTest::newRow("not configured") << trueIds({361}) << false << false;
    // Starting minimised, the window is made but neither placed nor shown by the main window.
    QTest::newRow("start minimised") << trueIds({153, 4}) << true << false;
}

// The main window makes the busy-lamp window on request and owns it. The test checks whether it is
// made, whether it is shown, that a repeated request makes no second one, and that it ends with
// its owner.
void TestMainWindow::busyLampWindowFollowsTheConfiguration()
{
    QFETCH(ConfigValues, values);
    QFETCH(bool, created);
    QFETCH(bool, shown);
    SessionFixture fixture(values);
    Vorn::Contacts::Contacts* contacts = fixture.session.loadContacts();
    // One busy-lamp contact, so that the window's list has something to show. Its single row is
    // counted after the sort command.
    contacts->addBusyLampContact(1000001)->setBlfState(Vorn::Contacts::IContact::BlfAvailable, false);
    std::unique_ptr<QML::MainWindow> window(fixture.create());
    QVERIFY(window->activate());
    // Activation alone makes no such window, even where it is configured.
    QVERIFY(!toolWindowsOf(window)->blfWindow());

    window->createBlfWindow();
    QPointer<QML::BlfWindow> blf = toolWindowsOf(window)->blfWindow();
    QCOMPARE(blf != nullptr, created);
    // The row without the configuration ends here; what follows needs the window.
    if (!blf)
        return;
    QCOMPARE(blf->isVisible(), shown);
    // A second readiness keeps the one window.
    window->createBlfWindow();
    QCOMPARE(toolWindowsOf(window)->blfWindow(), blf.data());
    // The sort commands reach its list.
    QAction* byFirst = fixture.menuActions->action(Providers::MenuActionId::SortByFirstName);
    QVERIFY(byFirst);
    byFirst->trigger();
    // Sorting must keep the row, so the count is still 1.
    QCOMPARE(blf->selectionModel()->rowCount(), 1);
    // It goes with the main window.
    window.reset();
    QVERIFY(!blf);
}

// Makes the application first and the test object after it, so widgets and the style member find a
// running application. The moc output is included below because the class with Q_OBJECT is defined
// in this source and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
