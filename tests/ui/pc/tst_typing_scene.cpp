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

    void keysTypedIntoANewChatAreKept();
};

// The user types as soon as the chat's window has the keyboard, while the service has not yet
// started the chat and its page is still loading: every key and the Return are kept, and the
// message goes once the chat is under way.
void TestTypingScene::keysTypedIntoANewChatAreKept()
{
    QPointer<QML::CommunicationsWindow> window;
    openChatWith(1, &window);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    typeIntoFocusWindow(QStringLiteral("tim"));
    pressIntoFocusWindow(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(sentTexts(), QStringList {QStringLiteral("tim")}, 10000);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestTypingScene>(argc, argv);
}

#include "tst_typing_scene.moc"
