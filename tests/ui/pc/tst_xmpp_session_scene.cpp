// The whole program on one's own XMPP server: the login window chooses the XMPP configuration and
// an xmpp:// address, and the main window lists the roster with live presence.
#include "Models/error_info_model.h"
#include "Providers/menu_action_id.h"
#include "Providers/menu_action_provider.h"
#include "Utils/menus/menu_handler.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "support/menu_text.h"
#include "support/message_window_test_answer.h"
#include "support/private_xmpp_server.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/sip_libraries.h"
#include "support/xmpp_peer.h"
#include "vorn/actions/action.h"
#include "vorn/actions/provider.h"
#include "vorn/configuration/config.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/sessions/session_manager_base.h"
#include "vorn/sessions/sub_session.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/xmpp/client.h"
#include "vorn/xmpp/client_console.h"

#include <QMenu>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using ApplicationSteps::app;

const QString AlicePassword = QStringLiteral("alice-secret");
const QString BobPassword = QStringLiteral("bob-secret");

QUrl presenceIcon(QQuickItem* row)
{
    QQuickItem* icon = row ? SceneItems::named(row, QStringLiteral("presenceIcon")) : nullptr;
    return icon ? icon->property("source").toUrl() : QUrl();
}

QString statusText(QQuickItem* row)
{
    QQuickItem* status = row ? SceneItems::named(row, QStringLiteral("contactStatus")) : nullptr;
    return status ? status->property("text").toString() : QString();
}

using Vorn::Actions::Action;

// What the telephony service carries: no XMPP server does.
const QList<int> TelephonyActions
    = {Action::AnswerCall, Action::AnswerCallFromPhone, Action::Call, Action::CallFromPhone, Action::VideoCall,
        Action::ShareDesktop, Action::CallPark, Action::Transfer, Action::Conference, Action::EndAllCalls};
const QStringList TelephonyTexts = {QStringLiteral("Call"), QStringLiteral("Call from Phone"),
    QStringLiteral("Video Call"), QStringLiteral("Share Desktop"), QStringLiteral("Hang Up")};

QList<int> heldTelephony(const Vorn::Actions::Provider* provider)
{
    QList<int> held;
    for (int id : TelephonyActions)
        if (provider && provider->getActionById(id))
            held << id;
    return held;
}

// The action ids of the visible buttons under an item, whose names are the prefix and the id.
QList<int> buttonIds(QQuickItem* under, const QString& prefix)
{
    QList<int> ids;
    QList<QQuickItem*> items;
    SceneItems::collect(under, &items);
    for (QQuickItem* item : items) {
        if (item->objectName().startsWith(prefix) && item->isVisible())
            ids << item->objectName().mid(prefix.size()).toInt();
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The chat window that shows now, if one does, and the address of the chat's contact.
QML::CommunicationsWindow* shownChatWindow(QString* address = nullptr)
{
    for (QML::CommunicationsWindow* window : app()->communicationsWindowManager()->windows()) {
        if (!window->isVisible())
            continue;
        if (address) {
            Vorn::Controllers::CommunicationSession* session = window->getSession();
            Vorn::Contacts::IContact* contact = session ? session->getContact() : nullptr;
            *address = contact ? contact->getJid() : QString();
        }
        return window;
    }
    return nullptr;
}

void closeChatWindows()
{
    for (QML::CommunicationsWindow* window : app()->communicationsWindowManager()->windows())
        window->close();
}

QSet<QString> entryIds(const Vorn::Models::Timeline* timeline)
{
    QSet<QString> ids;
    for (int row = 0; row < timeline->count(); ++row)
        ids.insert(timeline->entryAt(row)->getEntryId());
    return ids;
}

// The history pane's row that shows the entry of that id.
QQuickItem* historyRowOf(QQuickItem* list, const QString& id)
{
    QList<QQuickItem*> items;
    SceneItems::collect(list, &items);
    for (QQuickItem* item : items) {
        auto* entry = qobject_cast<Vorn::Models::TimelineEntry*>(item->property("entry").value<QObject*>());
        if (item->objectName().startsWith(QLatin1String("historyRow_")) && entry && entry->getEntryId() == id)
            return item;
    }
    return nullptr;
}

} // namespace

class TestXmppSessionScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void signsInAndListsTheRosterWithPresence();
    void offersChatButNoTelephonyCommands();
    void doubleClickOpensAChat();
    void chatShowsInTheHistoryAndOpensFromThere();
    void contactOnTwoClientsIsOfflineOnlyWhenBothLeave();
    void serverGoingAwayShowsInTheBannerUntilItIsBack();

private:
    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    PrivateXmppServer& m_Server = *m_OwnServer;
    XmppPeer m_Bob;
};

