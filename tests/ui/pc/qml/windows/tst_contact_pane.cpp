/*
 * Runs the contacts pane's QML on real models and pane controllers fed by a simulated service, and
 * checks listing, search, selection, drag and drop. For each test init() loads the fixture, opens
 * a session, builds the controllers under one window object and hands them to the scene as context
 * properties; cleanup() takes this down from the scene back to the service. Input enters as mouse
 * and key events, passes through the QML to the selection handlers and PaneWindow, and is read
 * back from the rows, as a string of contact ids or from what the recorders kept. Drags go to a
 * replaceable runner.
 */
#include "Providers/config_xml.h"
#include "Utils/drag_drop/active_comms_drag_drop_handler.h"
#include "libqml/components/panes/pane_router.h"
#include "libqml/components/panes/temporary_contact.h"
#include "libqml/utils/style.h"
#include "support/application_test_main.h"
#include "support/marking_translator.h"
#include "support/model_tester.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/ui_test_tuning.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/models/contact_group_sort_proxy.h"
#include "vorn/models/search_filter.h"
#include "vorn/presence/presence_data.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/service.h"
#include "vorn/utils/credentials/user_credentials.h"

#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStyleHints>
#include <QtTest>

#include <memory>

using Vorn::Contacts::IContact;
using Vorn::Controllers::CommunicationSession;
using Vorn::Presence::PresenceData;

namespace {

// Rows of the grouped list: Favorites (empty, hidden), Team: Ada 1, Bert 2; Family: Cleo 3,
// Dirk 4; no group: Emil 5.
const QByteArray kFixture = SimFixtures::json(
    "{'format': 1, 'accounts': [{'user': 'dana@example.net', 'password': 'pw', 'displayName': 'Dana',"
    "  'groups': ['Team', 'Family'],"
    "  'contacts': ["
    "    {'id': 1, 'firstName': 'Ada', 'lastName': 'Lovelace', 'im': 'ada@example.net',"
    "     'numbers': {'work': '+49 (30) 1234-5'}, 'groups': ['Team'], 'presence': 'available', 'location': 'Berlin'},"
    "    {'id': 2, 'firstName': 'Bert', 'lastName': 'Zander', 'im': 'bert@example.net',"
    "     'numbers': {'work': '+1 555 0100'}, 'groups': ['Team'], 'status': 'Gone\\r\\nfishing'},"
    "    {'id': 3, 'name': 'Cleo [QA] Young', 'im': 'cleo@example.net', 'groups': ['Family'], 'presence': 'busy'},"
    "    {'id': 4, 'firstName': 'Dirk', 'lastName': 'Xu', 'numbers': {'work': '+49 (30) 9876'}, 'groups': ['Family']},"
    "    {'id': 5, 'firstName': 'Emil', 'lastName': 'Weber', 'im': 'emil.w@example.net', 'presence': 'away'}"
    "  ]}]}");

// The dragged contacts travel under this format as UTF-8 text of their ids, such as "5,1,3".
const QString ContactMime = QStringLiteral("application/zarn.contact");

// What the application handed to the drag loop.
struct RunDrag
{
    // Copies made while the drag runs: the mime data belongs to the QDrag and goes away with it.
    QStringList formats;
    QByteArray payload;
    QString text;
};

} // namespace

// The pop-up menus as the contact rows ask for them; records what was asked.
class MenuRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool addMenuVisible MEMBER addMenuVisible CONSTANT)
    Q_PROPERTY(QObject* textfieldActionsHandler READ textfieldActionsHandler CONSTANT)

public:
    // Declared CONSTANT, so QML does not follow a later change; a test that needs true has to set
    // it before the scene loads.
    bool addMenuVisible = false;
    // Raised by a right click on a row; a drag must leave it at 0.
    int popups = 0;

    QObject* textfieldActionsHandler() const { return nullptr; }
    Q_INVOKABLE void showPopupMenu() { ++popups; }
    // The empty methods still have to exist: a QML call to a missing one raises a TypeError in the
    // middle of the handler that made it.
    Q_INVOKABLE void showAddMenu() { }
    Q_INVOKABLE void popupGroupMenu(QObject*) { }
    Q_INVOKABLE void openSearchFieldMenu() { }
};

// The main window as the panes' QML sees it (mainWindow): its pane slots go to the real pane
// controllers, the rest is recorded.
class PaneWindow : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchingChanged)
    Q_PROPERTY(bool hasGroups MEMBER hasGroups CONSTANT)
    Q_PROPERTY(bool rosterReceived MEMBER rosterReceived CONSTANT)
    Q_PROPERTY(bool xmppError MEMBER xmppError CONSTANT)
    Q_PROPERTY(bool showOfflineContacts MEMBER showOfflineContacts CONSTANT)
    Q_PROPERTY(bool showStatus MEMBER showStatus CONSTANT)
    Q_PROPERTY(QObject* configXml READ configXml CONSTANT)
    Q_PROPERTY(QString languageChangeProperty READ languageChangeProperty NOTIFY languageChanged)

