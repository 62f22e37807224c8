// The active-communications list of the signed-in main window over a live service: its header and
// height follow the calls the service reports, and the header closes and opens the list; a chat's
// row shows its last message and whether it has unread ones. A call's row is
// tst_active_comms_calls_scene's, the dial pad tst_active_comms_dialpad_scene's.
#include "active_comms_scene_fixture.h"
#include "isolated_application_main.h"
#include "support/scene_items.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/models/chat_model.h"
#include "vorn/sim/chat_domain.h"

#include <QtTest>

class TestActiveCommsScene : public ActiveCommsSceneFixture
{
    Q_OBJECT

private slots:
    // These cases change only the calls and the list's open state: they share one sign-in.
    void initTestCase();
    void init();
    void cleanup() { endCalls(); }
    void cleanupTestCase() { signOut(); }

    void headerTextsAndHeight_data();
    void headerTextsAndHeight();
    void headerClosesAndOpensTheList();
    void chatRowShowsItsLastMessageAndUnread();
};

void TestActiveCommsScene::initTestCase()
{
    startProgram();
    signIn();
}

// As a new window has it: the list open.
void TestActiveCommsScene::init()
{
    m_Window->activeCommsFilter()->setProperty("open", true);
    m_Window->activeCommsPane()->setExpanded(true);
}

void TestActiveCommsScene::headerTextsAndHeight_data()
{
    QTest::addColumn<int>("ringing");
    QTest::addColumn<int>("connected");
    QTest::addColumn<bool>("closeFirst");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");

    QTest::newRow("nothing under way") << 0 << 0 << false << QString() << -1;
    // One call opens the list the user had closed.
    QTest::newRow("one incoming call") << 1 << 0 << true << QStringLiteral("\u25BC Active (1)") << 1;
    QTest::newRow("two calls, open") << 1 << 1 << false << QStringLiteral("\u25BC Active (2)") << 2;
    QTest::newRow("four calls, closed: the connected one shows")
        << 3 << 1 << true << QStringLiteral("\u25BA Active (1 of 4)") << 1;
    QTest::newRow("four ringing calls, closed") << 4 << 0 << true << QStringLiteral("\u25BA Active (0 of 4)") << 0;
}

void TestActiveCommsScene::headerTextsAndHeight()
{
    QFETCH(int, ringing);
    QFETCH(int, connected);
    QFETCH(bool, closeFirst);
    QFETCH(QString, text);
    QFETCH(int, rows);
    QQuickItem* container = item("activeComms");
    QVERIFY(container);
    if (closeFirst)
        m_Window->activeCommsFilter()->setProperty("open", false);
    for (int i = 0; i < connected; ++i)
        QVERIFY(connectedCall(i + 1));
    for (int i = connected; i < connected + ringing; ++i)
        QVERIFY(ringIn(i + 1));
    if (closeFirst && ringing + connected > 1)
        m_Window->activeCommsFilter()->setProperty("open", false);
    if (rows < 0) {
        QCOMPARE(container->height(), 0.0);
        return;
    }
    QTRY_COMPARE(headerText(), text);
    // A header of 23, 35 a row and a closing line of 2.
    QTRY_COMPARE(container->height(), qreal(23 + 35 * rows + 2));
}

void TestActiveCommsScene::headerClosesAndOpensTheList()
{
    QVERIFY(ringIn(1));
    QVERIFY(ringIn(2));
    QTRY_COMPARE(headerText(), QStringLiteral("\u25BC Active (2)"));
    m_Scene->click(QStringLiteral("activeHeaderMouse"));
    QTRY_COMPARE(headerText(), QStringLiteral("\u25BA Active (0 of 2)"));
    QVERIFY(!m_Window->activeCommsPane()->isExpanded());
    QTRY_COMPARE(item("activeComms")->height(), 25.0);
    m_Scene->click(QStringLiteral("activeHeaderMouse"));
    QTRY_COMPARE(headerText(), QStringLiteral("\u25BC Active (2)"));
    QVERIFY(m_Window->activeCommsPane()->isExpanded());

    // Many calls take at most three quarters of the window's area.
    for (int contact = 3; contact <= 4; ++contact)
        QVERIFY(ringIn(contact));
    for (int extra = 0; extra < 12; ++extra)
        calls().ringIn(user(), QStringLiteral("+1555%1").arg(extra));
    QTRY_COMPARE(controller()->commsList().size(), 16);
    const qreal area = item("activeComms")->property("windowAreaHeight").toReal();
    QTRY_COMPARE(item("activeComms")->height(), area * 0.75);
}

void TestActiveCommsScene::chatRowShowsItsLastMessageAndUnread()
{
    const QString ada = QStringLiteral("ada@example.org");
    const int id = m_Service.chat().receiveMessage(user(), ada, QStringLiteral("First words"));
    const QString row = QStringLiteral("activecomm_%1").arg(id);
    QTRY_VERIFY(item(row));
    const auto preview = [&] { return SceneItems::named(item(row), "activecommStatus")->property("text").toString(); };
    QTRY_COMPARE(preview(), QStringLiteral("First words"));

    // Each later message, the party's or the user's, a removed one: the row shows the last one.
    m_Service.chat().receiveMessage(user(), ada, QStringLiteral("Second\n thoughts"));
    QTRY_COMPARE(preview(), QStringLiteral("Second thoughts"));
    Vorn::Controllers::ChatInterface* chat = controller()->findSession(id)->getChatInterface();
    chat->sendMessage(QStringLiteral("My answer"));
    QTRY_COMPARE(preview(), QStringLiteral("My answer"));
    chat->deleteMessage(chat->getChatModel()->lastMessage().id());
    QTRY_COMPARE(preview(), QStringLiteral("Second thoughts"));

    // Unread messages are marked until the user has read them.
    QQuickItem* unread = SceneItems::named(item(row), "newMessageIndicator");
    QVERIFY(unread && unread->isVisible());
    chat->getChatModel()->setMessagesRead(false);
    QTRY_VERIFY(!unread->isVisible());

    QVERIFY(m_Service.chat().endChat(user(), id));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestActiveCommsScene>(argc, argv);
}

#include "tst_active_comms_scene.moc"
