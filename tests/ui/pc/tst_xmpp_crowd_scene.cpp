// The whole program signs in with the XMPP configuration to a private server while one contact more
// than the limit of ten communications has messages waiting for the user: what the user sees of the
// crowd. The limit closes chats the user has read first, and one with unread messages only with a
// trace (a missed chat in the history); the popup of the newest chat stays on the screen; the back end
// agrees with every close the window asks for.
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/login_window.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "support/log_capture.h"
#include "support/private_xmpp_server.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/xmpp_peer.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/data/message_data.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/sessions/session_manager_base.h"

#include <QApplication>
#include <QFont>
#include <QQuickItem>
#include <QScreen>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

using ApplicationSteps::app;
using Vorn::Controllers::CommunicationSession;

const QString Password = QStringLiteral("crowd-secret");
// One over the limit of ten communications at the sign-in; the last contact writes later.
constexpr int Limit = 10;
constexpr int Waiting = Limit + 1;
constexpr int Contacts = Waiting + 1;
constexpr int MessagesEach = 2;
// Chats the user reads before the last contact writes.
constexpr int Read = 2;

QString user(int index)
{
    return QStringLiteral("c%1").arg(index + 1, 2, 10, QLatin1Char('0'));
}

// The contact's index from its address ("c03@localhost": 2).
int indexOf(const QString& address)
{
    return address.section(QLatin1Char('@'), 0, 0).mid(1).toInt() - 1;
}

QString words(int index, int message)
{
    return QStringLiteral("Note %1 of %2").arg(message + 1).arg(user(index));
}

Vorn::Controllers::CommsSessionController* controller()
{
    return app()->session() ? app()->session()->getCommsSessionController() : nullptr;
}

QString addressOf(CommunicationSession* session)
{
    Vorn::Contacts::IContact* contact = session ? session->getContact() : nullptr;
    return contact ? contact->getJid() : QString();
}

// The open one-to-one chats by their party's address.
QHash<QString, CommunicationSession*> openChats()
{
    QHash<QString, CommunicationSession*> chats;
    if (Vorn::Controllers::CommsSessionController* sessions = controller()) {
        for (CommunicationSession* session : sessions->commsList()) {
            if (session->chatActive())
                chats.insert(addressOf(session), session);
        }
    }
    return chats;
}

// The chat entries of the history marked as not seen (missed chats), counted by address.
QHash<QString, int> missedChats(const Vorn::Models::Timeline* timeline)
{
    QHash<QString, int> missed;
    for (int row = 0; row < timeline->count(); ++row) {
        const Vorn::Models::TimelineEntry* entry = timeline->entryAt(row);
        if (entry->getItemType() == Vorn::History::Record::Chat && entry->hasNewComms())
            ++missed[entry->getAddress()];
    }
    return missed;
}

QStringList textsOf(CommunicationSession* session)
{
    QStringList texts;
    const Vorn::Controllers::ChatInterface* chat = session ? session->getChatInterface() : nullptr;
    if (chat && chat->getChatModel()) {
        for (const Vorn::Data::Message::Data& message : chat->getChatModel()->getMessages())
            texts << message.text();
    }
    return texts;
}

QML::CommunicationNotification* chatPopupOf(CommunicationSession* session)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* popup = qobject_cast<QML::CommunicationNotification*>(widget);
        if (popup && popup->type() == QML::CommunicationNotification::ChatNotification && popup->session() == session)
            return popup;
    }
    return nullptr;
}

// Shown and wholly inside the free area of its screen.
bool onScreen(const QWidget* popup)
{
    const QScreen* screen = popup ? popup->screen() : nullptr;
    return popup && popup->isVisible() && screen && screen->availableGeometry().contains(popup->frameGeometry());
}

// The newest window's session: the chat that came last.
CommunicationSession* newestChat()
{
    const QList<QML::CommunicationsWindow*> windows = app()->communicationsWindowManager()->windows();
    return windows.isEmpty() ? nullptr : windows.constLast()->getSession();
}

// The titles the error banner shows.
QStringList bannerTitles(QQuickItem* banner)
{
    QStringList titles;
    QList<QQuickItem*> items;
    SceneItems::collect(banner, &items);
    for (QQuickItem* item : items) {
        if (item->objectName() == QLatin1String("errorTitle"))
            titles << item->property("text").toString();
    }
    return titles;
}

// The history pane's row that shows the chat entry of that address, brought into the list's view.
QQuickItem* historyRowOf(QQuickItem* list, const QString& address)
{
    const auto shown = [list, &address]() -> QQuickItem* {
        QList<QQuickItem*> items;
        SceneItems::collect(list, &items);
        for (QQuickItem* item : items) {
            auto* entry = qobject_cast<Vorn::Models::TimelineEntry*>(item->property("entry").value<QObject*>());
            if (item->objectName().startsWith(QLatin1String("historyRow_")) && entry && entry->getAddress() == address
                && entry->getItemType() == Vorn::History::Record::Chat)
                return item;
        }
        return nullptr;
    };
    QQuickItem* row = list ? shown() : nullptr;
    const int count = list ? list->property("count").toInt() : 0;
    for (int index = 0; !row && index < count; ++index) {
        constexpr int Contain = 4; // ListView.Contain
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, Contain));
        row = shown();
    }
    return row;
}

} // namespace

class TestXmppCrowdScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void waitingChatsOverTheLimitLeaveNoUnreadOneWithoutATrace();
    void aNewChatClosesAReadOneBeforeAnyUnread();

private:
    // Every chat of the crowd is either open with all its messages or a missed chat in the history;
    // the windows and the service agree on the chats open, ten of them.
    void checkNothingHidden(const QStringList& writers);
    QString jid(int index) const { return m_Server.jid(user(index)); }

    // The server ZARN_XMPP_SERVER names.
    const std::unique_ptr<PrivateXmppServer> m_OwnServer = PrivateXmppServer::make();
    PrivateXmppServer& m_Server = *m_OwnServer;
    std::vector<std::unique_ptr<XmppPeer>> m_Peers;
    std::unique_ptr<LogCapture> m_Log;
    QStringList m_Closed; // addresses of the chats the limit closed, in order
};

void TestXmppCrowdScene::initTestCase()
{
    QString error;
    QStringList users {QStringLiteral("alice")};
    QList<PrivateXmppServer::RosterEntry> roster;
    for (int i = 0; i < Contacts; ++i) {
        users << user(i);
        roster.append({jid(i), QStringLiteral("Contact %1").arg(i + 1), {QStringLiteral("Crowd")}});
    }
    QVERIFY2(m_Server.createAccounts(users, Password, &error), qPrintable(error));
    QVERIFY2(m_Server.writeRoster(QStringLiteral("alice"), roster, &error), qPrintable(error));
    for (int i = 0; i < Contacts; ++i)
        QVERIFY2(m_Server.writeRoster(user(i), {{m_Server.jid(QStringLiteral("alice")), QString(), {}}}, &error),
            qPrintable(error));
    QVERIFY2(m_Server.start(&error), qPrintable(error));
    m_Server.trustCaCertificate();

    // The contacts sign in together and write while the user is away: the server keeps their messages.
    const QString alice = m_Server.jid(QStringLiteral("alice"));
    QXmppConfiguration configuration = XmppPeer::configuration(m_Server, user(0), Password);
    // Over TLS, PLAIN: SCRAM's thousands of hash rounds, each allocating, cost seconds per peer under
    // the sanitizer.
    configuration.setSaslAuthMechanism(QStringLiteral("PLAIN"));
    for (int i = 0; i < Contacts; ++i) {
        configuration.setUser(user(i));
        m_Peers.push_back(std::make_unique<XmppPeer>());
        m_Peers.back()->startSignIn(configuration);
    }
    for (const std::unique_ptr<XmppPeer>& peer : m_Peers)
        QVERIFY2(peer->finishSignIn(&error), qPrintable(error));
    // One after the other, so that the server keeps each contact's messages together and hands
    // them over so: a contact's later message never opens a chat again that the limit has closed.
    for (int i = 0; i < Waiting; ++i) {
        for (int message = 0; message < MessagesEach; ++message)
            m_Peers.at(i)->sendChat(alice, words(i, message));
        QVERIFY(m_Peers.at(i)->sync());
    }
    QVERIFY(app()->initialize());
    m_Log = std::make_unique<LogCapture>();
}

void TestXmppCrowdScene::cleanupTestCase()
{
    if (app()->session())
        ApplicationSteps::signOut();
    m_Log.reset();
    m_Server.distrustCaCertificate();
}