public:
    // Lent pointers, set by init() after this object is built. searching() and searchText() may be
    // read before that and check for null; the invokable methods need both pointers set.
    QML::Panes::PaneRouter* panes = nullptr;
    QML::Panes::SelectionSources* sources = nullptr;
    // QML sees these flags as CONSTANT, so a different value has to be set before loadScene().
    bool hasGroups = true;
    bool rosterReceived = true;
    bool xmppError = false;
    bool showOfflineContacts = true;
    bool showStatus = false;
    // The session's configuration snapshot: presence on.
    QObject* snapshot = nullptr;
    // Counts the calls and keeps the sources of the latest one, taken at that moment, since the
    // selection may have moved on when the test looks.
    int defaultActions = 0;
    QList<Vorn::Actions::Source*> defaultActionSources;

    bool searching() const { return panes && panes->isSearching(); }
    QString searchText() const { return panes ? panes->searchText() : QString(); }
    QObject* configXml() const { return snapshot; }
    // The value is empty; its NOTIFY signal is what counts. A QML binding that reads this property
    // is evaluated again on languageChanged(), and so fetches its translated texts anew.
    QString languageChangeProperty() const { return QString(); }

    // The router takes the text first and the signal follows, so that bindings reading searching
    // and searchText on that signal get the new values. One signal serves both properties.
    Q_INVOKABLE void searchTextChanged(const QString& text, bool clearSelection = true)
    {
        panes->searchTextChanged(text, clearSelection);
        emit searchingChanged();
    }
    // Passes on the router's answer. The defaults let QML call it with the direction alone.
    Q_INVOKABLE bool moveSelection(bool up, bool contact = true, bool timeline = false)
    {
        return panes->moveSelection(up, contact, timeline);
    }
    Q_INVOKABLE void triggerDefaultAction()
    {
        ++defaultActions;
        defaultActionSources = contactSources();
    }
    // Which contact the search field's Enter picks is the window's (tst_main_window_scene).
    Q_INVOKABLE void triggerSearchFieldAction() { triggerDefaultAction(); }
    // The same list that a real action would start from: selected contacts, or the dialled number
    // when an address was typed and no contact is selected.
    QList<Vorn::Actions::Source*> contactSources() const { return sources->contactSources()->getSources(); }
    Q_INVOKABLE void triggerDeleteAction(int) { }
    Q_INVOKABLE void showContactMouseOver(const QVariant&) { }
    Q_INVOKABLE void hideContactMouseOver() { }
    Q_INVOKABLE void setItemCursor(QObject*, int) { }

signals:
    void searchingChanged();
    void languageChanged();
};

// init() and cleanup() run around every test function and every data row, so each starts from the
// five contacts of the fixture with fresh counters. m_Style is the one member that lives through
// them all.
class TestContactPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsTheServiceContacts();
    void presenceChangeReachesTheRow();
    void listsOwnGroupsInTheUsersLanguage();
    void searchTakesTheTextAsTyped_data();
    void searchTakesTheTextAsTyped();
    void clearingTheSearchRestoresTheList();
    void mouseSelectionTravelsAsIds();
    void keyboardSelectionTravelsAsIds();
    void defaultActionGetsTheTypedAddress();
    void panesShowWhatTheyNeed_data();
    void panesShowWhatTheyNeed();
    void dragCarriesTheSelection_data();
    void dragCarriesTheSelection();
    void rowKeepsItsClicksAndHover();
    void dropOnAnActiveRowReachesTheHandler();

private:
    // On false the reason is in m_Scene->errors(). The context properties have to be set
    // beforehand.
    bool loadScene();
    // The contacts' names in the rows the pane shows, top to bottom.
    QStringList shownNames() const;
    // The texts of the group headers that show, top to bottom.
    QStringList groupTitles() const;
    // Searched anew on each call. A list view may replace its row items when the model changes, so
    // fetch the row again after a change and do not keep the pointer.
    QQuickItem* row(int contactId) const;
    // Ids joined by commas in the list's order, not in the order of the clicks: a range from Dirk
    // up to Bert gives "2,3,4". Empty when nothing is selected.
    QString selectionIds() const { return m_ContactSelection->selectionAsString(); }
    // A communication with the contact of that id, as the controller has it.
    CommunicationSession* makeSession(int id, int contactId, uint state);
    // Presses on the row and moves the mouse down by the start-drag distance, letting the queued
    // drag run; then releases.
    void dragRow(int contactId);

    QML::Style m_Style;
    // The order of the members matters: they are destroyed from the last to the first, so the
    // scene goes before the window, and the session before the configuration and the service it
    // was given as plain pointers.
    std::unique_ptr<Vorn::Sim::Service> m_Service;
    std::unique_ptr<Vorn::Configuration::Config> m_Config;
    std::unique_ptr<Vorn::Sessions::SessionManager> m_Session;
    std::unique_ptr<QObject> m_Window; // owns the models, as the main window does
    // The plain pointers from here on are borrowed from objects that go with m_Window or
    // m_Session. They dangle after cleanup() until the next init() sets them.
    Vorn::Models::SelectionHandler* m_ContactList = nullptr;
    Utils::ContactSelectionHandler* m_ContactSelection = nullptr;
    // Carries the address typed into the search field, and is the source of the default action
    // when no contact is selected.
    IContact* m_Dialled = nullptr;
    PaneWindow* m_PaneWindow = nullptr;
    QML::Panes::ActiveCommsPane* m_ActiveComms = nullptr;
    MenuRecorder* m_Menus = nullptr;
    CommunicationSession* m_Target = nullptr;
    // Filled by the runner that init() installs; it stays empty in a test that installs its own.
    QList<RunDrag> m_Drags;
    std::unique_ptr<QmlScene> m_Scene;
};

