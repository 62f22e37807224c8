// The main window's menus of the active communications over a live service, as the user reads
// them: a right-click on a call and its "more" button borrow the call's window entries, a selection
// of contacts and calls gets the mixed menu, an executive's call transfers to the executives, a
// menu closes when its call goes, and the "more" button's chat entry goes with its menu.
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/menus/menu_handler.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/menu_text.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/actions/contact_source_composite.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/settings/settings.h"
#include "vorn/sim/chat_domain.h"
#include "vorn/sim/service.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using MenuText::describe;
using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;
using WindowActions = Utils::Actions::CommunicationsWindowMenuActions;

namespace {

// One address serves both the sign-in and every event the tests raise on the simulated service, so
// calls and messages reach the account that is signed in.
const QString User = QStringLiteral("x@example.net");
// The same digits as contact 1's work number in the fixture, so a call from this number comes from
// a known contact.
const QString AdaNumber = QStringLiteral("+49 30 1");
const QString BobNumber = QStringLiteral("+49 30 2");

// The tests lean on these ids and numbers: contact 2 is picked by id for the mixed selection, and
// the two executives' numbers, ending in 3 and 4, come back as a call's executive and as a
// transfer's target. Change one here and the literals in the tests must follow.
const QByteArray Fixture = SimFixtures::oneAccount(
    SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}},"
                      " {'id': 2, 'name': 'Bob Builder', 'numbers': {'work': '+49 30 2'}},"
                      " {'id': 3, 'name': 'Erin Exec', 'numbers': {'work': '+49 30 3'}, 'executive': true},"
                      " {'id': 4, 'name': 'Frank Exec', 'numbers': {'work': '+49 30 4'}, 'executive': true}],"
                      "'calls': {'recordMode': 4}"));

} // namespace

// A typical test signs in with a set of configuration flags, brings up a session through the
// simulated service, puts it into the sources the handler reads, and has the handler open a menu,
// which it catches from the handler's signal. The texts and actions of that menu are then checked,
// sometimes by triggering an entry and reading the service's request log. Every test and data row
// builds its objects anew in signIn() and drops them in cleanup(), so signIn() has to come before
// any use of the handler, the sources or the window manager.
class TestMenuHandlerComms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void callMenus_data();
    void callMenus();
    void noWindowNoWindowEntries();
    void buttonsReachTheWindowActions();
    void mixedSelectionGetsTheMixedMenu();
    void executiveCallTransfersToTheExecutives();
    void menuClosesWhenItsCallGoes();
    void moreButtonChatEntryGoesWithItsMenu();
    void chatEntryOnlyWhereChatIsCarried_data();
    void chatEntryOnlyWhereChatIsCarried();

private:
    // The configuration's flags set on, and those set off (the rest unset).
    void signIn(const QList<int>& on, const QList<int>& off = {});
    CommunicationSession* connected(const QString& address, const QString& executive = QString());
    // The menu of the next openMenu() the call emits; the test owns it.
    QMenu* menuOf(const std::function<void()>& open);
    // Read from the session on each call, so it is valid only after signIn().
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }

    QML::Style m_Style;
    std::unique_ptr<SettingsStoreFixture> m_Settings;
    SimSession m_Sim;
    // A bare QObject that is handed to the menu action provider as its application object.
    std::unique_ptr<QObject> m_Application;
    std::unique_ptr<Utils::CommunicationsWindowManager> m_WindowManager;
    std::unique_ptr<Providers::Factory> m_Factory;
    // The two composites are the handler's view of what is selected. Tests fill them with
    // setSources() before opening a menu.
    std::unique_ptr<Vorn::Actions::ContactSourceComposite> m_ContactSources;
    std::unique_ptr<Vorn::Actions::ActiveCommsSourceComposite> m_ActiveSources;
    std::unique_ptr<Utils::MenuHandler> m_Handler;
    // Owns the menus caught by menuOf(). Clearing it deletes them at once, which some tests do on
    // purpose to see what goes with a menu.
    std::vector<std::unique_ptr<QMenu>> m_Menus;
};

// Runs once, ahead of all tests: the application name and the type registrations hold for the
// whole process.
void TestMenuHandlerComms::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