void TestXmppSessionScene::initTestCase()
{
    QString error;
    QVERIFY2(m_Server.createAccount(QStringLiteral("alice"), AlicePassword, &error), qPrintable(error));
    QVERIFY2(m_Server.createAccount(QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    QVERIFY2(
        m_Server.writeRoster(QStringLiteral("alice"),
            {{m_Server.jid(QStringLiteral("bob")), QStringLiteral("Bob Builder"), {QStringLiteral("Team")}}}, &error),
        qPrintable(error));
    QVERIFY2(
        m_Server.writeRoster(QStringLiteral("bob"), {{m_Server.jid(QStringLiteral("alice")), QString(), {}}}, &error),
        qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    // The program's client trusts the system's authorities, which now hold the test's.
    m_Server.trustCaCertificate();
    QVERIFY2(m_Bob.signIn(m_Server, QStringLiteral("bob"), BobPassword, &error), qPrintable(error));
    m_Bob.setPresence(QXmppPresence::Away, QStringLiteral("At lunch"));
    QVERIFY(m_Bob.sync());

    Dialogs::MessageWindowTestAnswer noBoxes;
    QVERIFY(app()->initialize());
    QVERIFY(noBoxes.shown().isEmpty());
}

void TestXmppSessionScene::cleanupTestCase()
{
    if (app()->session())
        ApplicationSteps::signOut();
}

void TestXmppSessionScene::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestXmppSessionScene::signsInAndListsTheRosterWithPresence()
{
    Dialogs::MessageWindowTestAnswer noBoxes;
    QML::LoginWindow* login = app()->loginWindow();
    QVERIFY(login);
    login->setConfigName(QStringLiteral("XMPP"));
    login->setIvqAddress(QStringLiteral("xmpp://%1:%2").arg(m_Server.host()).arg(m_Server.port()));
    ApplicationSteps::submitLogin(m_Server.jid(QStringLiteral("alice")), AlicePassword);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), XmppPeer::Timeout);
    QVERIFY(noBoxes.shown().isEmpty());
    QCOMPARE(app()->session()->getConfig()->getName(), QStringLiteral("XMPP"));
    // The SIP back end stays out of an XMPP session.
    QCOMPARE(mappedSipLibraries(), QStringList());
    Vorn::Sessions::SubSession* xmpp = app()->session()->getSubSession(Vorn::Sessions::SubSession::XMPP);
    QVERIFY(xmpp && xmpp->isEnabled());
    QTRY_COMPARE(xmpp->getState(), Vorn::Sessions::SubSession::Connected);
    // The debug console's stream is the program's client's own.
    auto* stream = qobject_cast<Vorn::Xmpp::ClientConsole*>(xmpp->consoleStream());
    QVERIFY(stream && qobject_cast<Vorn::Xmpp::Client*>(stream->parent()));
    // The back end told the program it is connected, which keeps it in the user's own settings for
    // the first sign-in of a later run.
    QCOMPARE(Vorn::readSetting(Vorn::SettingsCatalogue::XmppConnectedAccount), m_Server.jid(QStringLiteral("alice")));

    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QmlScene scene(window);
    QTRY_COMPARE(SceneItems::shownContactNames(scene.item(QStringLiteral("contactList"))),
        QStringList {QStringLiteral("Bob Builder")});
    QQuickItem* bob = scene.item(QStringLiteral("contact_1"));
    QVERIFY(bob);
    QTRY_COMPARE(presenceIcon(bob), QUrl(QStringLiteral("qrc:/presence/presence_away_small.png")));
    QTRY_COMPARE(statusText(bob), QStringLiteral("At lunch"));

    // Bob's presence changes on the server; the row follows.
    m_Bob.setPresence(QXmppPresence::Online, QStringLiteral("Back"));
    QTRY_COMPARE_WITH_TIMEOUT(
        presenceIcon(bob), QUrl(QStringLiteral("qrc:/presence/presence_present_small.png")), XmppPeer::Timeout);
    QTRY_COMPARE(statusText(bob), QStringLiteral("Back"));

    // And the other way: bob sees alice online.
    QVERIFY(m_Bob.waitForPresence(m_Server.jid(QStringLiteral("alice"))));
}

// Calls, video and desktop shares need the telephony service: under the XMPP configuration neither
// the main window (its buttons, dial pad and contact menu) nor a chat window offers them; chat stays.
void TestXmppSessionScene::offersChatButNoTelephonyCommands()
{
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(window);
    QmlScene scene(window);
    QVERIFY(scene.item(QStringLiteral("contact_1")));
    scene.click(QStringLiteral("contact_1"));
    QTRY_COMPARE(buttonIds(scene.item(QStringLiteral("communicationButtons")), QStringLiteral("action")),
        QList<int> {Action::Chat});
    QCOMPARE(heldTelephony(window->actionsProvider()), QList<int>());
    QCOMPARE(window->dialpadButtonsModel()->rowCount(), 0);

    QSignalSpy opened(window->menuHandler(), &Utils::MenuHandler::openMenu);
    window->menuHandler()->showPopupMenu();
    QCOMPARE(opened.count(), 1);
    std::unique_ptr<QMenu> menu(opened.takeFirst().at(0).value<QMenu*>());
    const QStringList entries = MenuText::describe(menu.get());
    QVERIFY2(entries.contains(QStringLiteral("Chat")), qPrintable(entries.join(QLatin1String(" | "))));
    for (const QString& text : TelephonyTexts)
        QVERIFY2(!entries.contains(text), qPrintable(entries.join(QLatin1String(" | "))));

    // Bob's chat window: its footer has the chat's buttons only.
    scene.click(QStringLiteral("action") + QString::number(Action::Chat));
    Vorn::Controllers::CommsSessionController* controller = app()->session()->getCommsSessionController();
    QTRY_COMPARE_WITH_TIMEOUT(controller->commsList().size(), 1, XmppPeer::Timeout);
    Vorn::Controllers::CommunicationSession* chat = controller->commsList().first();
    QML::CommunicationsWindow* chatWindow = nullptr;
    QTRY_VERIFY((chatWindow = app()->communicationsWindowManager()->getCommsWindow(chat)));
    QVERIFY(chat->actionsProvider());
    QTRY_VERIFY(chat->actionsProvider()->getActionById(Action::Chat));
    QCOMPARE(heldTelephony(chat->actionsProvider()), QList<int>());
    auto* footer = qobject_cast<QQuickWidget*>(chatWindow->pane(QStringLiteral("Footer")));
    QVERIFY(footer);
    QTRY_VERIFY(footer->rootObject());
    const QList<int> footerIds = buttonIds(footer->rootObject(), QStringLiteral("footerAction"));
    for (int id : TelephonyActions)
        QVERIFY2(!footerIds.contains(id), qPrintable(QString::number(id)));
    chatWindow->close();
}

// No call is offered, so what a double click or Enter would start (a call) gives way to a chat: on a
// contact and on a search result.
void TestXmppSessionScene::doubleClickOpensAChat()
{
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(window);
    QmlScene scene(window);
    const QString bobJid = m_Server.jid(QStringLiteral("bob"));
    QCOMPARE(window->actionsProvider()->getDefaultAction(), int(Action::Chat));
    const auto opensBobsChat = [&](const std::function<void()>& gesture) {
        closeChatWindows();
        QTRY_VERIFY(!shownChatWindow());
        gesture();
        QString address;
        QTRY_VERIFY_WITH_TIMEOUT(shownChatWindow(&address), XmppPeer::Timeout);
        QCOMPARE(address, bobJid);
    };

    window->setActiveView(QStringLiteral("contactsView"));
    QTRY_VERIFY(scene.item(QStringLiteral("contact_1")));
    opensBobsChat([&] { scene.doubleClick(QStringLiteral("contact_1")); });
    QVERIFY(!QTest::currentTestFailed());
    // Enter on the list does the same.
    opensBobsChat([&] {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        scene.click(QStringLiteral("contact_1"));
        scene.key(Qt::Key_Return);
    });
    QVERIFY(!QTest::currentTestFailed());

    // A search result.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    scene.focus(QStringLiteral("searchInput"));
    scene.type(QStringLiteral("Bob"));
    QVERIFY(window->searching());
    QTRY_COMPARE(SceneItems::shownContactNames(scene.item(QStringLiteral("contactList"))),
        QStringList {QStringLiteral("Bob Builder")});
    opensBobsChat([&] { scene.doubleClick(QStringLiteral("contact_1")); });
    QVERIFY(!QTest::currentTestFailed());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    scene.focus(QStringLiteral("searchInput"));
    scene.key(Qt::Key_Escape);
    QVERIFY(!window->searching());

    closeChatWindows();
    window->setActiveView(QStringLiteral("contactsView"));
}

// The server keeps no list of chats; the chats the user had are the history's Chat entries all
// the same, and a double click on one opens the chat with its party.
void TestXmppSessionScene::chatShowsInTheHistoryAndOpensFromThere()
{
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(window);
    QmlScene scene(window);
    const QString bobJid = m_Server.jid(QStringLiteral("bob"));
    Vorn::Models::Timeline* timeline = window->historyPane()->timeline();
    closeChatWindows();
    QTRY_VERIFY(!shownChatWindow());
    window->setActiveView(QStringLiteral("historyView"));
    window->setTimelineFilter(Vorn::Models::TimelineFilter::Chat);
    // The chats the user opened before.
    QTRY_VERIFY(timeline->count() > 0);
    QTRY_VERIFY(scene.item(QStringLiteral("historyList"))->isVisible());
    QVERIFY(!scene.item(QStringLiteral("historyNote"))->isVisible());
    const QSet<QString> before = entryIds(timeline);

    // Bob writes: his chat begins, and with it an entry.
    m_Bob.sendChat(m_Server.jid(QStringLiteral("alice")), QStringLiteral("Got a minute?"));
    QTRY_COMPARE_WITH_TIMEOUT(timeline->count(), before.size() + 1, XmppPeer::Timeout);
    const QSet<QString> added = entryIds(timeline) - before;
    QCOMPARE(added.size(), 1);
    const QString id = *added.cbegin();
    Vorn::Models::TimelineEntry* entry = timeline->entryAt(timeline->rowOf(id));
    QCOMPARE(entry->getAddress(), bobJid);
    QVERIFY(entry->isIncoming());
    QCOMPARE(entry->getItemType(), int(Vorn::History::Record::Chat));

    closeChatWindows();
    QTRY_VERIFY(!shownChatWindow());
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QQuickItem* row = nullptr;
    QTRY_VERIFY((row = historyRowOf(scene.item(QStringLiteral("historyList")), id)));
    QTRY_VERIFY(row->isVisible());
    QTRY_COMPARE(SceneItems::named(row, QStringLiteral("historyName"))->property("text").toString(),
        QStringLiteral("Bob Builder"));
    scene.doubleClick(row->objectName());
    QString address;
    QTRY_VERIFY_WITH_TIMEOUT(shownChatWindow(&address), XmppPeer::Timeout);
    QCOMPARE(address, bobJid);

    closeChatWindows();
    window->setActiveView(QStringLiteral("contactsView"));
}

// Bob signs in on a second client and the first leaves: his row, his chat window's caption and its
// warning bar keep him online, as the other client shows him; only when both have left do they say
// he is offline, and then the bar says so (the messages wait for him).
void TestXmppSessionScene::contactOnTwoClientsIsOfflineOnlyWhenBothLeave()
{
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(window);
    QmlScene scene(window);
    window->setActiveView(QStringLiteral("contactsView"));
    QQuickItem* bobRow = nullptr;
    QTRY_VERIFY((bobRow = scene.item(QStringLiteral("contact_1"))));
    closeChatWindows();
    QTRY_VERIFY(!shownChatWindow());
    scene.doubleClick(QStringLiteral("contact_1"));
    QML::CommunicationsWindow* chatWindow = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((chatWindow = shownChatWindow()), XmppPeer::Timeout);
    auto* pane = qobject_cast<QQuickWidget*>(chatWindow->pane(QStringLiteral("ChatWidget")));
    QVERIFY(pane);
    QTRY_VERIFY(pane->rootObject());
    QQuickItem* bar = SceneItems::named(pane->rootObject(), QStringLiteral("warningBar"));
    QQuickItem* warning = SceneItems::named(pane->rootObject(), QStringLiteral("warningText"));
    QVERIFY(bar && warning);
    const int linesChanged = bar->metaObject()->indexOfSignal("linesChanged()");
    QVERIFY(linesChanged >= 0);

    XmppPeer phone;
    QXmppConfiguration configuration = XmppPeer::configuration(m_Server, QStringLiteral("bob"), BobPassword);
    configuration.setResource(QStringLiteral("phone"));
    QString error;
    QVERIFY2(phone.signIn(configuration, &error), qPrintable(error));
    phone.setPresence(QXmppPresence::Away, QStringLiteral("On the phone"));
    m_Bob.setPresence(QXmppPresence::Online, QStringLiteral("At the desk"));
    QTRY_COMPARE_WITH_TIMEOUT(statusText(bobRow), QStringLiteral("At the desk"), XmppPeer::Timeout);
    QVERIFY(!bar->property("shown").toBool());
    QSignalSpy warnings(bar, bar->metaObject()->method(linesChanged));

    // The desk client leaves: the phone speaks for bob.
    m_Bob.signOut();
    QTRY_COMPARE_WITH_TIMEOUT(statusText(bobRow), QStringLiteral("On the phone"), XmppPeer::Timeout);
    QCOMPARE(presenceIcon(bobRow), QUrl(QStringLiteral("qrc:/presence/presence_away_small.png")));
    QVERIFY2(chatWindow->windowTitle().endsWith(QStringLiteral("(Away)")), qPrintable(chatWindow->windowTitle()));
    QVERIFY(!bar->property("shown").toBool());
    QCOMPARE(warnings.count(), 0);

    // The phone leaves too: now bob is offline, and only now does the bar say so.
    phone.signOut();
    QTRY_COMPARE_WITH_TIMEOUT(
        presenceIcon(bobRow), QUrl(QStringLiteral("qrc:/presence/presence_inactive_small.png")), XmppPeer::Timeout);
    QTRY_VERIFY(chatWindow->windowTitle().endsWith(QStringLiteral("(Offline)")));
    const QString offline = QStringLiteral(
        "\u2068Bob Builder\u2069 is offline. The messages are delivered when \u2068Bob Builder\u2069 comes online.");
    QTRY_COMPARE(warning->property("text").toString(), offline);
    QCOMPARE(warnings.count(), 1);
    closeChatWindows();
}

void TestXmppSessionScene::serverGoingAwayShowsInTheBannerUntilItIsBack()
{
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(window);
    Models::ErrorInfoModel* banner = window->errorInfoModel();
    QVERIFY(banner);
    QTRY_COMPARE(banner->rowCount(), 0);
    Vorn::Sessions::SubSession* xmpp = app()->session()->getSubSession(Vorn::Sessions::SubSession::XMPP);

    // The stream drops: the session reconnects with its ticket while the banner says so.
    m_Server.stop();
    QTRY_COMPARE_WITH_TIMEOUT(xmpp->getState(), Vorn::Sessions::SubSession::Reconnecting, XmppPeer::Timeout);
    QTRY_VERIFY(banner->rowCount() > 0);
    QTRY_VERIFY(!xmpp->consoleStream());
    QString error;
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    QTRY_COMPARE_WITH_TIMEOUT(xmpp->getState(), Vorn::Sessions::SubSession::Connected, XmppPeer::Timeout);
    QTRY_COMPARE(banner->rowCount(), 0);
    QVERIFY(qobject_cast<Vorn::Xmpp::ClientConsole*>(xmpp->consoleStream()));
    QCOMPARE(app()->mainWindow(), window);
    QmlScene scene(window);
    QTRY_COMPARE(SceneItems::shownContactNames(scene.item(QStringLiteral("contactList"))),
        QStringList {QStringLiteral("Bob Builder")});

    ApplicationSteps::signOut();
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestXmppSessionScene>(argc, argv);
}

#include "tst_xmpp_session_scene.moc"