// A failed check returns from here and QtTest then skips the test function, so the tests can rely
// on every step having worked.
void TestContactPane::init()
{
    m_Service = std::make_unique<Vorn::Sim::Service>();
    QString error;
    QVERIFY2(m_Service->loadJson(kFixture, &error), qPrintable(error));
    m_Config = SimFixtures::config(QStringLiteral("A"));
    Vorn::Sessions::SessionManager::Options options;
    m_Session = std::make_unique<Vorn::Sessions::SessionManager>(m_Service.get(),
        SimFixtures::credentials(QStringLiteral("dana@example.net"), QStringLiteral("pw")), m_Config.get(), QString(),
        nullptr, options, nullptr);
    // wait() asks for a signal that arrives during the wait itself, so this relies on opened
    // coming from the event loop after start() has returned.
    QSignalSpy opened(m_Session.get(), &Vorn::Sessions::SessionManager::opened);
    m_Session->start();
    QVERIFY(opened.wait());
    Vorn::Contacts::Contacts* contacts = m_Session->contactsManager().data();
    QVERIFY(contacts);

    // The controllers as the main window builds them.
    m_Window = std::make_unique<QObject>();
    QObject* window = m_Window.get();
    // The controllers are children of the window object, so one m_Window.reset() deletes them
    // together.
    auto* contactsPane = new QML::Panes::ContactsPane(contacts, m_Config.get(), window);
    auto* activeComms = new QML::Panes::ActiveCommsPane(window);
    auto* dialpad = new QML::Panes::DialpadPane(contacts, window);
    m_ContactList = contactsPane->contactModel();
    m_ContactSelection = contactsPane->selectionHandler();
    m_Dialled = dialpad->dialledNumberContact();
    watchModels({m_ContactList, contactsPane->contactsProxy(), contactsPane->ownSearchProxy(),
        contactsPane->ownContactsFilter(), activeComms->activeModel()});

    m_PaneWindow = new PaneWindow;
    m_PaneWindow->setParent(window);
    const std::unique_ptr<Vorn::Configuration::Config> presence
        = SimFixtures::config(QStringLiteral("P"), {{6, QStringLiteral("true")}});
    m_PaneWindow->snapshot = new Providers::ConfigXML(presence.get(), window);
    m_PaneWindow->sources = new QML::Panes::SelectionSources(m_Config.get(), QString(), window);
    // This scene has no third list, so its place is null; the dialled contact comes last.
    m_PaneWindow->sources->setLists({m_ContactSelection, activeComms->activeSelectionHandler(), nullptr, m_Dialled});
    QML::Panes::PaneRouter::Controllers controllers;
    controllers.contacts = contactsPane;
    controllers.dialpad = dialpad;
    controllers.activeComms = activeComms;
    controllers.sources = m_PaneWindow->sources;
    // Built after the controllers it is given, and before loadScene(), because the QML asks
    // PaneWindow about the search through it.
    m_PaneWindow->panes = new QML::Panes::PaneRouter(controllers, window);
    // Without this connection a click would still mark the row, but contactSources() would not
    // follow the selection and an action would start from the wrong contacts.
    connect(contactsPane->selectionModel(), &QItemSelectionModel::selectionChanged, m_PaneWindow->sources,
        &QML::Panes::SelectionSources::contactSelectionChanged);
    m_ActiveComms = activeComms;
    m_Menus = new MenuRecorder;
    m_Menus->setParent(window);
    // One handler serves both the contact rows and the active row, so a drag begun on the one can
    // be dropped on the other.
    auto* dragDrop
        = new Utils::ActiveCommsDragDropHandler(m_Session->getCommsSessionController(), contacts, true, window);
    // A chat with Cleo: the drop target of the active-communications row.
    m_Target = makeSession(100, 3, CommunicationSession::ChatState);
    m_Drags.clear();
    // Notes the data and answers at once, so the press, move and release in dragRow() run straight
    // through with no real drag loop waiting for the mouse. It captures this, one reason why
    // cleanup() takes it out.
    TestTuning::setDragRunner([this](QDrag* drag, Qt::DropActions) {
        const QMimeData* data = drag->mimeData();
        m_Drags.append({data->formats(), data->data(ContactMime), data->text()});
        return Qt::MoveAction;
    });

    m_Scene = std::make_unique<QmlScene>();
    // The pane takes them from its user, here the test's scene.
    m_Scene->setContextProperty(QStringLiteral("testWindow"), m_PaneWindow);
    m_Scene->setContextProperty(QStringLiteral("testContacts"), m_ContactList);
    m_Scene->setContextProperty(QStringLiteral("testSelection"), m_ContactSelection);
    m_Scene->setContextProperty(QStringLiteral("testActiveSelection"), activeComms->activeSelectionHandler());
    m_Scene->setContextProperty(QStringLiteral("testFavourites"), contacts->getModel(4099));
    m_Scene->setContextProperty(QStringLiteral("testMenus"), m_Menus);
    m_Scene->setContextProperty(QStringLiteral("testDragDrop"), dragDrop);
    m_Scene->setContextProperty(QStringLiteral("testTarget"), m_Target);
    QVERIFY2(loadScene(), qPrintable(m_Scene->errors()));
}

