// Keys the user types into a chat reach it, over the program's own application object on a real
// window system: a chat that has just opened keeps every key typed into it, also before its chat can
// send.
#include "isolated_application_main.h"
#include "typing_scene_fixture.h"

class TestTypingScene : public TypingSceneFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startAndSignIn(); }
    void init() { activateMainWindow(); }
    void cleanup() { endCommunications(); }
    void cleanupTestCase() { signOut(); }

    void keysTypedIntoANewChatAreKept_data();
    void keysTypedIntoANewChatAreKept();
};

void TestTypingScene::keysTypedIntoANewChatAreKept_data()
{
    QTest::addColumn<int>("when");
    QTest::newRow("at once") << 0;
    QTest::newRow("one key at once, the rest once the page is there") << 1;
    QTest::newRow("once the page is there") << 2;
}

// The user types as soon as the chat's window has the keyboard, while the service has not yet
// started the chat and its page is still loading, or once its page is there: every key and the
// Return are kept, and the message goes once the chat is under way.
void TestTypingScene::keysTypedIntoANewChatAreKept()
{
    QFETCH(int, when);
    // The service keeps the earlier cases' messages.
    const int before = sentTexts().size();
    QPointer<QML::CommunicationsWindow> window;
    openChatWith(1, &window);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    const QString text = QStringLiteral("tim");
    const int atOnce = when == 0 ? text.size() : when == 1 ? 1 : 0;
    typeIntoFocusWindow(text.left(atOnce));
    if (atOnce < text.size()) {
        QTRY_VERIFY_WITH_TIMEOUT(pageReady(window), 20000);
        typeIntoFocusWindow(text.mid(atOnce));
    }
    pressIntoFocusWindow(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(sentTexts().mid(before), QStringList {text}, 10000);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestTypingScene>(argc, argv);
}

#include "tst_typing_scene.moc"