// Qt Test calls this before each test and each data row, so the settings store is in place before
// signIn() creates anything.
void TestMenuHandlerComms::init()
{
    m_Settings.reset(new SettingsStoreFixture({Vorn::Settings::User, Vorn::Settings::Data}));
}

// Runs after each test and row, also a failed one. The order matters: the menus go first, then the
// handler, which was built on raw pointers to the sources, the window manager, the factory and the
// session. The settings go last, after everything that was created on top of them. Resetting a
// pointer that was never filled does nothing.
void TestMenuHandlerComms::cleanup()
{
    m_Menus.clear();
    m_Handler.reset();
    m_ActiveSources.reset();
    m_ContactSources.reset();
    m_WindowManager.reset();
    m_Factory.reset();
    m_Application.reset();
    m_Sim.reset();
    m_Settings.reset();
}

void TestMenuHandlerComms::signIn(const QList<int>& on, const QList<int>& off)
{
    m_Sim.load(Fixture);
    QMap<int, QString> values;
    // An id given in both lists would end up "false", since the second loop replaces what the
    // first one inserted. For example, on {85, 74} and off {361} give 85 and 74 "true" and 361
    // "false", while an id in neither list gets no entry here.
    for (int id : on)
        values.insert(id, QStringLiteral("true"));
    for (int id : off)
        values.insert(id, QStringLiteral("false"));
    m_Sim.config = SimFixtures::config(QStringLiteral("A"), SimFixtures::withTelephony(values));
    m_Sim.signIn(User, QStringLiteral("p"));
    Vorn::Sessions::SessionManager* session = m_Sim.session.get();
    auto contacts = session->contactsManager();
    m_Application = std::make_unique<QObject>();
    // The window manager and the factory need each other. The manager is therefore created without
    // the factory, the factory takes the manager in its constructor, and Initialize() then hands
    // the factory back.
    m_WindowManager = std::make_unique<Utils::CommunicationsWindowManager>(nullptr, contacts, nullptr, nullptr);
    m_Factory = std::make_unique<Providers::Factory>(session, contacts, m_WindowManager.get(), nullptr);
    QVERIFY(m_WindowManager->Initialize(session, m_Factory.get()));
    m_ContactSources = std::make_unique<Vorn::Actions::ContactSourceComposite>(m_Sim.config.get(), nullptr);
    m_ActiveSources
        = std::make_unique<Vorn::Actions::ActiveCommsSourceComposite>(m_Sim.config.get(), QString(), nullptr);
    // The handler receives plain pointers here and the fixture keeps the ownership, so all of
    // these objects must still exist while the handler is used.
    m_Handler = std::make_unique<Utils::MenuHandler>(session, m_Factory.get(),
        Providers::MenuActionProvider::create(m_Application.get()), m_Sim.config.get(), m_ActiveSources.get(),
        m_ContactSources.get(), nullptr, m_WindowManager.get(), nullptr);
}

// Rings a call in from the address, waits for its session, has the service connect it and waits
// for the connected state. Returns null if either wait times out or the session has no window, so
// callers verify the result before going on. With an empty executive, the default, it is an
// ordinary incoming call.
CommunicationSession* TestMenuHandlerComms::connected(const QString& address, const QString& executive)
{
    Vorn::Backend::CallRecord record;
    record.address = address;
    record.incoming = true;
    record.state = CallBasePtr::Incoming;
    record.executive = executive;
    const int id = m_Sim.service->calls().ringIn(User, record);
    CommunicationSession* session = nullptr;
    // qWaitFor keeps the event loop running while it polls. Both the session and its call are
    // awaited, because the next step reads the state through the session.
    if (!QTest::qWaitFor([&] {
            session = controller()->findSession(id);
            return session && session->getCall();
        }))
        return nullptr;
    m_Sim.service->calls().connectCall(User, id);
    if (!QTest::qWaitFor([session] { return session->callState() == CallBasePtr::Connected; }))
        return nullptr;
    // The window is a precondition of the tests, as the menus borrow its entries.
    return m_WindowManager->getCommsWindow(session) ? session : nullptr;
}