void TestContactPane::cleanup()
{
    // The runner goes first because it may refer to locals of a finished test. Then each object
    // goes before those it uses: the scene reads the window's objects, the controllers there use
    // the session's contacts, and the session talks to the service. m_Config stays until the next
    // init() replaces it, when no session uses it any more.
    TestTuning::setDragRunner(nullptr);
    m_Scene.reset();
    m_Window.reset();
    m_Session.reset();
    m_Service.reset();
}

bool TestContactPane::loadScene()
{
    // The active row stands beside the pane, at x 300 to 400, so a point on it cannot hit a
    // contact row. Tests find both by objectName.
    return m_Scene->loadText(
        "import QtQuick 2.15\n"
        "import windows.MainWindow 1.0\n"
        "Item { width: 400; height: 500\n"
        "  ContactsPane { objectName: \"pane\"; width: 300; height: 500\n"
        "    mainWindow: testWindow; contacts: testContacts; contactSelection: testSelection\n"
        "    activeSelection: testActiveSelection; favourites: testFavourites; helper: qmlHelper\n"
        "    menus: testMenus; dragDropHandler: testDragDrop }\n"
        "  ActiveCommDropArea { objectName: \"activeRow\"; x: 300; width: 100; height: 100\n"
        "    session: testTarget; dragDropHandler: testDragDrop; contactSelection: testSelection }\n"
        "}\n");
}

CommunicationSession* TestContactPane::makeSession(int id, int contactId, uint state)
{
    // The session's id and the contact's id are unrelated: session 100 is the chat with contact 3,
    // session 101 the call with contact 5.
    CommunicationSession* session = m_Session->getCommsSessionController()->createSession(id);
    session->setContact(m_Session->contactsManager()->getContact(contactId));
    session->setState(state);
    return session;
}

void TestContactPane::dragRow(int contactId)
{
    // Taken before the press, so that the distance is measured from the point where the row was
    // pressed even if the press changes the list.
    const QPoint from = m_Scene->viewPos(row(contactId));
    m_Scene->press(QStringLiteral("contact_%1").arg(contactId));
    // Straight down, where the list would take the mouse for itself.
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    // Exactly the start-drag distance is enough to begin a drag; rowKeepsItsClicksAndHover()
    // checks that two pixels less is not.
    m_Scene->moveMouseTo(from + QPoint(0, distance), Qt::LeftButton);
    // The drag is queued, not run inside the mouse move. Without this call the release would
    // arrive before it.
    QCoreApplication::processEvents();
    m_Scene->release(QStringLiteral("contact_%1").arg(contactId));
}

QStringList TestContactPane::shownNames() const
{
    return SceneItems::shownContactNames(m_Scene->item(QStringLiteral("contactList")));
}

QStringList TestContactPane::groupTitles() const
{
    QStringList titles;
    QList<QQuickItem*> items;
    SceneItems::collect(m_Scene->root(), &items);
    // isVisible() is false as well when a parent is hidden, so the title inside a hidden header is
    // left out.
    for (QQuickItem* title : items) {
        if (title->objectName() == QLatin1String("groupTitle") && title->isVisible())
            titles.append(title->property("text").toString());
    }
    return titles;
}

QQuickItem* TestContactPane::row(int contactId) const
{
    return m_Scene->item(QStringLiteral("contact_%1").arg(contactId));
}

void TestContactPane::listsTheServiceContacts()
{
    // The order counts: Team comes before Family as in the account's list of groups, not by the
    // alphabet, and Emil follows in the list's own group.
    QCOMPARE(shownNames(), (QStringList {"Ada Lovelace", "Bert Zander", "Cleo [QA] Young", "Dirk Xu", "Emil Weber"}));
    QCOMPARE(m_Scene->property("contactListNote", "visible").toBool(), false);
    // The empty favourites group shows no header; the user's groups do, with their counts.
    const QStringList titles = groupTitles();
    QVERIFY2(titles.contains(QStringLiteral("Team (2)")), qPrintable(titles.join('|')));
    QVERIFY(titles.contains(QStringLiteral("Family (2)")));
    // Searching the joined titles for a zero count catches an empty group whatever its name is.
    QVERIFY(!titles.join('|').contains(QStringLiteral("(0)")));
    // Presence: Ada's location; Bert's status text on one line.
    QCOMPARE(SceneItems::named(row(1), QStringLiteral("contactLocation"))->property("text").toString(),
        QStringLiteral("Berlin"));
    QVERIFY(SceneItems::named(row(1), QStringLiteral("contactLocation"))->isVisible());
    QVERIFY(SceneItems::named(row(1), QStringLiteral("presenceIcon"))->isVisible());
    // The fixture's status is "Gone", a carriage return, a line feed and "fishing". The two break
    // characters become one space, not two.
    QCOMPARE(SceneItems::named(row(2), QStringLiteral("contactStatus"))->property("text").toString(),
        QStringLiteral("Gone fishing"));
}

