// A test program for the window leak test, run as the chat-window tests run: it opens a chat's
// communications window on the simulated service, waits for the chat page, and has the page call
// the program as its "file types not allowed" link does; the window answers with its warning box.
// Its cleanupTestCase() then checks for leaks with the helper the chat-window tests use.
//
//   leaking_chat_window clean   loses nothing
//   leaking_chat_window leak    also loses one block of kLeakedBytes where the page's call reaches
//                               the chat's model (leakFromChatPage)

#include "Models/Chat/message_model.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/items/webview/qdeclarative_web_view2.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/comms_window_rig.h"
#include "support/leak_check.h"
#include "support/message_window_test_answer.h"
#include "support/program_graphics_main.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/theme_resources.h"
#include "vorn/configuration/config_id.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/sim/chat_domain.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <memory>

using Vorn::Controllers::CommunicationSession;

namespace {

constexpr std::size_t kLeakedBytes = 4444;
// Generous: the first page starts the web engine's processes.
constexpr int PageTimeout = 60000;
const QString Ada = QStringLiteral("ada@example.net");

bool g_leak = false;

// Read through a volatile pointer so that the compiler keeps the allocation.
void* volatile g_lastBlock = nullptr;

__attribute__((noinline)) void leakFromChatPage()
{
    g_lastBlock = std::malloc(kLeakedBytes);
    std::memset(g_lastBlock, 0x5a, kLeakedBytes);
    g_lastBlock = nullptr;
}

} // namespace

class LeakingChatWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
        qRegisterMetaType<CommunicationSession*>();
        QML::registerQmlTypes();
        QVERIFY(m_Theme.registered);
    }

    void cleanupTestCase()
    {
        m_Rig.reset();
        m_Model.reset();
        ZARN_VERIFY_NO_LEAKS();
    }

    void pageCallsTheChat()
    {
        m_Rig = std::make_unique<CommsWindowRig>();
        m_Rig->signIn(SimFixtures::oneAccount(SimFixtures::json(
                          "'contacts': [{'id': 1, 'name': 'Ada', 'im': 'ada@example.net', 'presence': 'available'}]")),
            {{int(Vorn::Configuration::Id::XmppChatAndPresence), QStringLiteral("true")}});
        const int id = m_Rig->sim.service->chat().receiveMessage(CommsWindowRig::user(), Ada, QStringLiteral("Hi"));
        CommunicationSession* session = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            session = m_Rig->controller()->findSession(id);
            return session && session->getChatInterface();
        }));
        m_Rig->open(session);
        m_Model = std::make_unique<Models::Chat::MessageModel>(m_Rig->sim.session->contactsManager(), true, nullptr);
        m_Model->setSourceModel(session->getChatInterface()->getChatModel());
        m_Rig->window->setMessageModel(m_Model.get());
        m_Rig->window->resize(640, 480);
        m_Rig->window->showAndActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_Rig->window.data()));
        QTRY_VERIFY_WITH_TIMEOUT(m_Model->isPageLoaded(), PageTimeout);

        connect(m_Model.get(), &Models::Chat::MessageModel::prohibitedExtensionsRequested, this, [this] {
            ++m_Calls;
            if (g_leak)
                leakFromChatPage();
        });
        Dialogs::MessageWindowTestAnswer answer;
        answer.press(QDialogButtonBox::Ok);
        QQuickItem* root = qobject_cast<QQuickWidget*>(m_Rig->window->pane(QStringLiteral("ChatWidget")))->rootObject();
        auto* web = qobject_cast<QDeclarativeWebView2*>(SceneItems::named(root, QStringLiteral("chatPage")));
        QVERIFY(web);
        web->evaluateJavaScript(QStringLiteral("window.qml.showProhibitedExtensionsClicked();"));
        QTRY_COMPARE_WITH_TIMEOUT(m_Calls, 1, PageTimeout);
        // The window's answer: its warning box, answered.
        QTRY_VERIFY(answer.shown().size() == 1 && answer.shown().first().answered);
        m_Rig->window->close();
    }

private:
    // The page's scripts.
    ThemeResources m_Theme;
    QML::Style m_Style;
    std::unique_ptr<CommsWindowRig> m_Rig;
    std::unique_ptr<Models::Chat::MessageModel> m_Model;
    int m_Calls = 0;
};

int main(int argc, char** argv)
{
    if (argc < 2 || (std::strcmp(argv[1], "leak") != 0 && std::strcmp(argv[1], "clean") != 0))
        return 2;
    g_leak = std::strcmp(argv[1], "leak") == 0;
    // The mode is not a test function's name.
    argv[1] = argv[0];
    return runWithProgramGraphics<LeakingChatWindow>(argc - 1, argv + 1);
}

#include "leaking_chat_window.moc"