// The spy is attached before open() runs and counted right after it, with no event loop in
// between, so the menu has to be announced during the call itself. No signal, or more than one,
// gives null; a test can use that to show that no menu was opened.
QMenu* TestMenuHandlerComms::menuOf(const std::function<void()>& open)
{
    QSignalSpy opened(m_Handler.get(), &Utils::MenuHandler::openMenu);
    open();
    if (opened.count() != 1)
        return nullptr;
    auto* menu = opened.at(0).at(0).value<QMenu*>();
    m_Menus.emplace_back(menu);
    return menu;
}

void TestMenuHandlerComms::callMenus_data()
{
    QTest::addColumn<QList<int>>("on");
    QTest::addColumn<bool>("moreButton");
    QTest::addColumn<QStringList>("menu");

    const QList<int> plain = {85, 74, 77, 129, 361};
    // The row's own buttons stand for Transfer, Conference and Park.
    const QList<int> buttons = plain + QList<int> {156, 157, 158};
    // One call: nobody to transfer to or to join, so no target menus.
    QTest::newRow("right-click") << plain << false
                                 << QStringList {"End Call", "Hold Call", "Mute Microphone", "-", "Add Video", "-",
                                        "Start Recording", "Park Call", "-", "Show Window"};
    // The right-click menu without its first group: ending, holding and muting are left out, and
    // the rest is the same.
    QTest::newRow("more button") << plain << true
                                 << QStringList {"Add Video", "-", "Start Recording", "Park Call", "-", "Show Window"};
    // With the three extra flags "Park Call" leaves the menu, while "Conference with" and
    // "Transfer to" appear.
    QTest::newRow("more button beside the call buttons")
        << buttons << true
        << QStringList {"Add Video", "-", "Conference with", "Transfer to", "Start Recording", "-", "Show Window"};
}

void TestMenuHandlerComms::callMenus()
{
    QFETCH(QList<int>, on);
    QFETCH(bool, moreButton);
    QFETCH(QStringList, menu);
    signIn(on);
    CommunicationSession* session = connected(AdaNumber);
    QVERIFY(session);
    m_ActiveSources->setSources({session});
    // Attached before the menu opens, so that the count below shows the flag changing exactly
    // once.
    QSignalSpy visible(m_Handler.get(), &Utils::MenuHandler::activeCommsMenuVisibleChanged);
    QMenu* shown = menuOf([&] { m_Handler->showActiveCommsPopupMenu(moreButton); });
    QVERIFY(shown);
    QCOMPARE(describe(shown), menu);
    QVERIFY(m_Handler->activeCommsMenuVisible());
    QCOMPARE(visible.count(), 1);

    // An entry of the window asks the service once.
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
    // Signing in and connecting the call made requests of their own. Once none is pending the log
    // is emptied, so what it holds afterwards comes from the triggered entry; clearing earlier
    // could let a late request slip into the count.
    m_Sim.service->clearRequests();
    MenuText::entry(shown, QStringLiteral("Start Recording"))->trigger();
    QTRY_COMPARE(m_Sim.service->requests(Request::RecordCall).size(), 1);
    // A second request would arrive a little later, so it gets a moment to show up. The check that
    // follows counts the whole log, not just the recording requests.
    QTest::qWait(20);
    QCOMPARE(m_Sim.service->requestLog().size(), 1);

    // Deleting the menu has to bring the handler's visible flag back down.
    m_Menus.clear();
    QTRY_VERIFY(!m_Handler->activeCommsMenuVisible());
}

void TestMenuHandlerComms::noWindowNoWindowEntries()
{
    signIn({85, 74, 361});
    CommunicationSession* session = connected(AdaNumber);
    QVERIFY(session);
    // Deleted behind the manager's back: the session lives on, and the manager must answer with no
    // window from then on.
    delete m_WindowManager->getCommsWindow(session);
    QVERIFY(!m_WindowManager->getCommsWindow(session));
    m_ActiveSources->setSources({session});
    QMenu* shown = menuOf([&] { m_Handler->showActiveCommsPopupMenu(false); });
    QVERIFY(shown);
    // What remains is the one entry that does not come from the window. The same flags with a
    // window give a longer menu.
    QCOMPARE(describe(shown), QStringList {"Add Video"});
    QVERIFY(!m_Handler->getCommsWindowAction(session, WindowActions::ActionTransferCallNew));
    // Null from menuOf() means here that the handler announced no transfer menu at all.
    QVERIFY(!menuOf([&] { m_Handler->showExecutiveCallTransferMenu(session); }));
}