void TestContactPane::listsOwnGroupsInTheUsersLanguage()
{
    // Emil is in none of the user's groups: the list's own group holds him.
    QVERIFY2(groupTitles().contains(QStringLiteral("All Contacts (1)")), qPrintable(groupTitles().join('|')));

    // Marks the texts of this one translation context by putting them in angle brackets. The count
    // is added outside the translated text, hence "<All Contacts> (1)".
    MarkingTranslator translator("QML::QmlHelper");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Installing a translator does not by itself evaluate the QML bindings again; this signal
    // does.
    emit m_PaneWindow->languageChanged();
    // The titles are read while the translator is in place, and it is removed before the checks,
    // since a failed check returns at once.
    const QStringList translated = groupTitles();
    QCoreApplication::removeTranslator(&translator);
    QVERIFY2(translated.contains(QStringLiteral("<All Contacts> (1)")), qPrintable(translated.join('|')));
    // The user's own groups keep the names the user gave them.
    QVERIFY(translated.contains(QStringLiteral("Team (2)")));
}

void TestContactPane::presenceChangeReachesTheRow()
{
    QQuickItem* bert = row(2);
    QVERIFY(bert);
    QObject* presence = bert->property("presence").value<QObject*>();
    QVERIFY(presence);
    // The fixture gives Bert no presence, so he starts below Away and Busy is a real change.
    QVERIFY(presence->property("internalPresence").toInt() < PresenceData::Away);
    QVERIFY(m_Service->setPresence(QStringLiteral("dana@example.net"), 2, 11, QStringLiteral("In a <b>meeting</b>")));
    // The change arrives through the event loop, so the check is repeated for a while. row(2) is
    // inside the macro and is looked up anew on each try, in case the list replaces the row.
    QTRY_COMPARE(
        row(2)->property("presence").value<QObject*>()->property("internalPresence").toInt(), int(PresenceData::Busy));
    QQuickItem* status = SceneItems::named(row(2), QStringLiteral("contactStatus"));
    QTRY_COMPARE(status->property("text").toString(), QStringLiteral("In a <b>meeting</b>"));
    // The text comparison would pass for rich text too; the format shows that the tags are drawn
    // as characters.
    QCOMPARE(status->property("textFormat").toInt(), int(Qt::PlainText));
}

void TestContactPane::searchTakesTheTextAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("name, any case") << "ADA" << QStringList {"Ada Lovelace"};
    // Found in the work numbers of Ada and Dirk, both starting with "+49 (30)"; Bert's starts with
    // "+1".
    QTest::newRow("number with brackets and plus") << "+49 (30)" << QStringList {"Ada Lovelace", "Dirk Xu"};
    QTest::newRow("brackets of a name") << "[QA]" << QStringList {"Cleo [QA] Young"};
    QTest::newRow("dot is a dot") << "l.w" << QStringList {"Emil Weber"};
    // An open bracket alone is an invalid regular expression; as plain text it stands in two phone
    // numbers, while Cleo's name has square ones.
    QTest::newRow("lone bracket") << "(" << QStringList {"Ada Lovelace", "Dirk Xu"};
    // As a pattern "a*" would match any text, since it allows no letter at all. As text it occurs
    // in no contact.
    QTest::newRow("star matches nothing") << "a*" << QStringList {};
    // A backslash and a d are typed. As a pattern they would find every contact with a digit.
    QTest::newRow("backslash matches nothing") << "\\d" << QStringList {};
}

void TestContactPane::searchTakesTheTextAsTyped()
{
    QFETCH(QString, text);
    QFETCH(QStringList, names);

    QSignalSpy searching(m_PaneWindow->panes, &QML::Panes::PaneRouter::searchingChanged);
    m_Scene->focus(QStringLiteral("searchInput"));
    m_Scene->type(text);
    QCOMPARE(m_Scene->property("searchInput", "text").toString(), text);
    // The router has the text at once, but the list may be filtered later, so the names below are
    // waited for.
    QCOMPARE(m_PaneWindow->panes->searchText(), text);
    QVERIFY(m_PaneWindow->searching());
    QCOMPARE(searching.count(), 1); // switched once, on the first letter
    QTRY_COMPARE(shownNames(), names);
}

void TestContactPane::clearingTheSearchRestoresTheList()
{
    m_Scene->focus(QStringLiteral("searchInput"));
    m_Scene->type(QStringLiteral("bert"));
    // Waits until the filter has taken hold; otherwise the five rows at the end might be a list
    // that was never filtered.
    QTRY_COMPARE(shownNames(), QStringList {"Bert Zander"});
    QSignalSpy searching(m_PaneWindow->panes, &QML::Panes::PaneRouter::searchingChanged);
    m_Scene->key(Qt::Key_Escape);
    QCOMPARE(m_Scene->property("searchInput", "text").toString(), QString());
    // The spy was made after the typing, so the one signal is the switch back out of the search.
    QCOMPARE(searching.count(), 1);
    QVERIFY(!m_PaneWindow->searching());
    QTRY_COMPARE(shownNames().size(), 5);
}