void TestXmppCrowdScene::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestXmppCrowdScene::checkNothingHidden(const QStringList& writers)
{
    Vorn::Models::Timeline* timeline = app()->mainWindow()->historyPane()->timeline();
    // Each message shows in its party's open chat, or the party has a missed chat in the history.
    const auto accounted = [&] {
        const QHash<QString, CommunicationSession*> open = openChats();
        const QHash<QString, int> missed = missedChats(timeline);
        if (open.size() != Limit || controller()->commsList().size() != Limit
            || app()->communicationsWindowManager()->windows().size() != Limit)
            return false;
        for (const QString& writer : writers) {
            const QStringList shown = textsOf(open.value(writer));
            for (int message = 0; message < MessagesEach; ++message) {
                if (!shown.contains(words(indexOf(writer), message)) && missed.value(writer) == 0)
                    return false;
            }
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(accounted(), XmppPeer::Timeout);
    // Every window shows an open chat, every open chat has its window.
    for (QML::CommunicationsWindow* window : app()->communicationsWindowManager()->windows())
        QVERIFY(controller()->commsList().contains(window->getSession()));
    // The back end took every close: none was refused.
    for (const QString& line : m_Log->messages())
        QVERIFY2(!line.contains(QLatin1String("CloseChat")), qPrintable(line));
}

// At the sign-in eleven contacts' messages come at once: ten chats stay open, the eleventh closed
// one, unread, stays a missed chat (in bold in the history); the newest chat's popup is on the screen
// and the banner says that no more communications can be opened.
void TestXmppCrowdScene::waitingChatsOverTheLimitLeaveNoUnreadOneWithoutATrace()
{
    QML::LoginWindow* login = app()->loginWindow();
    QVERIFY(login);
    login->setConfigName(QStringLiteral("XMPP"));
    login->setIvqAddress(QStringLiteral("xmpp://%1:%2").arg(m_Server.host()).arg(m_Server.port()));
    ApplicationSteps::submitLogin(m_Server.jid(QStringLiteral("alice")), Password);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), XmppPeer::Timeout);
    QML::MainWindow* window = app()->mainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QStringList writers;
    for (int i = 0; i < Waiting; ++i)
        writers << jid(i);
    checkNothingHidden(writers);
    if (QTest::currentTestFailed())
        return;
    const QHash<QString, CommunicationSession*> open = openChats();
    for (const QString& writer : qAsConst(writers)) {
        if (!open.contains(writer))
            m_Closed << writer;
    }
    // One party has no chat open, and its messages wait unread: a missed chat.
    QCOMPARE(m_Closed.size(), Waiting - Limit);
    Vorn::Models::Timeline* timeline = window->historyPane()->timeline();
    QVERIFY(missedChats(timeline).value(m_Closed.first()) > 0);
    QVERIFY(timeline->missedChatCount() > 0);
    for (CommunicationSession* chat : open)
        QCOMPARE(chat->getChatInterface()->unreadCount(), MessagesEach);

    // The newest popup stays on the screen, however many came.
    QTRY_VERIFY(onScreen(chatPopupOf(newestChat())));
    QmlScene scene(window);
    QTRY_VERIFY(bannerTitles(scene.item(QStringLiteral("errorInfo")))
                    .contains(QStringLiteral("No new communications allowed")));

    // The history shows the missed chat in bold.
    window->setActiveView(QStringLiteral("historyView"));
    window->setTimelineFilter(Vorn::Models::TimelineFilter::Chat);
    QQuickItem* row = nullptr;
    QTRY_VERIFY((row = historyRowOf(scene.item(QStringLiteral("historyList")), m_Closed.first())));
    QQuickItem* name = SceneItems::named(row, QStringLiteral("historyName"));
    QVERIFY(name);
    QTRY_VERIFY(name->property("font").value<QFont>().bold());
    window->setActiveView(QStringLiteral("contactsView"));
}

// The user reads the two newest chats from their popups; then the last contact writes. Its chat
// opens, and the one that closes for it is the older of the two read ones, never one of the unread
// chats older than both; it is not a missed chat. Its popup shows on the screen.
void TestXmppCrowdScene::aNewChatClosesAReadOneBeforeAnyUnread()
{
    QVERIFY(app()->mainWindow());
    QCOMPARE(m_Closed.size(), Waiting - Limit);
    QList<CommunicationSession*> read;
    const QList<QML::CommunicationsWindow*> windows = app()->communicationsWindowManager()->windows();
    for (int i = windows.size() - Read; i < windows.size(); ++i) {
        CommunicationSession* session = windows.at(i)->getSession();
        QML::CommunicationNotification* popup = nullptr;
        QTRY_VERIFY(onScreen((popup = chatPopupOf(session))));
        QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, popup->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(windows.at(i)->isVisible(), XmppPeer::Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(session->getChatInterface()->unreadCount(), 0, XmppPeer::Timeout);
        read << session;
    }
    const QString readFirst = addressOf(read.first());
    const QString readLast = addressOf(read.last());
    QStringList unread;
    const QHash<QString, CommunicationSession*> before = openChats();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!read.contains(it.value()))
            unread << it.key();
    }
    QCOMPARE(unread.size(), Limit - Read);
    const QHash<QString, int> missedBefore = missedChats(app()->mainWindow()->historyPane()->timeline());

    const QString last = jid(Contacts - 1);
    for (int message = 0; message < MessagesEach; ++message)
        m_Peers.back()->sendChat(m_Server.jid(QStringLiteral("alice")), words(Contacts - 1, message));
    QTRY_VERIFY_WITH_TIMEOUT(openChats().contains(last), XmppPeer::Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!openChats().contains(readFirst), XmppPeer::Timeout);
    checkNothingHidden(unread + QStringList {readLast, last});
    const QHash<QString, CommunicationSession*> open = openChats();
    for (const QString& address : qAsConst(unread))
        QVERIFY2(open.contains(address), qPrintable(address));
    QVERIFY(open.contains(readLast));
    // What the user read is no missed chat.
    QCOMPARE(
        missedChats(app()->mainWindow()->historyPane()->timeline()).value(readFirst), missedBefore.value(readFirst));
    QTRY_VERIFY(onScreen(chatPopupOf(open.value(last))));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestXmppCrowdScene>(argc, argv);
}

#include "tst_xmpp_crowd_scene.moc"