void TestMenuHandlerComms::buttonsReachTheWindowActions()
{
    signIn({85, 74, 361, 156, 157, 158});
    CommunicationSession* session = connected(AdaNumber);
    QVERIFY(session);
    WindowActions* actions = m_WindowManager->getMenuActions(session);
    QVERIFY(actions);
    for (int type : {WindowActions::ActionTransferCallNew, WindowActions::ActionAddParticipantsNew,
             WindowActions::ActionCallPark}) {
        QAction* action = m_Handler->getCommsWindowAction(session, type);
        QVERIFY2(action, qPrintable(QString::number(type)));
        // Compares pointers: the handler must return the window's own action and not a copy, so
        // that a button shares its enabled state.
        QCOMPARE(action, actions->getAction(WindowActions::ActionType(type)));
        QVERIFY(action->isEnabled());
    }
    QVERIFY(!m_Handler->getCommsWindowAction(nullptr, WindowActions::ActionCallPark));
    // A number that matches no window action gives null, just as a null session does above.
    QVERIFY(!m_Handler->getCommsWindowAction(session, 99));
    // The call ends: the buttons' actions follow.
    QPointer<QAction> park = m_Handler->getCommsWindowAction(session, WindowActions::ActionCallPark);
    // The action is checked straight afterwards without waiting, so the change has to reach it
    // within this call.
    session->getCall()->setSessionLost(true);
    QVERIFY(!park->isEnabled());
}

void TestMenuHandlerComms::mixedSelectionGetsTheMixedMenu()
{
    signIn({85, 74, 361});
    CommunicationSession* session = connected(AdaNumber);
    QVERIFY(session);
    m_ActiveSources->setSources({session});
    m_ContactSources->setSources({m_Sim.session->contactsManager()->getContact(2)});
    // Both ways of opening are tried on the same selection, a right-click on the contact and one
    // on the call, and both must give the same menu.
    for (bool fromContact : {true, false}) {
        QMenu* shown = menuOf([&] {
            if (fromContact)
                m_Handler->showPopupMenu();
            else
                m_Handler->showActiveCommsPopupMenu(false);
        });
        QVERIFY(shown);
        // What Bob and Ada's call offer together; none of the call's window entries.
        QCOMPARE(describe(shown), (QStringList {"Call", "Video Call", "Call from Phone"}));
    }
    // The more button stays with the call.
    QMenu* more = menuOf([&] { m_Handler->showActiveCommsPopupMenu(true); });
    QVERIFY(MenuText::entry(more, QStringLiteral("Show Window")));
}

void TestMenuHandlerComms::executiveCallTransfersToTheExecutives()
{
    signIn({85, 74, 361});
    // A call for Frank rings in and is answered.
    CommunicationSession* session = connected(AdaNumber, QStringLiteral("+49 30 4"));
    QVERIFY(session);
    QVERIFY(session->getCall()->isExecutiveCall());
    QMenu* shown = menuOf([&] { m_Handler->showExecutiveCallTransferMenu(session); });
    QVERIFY(shown);
    // The call's own executive first, then the others, then the strip's list.
    QCOMPARE(describe(shown), (QStringList {"Frank Exec", "-", "Erin Exec", "-", "New"}));
    QTRY_COMPARE(m_Sim.session->getRequestChannel()->pendingCount(), 0);
    m_Sim.service->clearRequests();
    // Erin is not the executive the call came for. Choosing her must send her work number from the
    // fixture, and the size check comes before first(), which needs a non-empty list.
    MenuText::entry(shown, QStringLiteral("Erin Exec"))->trigger();
    QTRY_COMPARE(m_Sim.service->requests(Request::TransferToExecutive).size(), 1);
    QCOMPARE(m_Sim.service->requests(Request::TransferToExecutive)
                 .first()
                 .payload.value(QStringLiteral("address"))
                 .toString(),
        QStringLiteral("+49 30 3"));
}