void TestContactPane::mouseSelectionTravelsAsIds()
{
    m_Scene->click(QStringLiteral("contact_1"));
    QCOMPARE(selectionIds(), QStringLiteral("1"));
    QCOMPARE(row(1)->property("isSelected").toBool(), true);
    // Ctrl adds the row to the selection and makes it the start of the next Shift range. That
    // range then replaces the selection, which is why Ada drops out below.
    m_Scene->click(QStringLiteral("contact_4"), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(selectionIds(), QStringLiteral("1,4"));
    // A Shift range from Dirk back to Bert covers the Family header, which never counts.
    m_Scene->click(QStringLiteral("contact_2"), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(selectionIds(), QStringLiteral("2,3,4"));
    QCOMPARE(row(1)->property("isSelected").toBool(), false);
    // A plain click leaves one contact; the sources follow the selection.
    m_Scene->click(QStringLiteral("contact_5"));
    QCOMPARE(selectionIds(), QStringLiteral("5"));
    const QList<Vorn::Actions::Source*> sources = m_PaneWindow->contactSources();
    QCOMPARE(sources.size(), 1);
    // The sources are the contacts themselves, so the cast gives back the contact and its id.
    QCOMPARE(qobject_cast<IContact*>(sources.first())->getId(), 5);
    // Ctrl-click on the selected row deselects it.
    m_Scene->click(QStringLiteral("contact_5"), Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(selectionIds(), QString());
    // Nothing was typed in this test, so the dialled number does not step in for the missing
    // contact.
    QVERIFY(m_PaneWindow->contactSources().isEmpty());
}

void TestContactPane::keyboardSelectionTravelsAsIds()
{
    // From the search field, Down (on release) steps into the list: the first contact, past the
    // headers.
    m_Scene->focus(QStringLiteral("searchInput"));
    m_Scene->key(Qt::Key_Down);
    QCOMPARE(selectionIds(), QStringLiteral("1"));
    // The focus is still in the search field: Tab there moves the selection one contact down, as
    // the arrow key does.
    m_Scene->key(Qt::Key_Tab);
    QCOMPARE(selectionIds(), QStringLiteral("2"));
    // In the list, the view's own arrow keys step over the Family header.
    m_Scene->focus(QStringLiteral("contactList"));
    m_Scene->key(Qt::Key_Down);
    QCOMPARE(selectionIds(), QStringLiteral("3"));
    // The view and the selection handler each keep a current row. If they drifted apart, the next
    // key would step from a different row than the one marked.
    QCOMPARE(m_Scene->property("contactList", "currentIndex").toInt(), m_ContactSelection->currentIndex());
    m_Scene->key(Qt::Key_Up);
    QCOMPARE(selectionIds(), QStringLiteral("2"));
    m_Scene->key(Qt::Key_Up);
    m_Scene->key(Qt::Key_Up); // past the first contact: nothing changes
    QCOMPARE(selectionIds(), QStringLiteral("1"));
    QCOMPARE(m_Scene->property("contactList", "currentIndex").toInt(), m_ContactSelection->currentIndex());
    // Tab steps once per key in the list too.
    m_Scene->key(Qt::Key_Tab);
    QCOMPARE(selectionIds(), QStringLiteral("2"));
    m_Scene->key(Qt::Key_Backtab);
    QCOMPARE(selectionIds(), QStringLiteral("1"));
    // Enter runs the default action on the selection.
    m_Scene->key(Qt::Key_Return);
    // Exactly one: a key handled by both the row and the list would count twice.
    QCOMPARE(m_PaneWindow->defaultActions, 1);
    QCOMPARE(m_PaneWindow->defaultActionSources.size(), 1);
    QCOMPARE(qobject_cast<IContact*>(m_PaneWindow->defaultActionSources.first())->getId(), 1);
}

void TestContactPane::defaultActionGetsTheTypedAddress()
{
    m_Scene->click(QStringLiteral("contact_1"));
    m_Scene->focus(QStringLiteral("searchInput")); // clears the selection
    QCOMPARE(selectionIds(), QString());
    // Brackets, spaces and the dash are dropped from a number and the leading plus is kept: "+49
    // (30) 555-1" becomes "+49305551".
    m_Scene->type(QStringLiteral("+49 (30) 555-1"));
    m_Scene->key(Qt::Key_Enter);
    QCOMPARE(m_PaneWindow->defaultActions, 1);
    QCOMPARE(m_PaneWindow->defaultActionSources, QList<Vorn::Actions::Source*> {m_Dialled});
    QCOMPARE(m_Dialled->getPropertyValue(QML::Panes::kDialledAddressProperty).toString(), QStringLiteral("+49305551"));
    // An address that is no number is dialled as typed.
    m_Scene->key(Qt::Key_Escape);
    // The outer spaces go, the rest stays. No Enter follows: the address is kept up to date with
    // the text, not with the action.
    m_Scene->type(QStringLiteral(" sip:ada@example.net "));
    QCOMPARE(m_Dialled->getPropertyValue(QML::Panes::kDialledAddressProperty).toString(),
        QStringLiteral("sip:ada@example.net"));
    m_Scene->key(Qt::Key_Escape);
    // Emptying the field does not remove the dialled contact from the sources; selecting a contact
    // does, as the next step shows.
    QVERIFY(m_PaneWindow->contactSources().contains(m_Dialled));
    // Selecting a contact takes the dialled number out of the sources.
    m_Scene->click(QStringLiteral("contact_1"));
    QCOMPARE(m_PaneWindow->contactSources().size(), 1);
    QVERIFY(!m_PaneWindow->contactSources().contains(m_Dialled));
}

void TestContactPane::panesShowWhatTheyNeed_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("searchShown");
    QTest::addColumn<bool>("listShown");
    QTest::addColumn<QString>("placeholder");
    // How many default actions Enter is expected to run. Rows without a search field do not get
    // that far, so their placeholder and count are not used.
    QTest::addColumn<int>("defaultActions");
    QTest::newRow("contacts") << "contactsView" << true << true << "Search and Dial" << 1;
    QTest::newRow("directory") << "directoryView" << true << true << "Search and Dial" << 1;
    QTest::newRow("rooms: Enter calls nobody") << "roomsView" << true << false << "Search Rooms" << 0;
    QTest::newRow("history") << "historyView" << false << false << QString() << 0;
    QTest::newRow("dial pad") << "dialpadView" << false << false << QString() << 0;
}

void TestContactPane::panesShowWhatTheyNeed()
{
    QFETCH(QString, view);
    QFETCH(bool, searchShown);
    QFETCH(bool, listShown);
    QFETCH(QString, placeholder);
    QFETCH(int, defaultActions);

    QVERIFY(m_Scene->setProperty(QStringLiteral("pane"), "viewState", view));
    QCOMPARE(m_Scene->item(QStringLiteral("searchStrip"))->isVisible(), searchShown);
    QCOMPARE(m_Scene->item(QStringLiteral("contactListContainer"))->isVisible(), listShown);
    // With no search field on show there is nothing to type into, and the steps below would have
    // no target.
    if (!searchShown)
        return;
    QCOMPARE(m_Scene->property(QStringLiteral("placeholder"), "text").toString(), placeholder);
    m_Scene->focus(QStringLiteral("searchInput"));
    // Text is typed in the rooms view too, so the expected 0 there comes from the view and not
    // from an empty field.
    m_Scene->type(QStringLiteral("12"));
    m_Scene->key(Qt::Key_Return);
    QCOMPARE(m_PaneWindow->defaultActions, defaultActions);
    // The clear mark empties the field.
    m_Scene->click(QStringLiteral("searchClear"));
    QCOMPARE(m_Scene->property(QStringLiteral("searchInput"), "text").toString(), QString());
}

void TestContactPane::dragCarriesTheSelection_data()
{
    QTest::addColumn<bool>("activeSelected");
    QTest::addColumn<QList<int>>("ctrlClicked");
    QTest::addColumn<int>("dragged");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    // The dragged text names the selected active communication's contact first, then the selected
    // contacts. Pressing a row that is already selected keeps the whole selection; pressing any
    // other row selects it alone before the drag takes its data.
    QTest::newRow("one contact") << false << QList<int> {} << 2 << "2"
                                 << "2";
    QTest::newRow("several, dragged by one of them") << false << QList<int> {1, 3} << 3 << "1,3"
                                                     << "1,3";
    QTest::newRow("an unselected row takes over") << false << QList<int> {1, 3} << 4 << "4"
                                                  << "4";
    // Emil's call is the selected active communication; a plain press starts over without it.
    QTest::newRow("active first") << true << QList<int> {2} << 2 << "5,2"
                                  << "2";
    // Ada is one of the two selected rows, so her press keeps Cleo and also the active Emil:
    // "5,1,3". The contact list's own selection stays "1,3".
    QTest::newRow("active and several") << true << QList<int> {1, 3} << 1 << "5,1,3"
                                        << "1,3";
    // Bert was not selected, so his press starts over and Emil is no longer part of the drag.
    QTest::newRow("a plain press leaves the active") << true << QList<int> {} << 2 << "2"
                                                     << "2";
}

void TestContactPane::dragCarriesTheSelection()
{
    QFETCH(bool, activeSelected);
    QFETCH(QList<int>, ctrlClicked);
    QFETCH(int, dragged);
    QFETCH(QString, text);
    QFETCH(QString, selected);

    if (activeSelected) {
        // init() adds no session to this model, so Emil's call is its row 0, the one selected
        // next.
        m_ActiveComms->activeCommsModel()->addSession(makeSession(101, 5, CommunicationSession::CallState));
        m_ActiveComms->activeSelectionHandler()->select(0, 0);
        // The handler answers with the contact's id, 5, not with the session's, 101. Both lists
        // therefore speak of contacts in the same way.
        QCOMPARE(m_ActiveComms->activeSelectionHandler()->selectionAsString(), QStringLiteral("5"));
    }
    // Clicked with Ctrl so that the rows add up and a selected active communication stays
    // selected.
    for (int id : ctrlClicked)
        m_Scene->click(QStringLiteral("contact_%1").arg(id), Qt::LeftButton, Qt::ControlModifier);

    dragRow(dragged);
    QCOMPARE(m_Drags.size(), 1);
    QCOMPARE(m_Drags.first().formats.contains(ContactMime), true);
    // The same ids travel twice, as the application's own format and as plain text.
    QCOMPARE(QString::fromUtf8(m_Drags.first().payload), text);
    QCOMPARE(m_Drags.first().text, text);
    // The drag took the mouse: its release is no click that would select the row alone.
    QCOMPARE(selectionIds(), selected);
    QCOMPARE(m_Menus->popups, 0);
    QCOMPARE(m_PaneWindow->defaultActions, 0);
}

void TestContactPane::rowKeepsItsClicksAndHover()
{
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    // Makes sure that the move below is a real one: with a distance of 10 it goes 8 pixels, with 2
    // it would not move at all.
    QVERIFY(distance > 2);
    // A move shorter than the start-drag distance is still a click.
    const QPoint at = m_Scene->viewPos(row(2));
    m_Scene->press(QStringLiteral("contact_2"));
    m_Scene->moveMouseTo(at + QPoint(distance - 2, 0), Qt::LeftButton);
    // Released where the move ended, in the row's own coordinates: its middle plus distance - 2.
    // Releasing in the middle would take the mouse back first.
    m_Scene->release(QStringLiteral("contact_2"), QPointF(row(2)->width() / 2 + distance - 2, row(2)->height() / 2));
    QCOMPARE(selectionIds(), QStringLiteral("2"));
    QVERIFY(m_Drags.isEmpty());
    // A plain click on a selected row of several leaves it alone.
    m_Scene->click(QStringLiteral("contact_4"), Qt::LeftButton, Qt::ControlModifier);
    m_Scene->click(QStringLiteral("contact_4"));
    QCOMPARE(selectionIds(), QStringLiteral("4"));

    m_Scene->doubleClick(QStringLiteral("contact_1"));
    // The two clicks inside a double click must not run the action as well.
    QCOMPARE(m_PaneWindow->defaultActions, 1);
    QCOMPARE(qobject_cast<IContact*>(m_PaneWindow->defaultActionSources.value(0))->getId(), 1);

    // The right button selects the row it is on and opens the menu there.
    m_Scene->click(QStringLiteral("contact_3"), Qt::RightButton);
    QCOMPARE(m_Menus->popups, 1);
    QCOMPARE(selectionIds(), QStringLiteral("3"));

    m_Scene->hover(QStringLiteral("contact_5"));
    QVERIFY(row(5)->property("hovered").toBool());
    QVERIFY(!row(3)->property("hovered").toBool());
    // Hovering moves the mouse without a button, so no distance starts a drag.
    QVERIFY(m_Drags.isEmpty());
}

void TestContactPane::dropOnAnActiveRowReachesTheHandler()
{
    // A QPointer turns null if the scene deletes the row, where a plain pointer would dangle.
    QPointer<QQuickItem> activeRow = m_Scene->item(QStringLiteral("activeRow"));
    QVERIFY(activeRow);
    bool moveAccepted = false;
    bool dropAccepted = false;
    // The drag loop: the mouse goes over the active row and lets go there.
    TestTuning::setDragRunner([&](QDrag* drag, Qt::DropActions) {
        const QPoint pos = m_Scene->viewPos(activeRow);
        // The same order as in a real drag. The drop goes to the item that took the drag on its
        // way in, so it cannot be sent alone.
        QDragEnterEvent enter(pos, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_Scene->view(), &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_Scene->view(), &move);
        // Kept for later: QVERIFY returns without a value, which does not compile in a function
        // that returns an action.
        moveAccepted = move.isAccepted();
        // No button is down any more, since letting it go is what makes the drop.
        QDropEvent drop(pos, Qt::MoveAction, drag->mimeData(), Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_Scene->view(), &drop);
        dropAccepted = drop.isAccepted();
        return Qt::MoveAction;
    });
    m_Scene->click(QStringLiteral("contact_1"));
    m_Scene->click(QStringLiteral("contact_2"), Qt::LeftButton, Qt::ControlModifier);
    // Bert is part of the selection, so his row drags Ada along.
    dragRow(2);
    QVERIFY(moveAccepted);
    QVERIFY(dropAccepted);

    // Two contacts on Cleo's chat: added at once, without a question.
    QTRY_COMPARE(m_Service->requests(Vorn::Backend::Request::AddParticipants).size(), 1);
    const QList<Vorn::Backend::Request> adds = m_Service->requests(Vorn::Backend::Request::AddParticipants);
    QCOMPARE(adds.first().payload.value(QStringLiteral("session")).toInt(), m_Target->getId());
    // The ids arrive in the list's order, as numbers again and not as the text that was dragged.
    QCOMPARE(adds.first().payload.value(QStringLiteral("contactIds")).toList(), (QVariantList {1, 2}));
}

int main(int argc, char** argv)
{
    return runWithApplication<TestContactPane>(argc, argv);
}
#include "tst_contact_pane.moc"