void TestMenuHandlerComms::menuClosesWhenItsCallGoes()
{
    signIn({85, 74, 361});
    CommunicationSession* session = connected(AdaNumber);
    QVERIFY(session);
    m_ActiveSources->setSources({session});
    QMenu* shown = menuOf([&] { m_Handler->showActiveCommsPopupMenu(false); });
    QVERIFY(shown);
    // popup() returns at once, unlike exec(), so the test can go on to end the call while the menu
    // is open.
    shown->popup(QPoint(10, 10));
    QTRY_VERIFY(shown->isVisible());
    // The other party hangs up; the session goes with its call.
    QVERIFY(m_Sim.service->calls().endCall(User, session->getId()));
    // The menu is expected to hide, not to be deleted: it still belongs to m_Menus and is read
    // here.
    QTRY_VERIFY(!shown->isVisible());
}

QTEST_MAIN(TestMenuHandlerComms)
// Each menu the "more" button opens makes its own chat entry, a child of that menu: the entries go
// with their menus instead of piling up for the session's life.
void TestMenuHandlerComms::moreButtonChatEntryGoesWithItsMenu()
{
    signIn({85, 74, 361});
    // The session starts from an incoming message instead of a call, so connected() is of no use
    // and the wait below covers the session, its active chat and its window.
    const int id = m_Sim.service->chat().receiveMessage(User, QStringLiteral("cleo@example.net"), QStringLiteral("Hi"));
    CommunicationSession* session = nullptr;
    QVERIFY(QTest::qWaitFor([&] {
        session = controller()->findSession(id);
        return session && session->chatActive() && m_WindowManager->getCommsWindow(session);
    }));
    m_ActiveSources->setSources({session});
    // The entry's text can be any of these three, so the first one found in the menu is taken.
    const auto chatEntry = [](const QMenu* menu) -> QAction* {
        for (const QString& text : {QStringLiteral("Chat"), QStringLiteral("End Chat"), QStringLiteral("Add Chat")}) {
            if (QAction* entry = MenuText::entry(menu, text))
                return entry;
        }
        return nullptr;
    };
    QMenu* first = menuOf([&] { m_Handler->showActiveCommsPopupMenu(true); });
    QVERIFY(first);
    // QPointer turns null when its object is deleted, which is how the end of the test sees that
    // the entry is gone.
    QPointer<QAction> firstChat = chatEntry(first);
    QVERIFY2(firstChat, qPrintable(describe(first).join(QLatin1String(" | "))));
    QCOMPARE(firstChat->parent(), first);
    // The first menu is still alive in m_Menus, so its entry's address cannot be reused and the
    // comparison of the two entries means something.
    QMenu* second = menuOf([&] { m_Handler->showActiveCommsPopupMenu(true); });
    QVERIFY(second);
    QPointer<QAction> secondChat = chatEntry(second);
    QVERIFY(secondChat);
    QVERIFY(secondChat != firstChat);
    QCOMPARE(secondChat->parent(), second);
    // Deletes both menus, and Qt deletes their children with them. The session is still there, so
    // the entries can only have gone with the menus.
    m_Menus.clear();
    QVERIFY(!firstChat);
    QVERIFY(!secondChat);
}

// A call whose party has an address to chat with: its row's menu offers "Add Chat" only where the
// configuration carries chat (XMPP, 361); a SIP-only one sets it off.
void TestMenuHandlerComms::chatEntryOnlyWhereChatIsCarried_data()
{
    QTest::addColumn<bool>("chat");
    QTest::newRow("chat over XMPP") << true;
    QTest::newRow("calls alone") << false;
}

void TestMenuHandlerComms::chatEntryOnlyWhereChatIsCarried()
{
    QFETCH(bool, chat);
    // Without chat the flag 361 is explicitly set to "false" and not just left out of the list.
    signIn(chat ? QList<int> {85, 74, 361} : QList<int> {85, 74}, chat ? QList<int> {} : QList<int> {361});
    CommunicationSession* session = connected(QStringLiteral("bob@example.net"));
    QVERIFY(session);
    m_ActiveSources->setSources({session});
    QMenu* shown = menuOf([&] { m_Handler->showActiveCommsPopupMenu(false); });
    QVERIFY(shown);
    QCOMPARE(describe(shown).contains(QStringLiteral("Add Chat")), chat);
    // Holds for both rows: a missing "Add Chat" counts only if the call's other entries are there,
    // so an empty menu cannot pass.
    QVERIFY(describe(shown).contains(QStringLiteral("Hold Call")));
}

#include "tst_menu_handler_comms.moc"
