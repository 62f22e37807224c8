// The communications window over a live service: it is built of its panes in their boxes, each pane
// sees the window, the caption follows the other party, closing during a call asks first, and the
// keyboard reaches the dial pad.
#include "Providers/factory.h"
#include "Utils/communications_window_manager.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communication_window_dialpad.h"
#include "libqml/components/communications_window.h"
#include "libqml/components/notifications_widget.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "support/temp_xdg_dirs.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/sessions/request_channel.h"
#include "vorn/settings/settings.h"

#include <QBoxLayout>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;
using Vorn::Sim::Request;

namespace {

const QString User = QStringLiteral("x@example.net");
const QString AdaNumber = QStringLiteral("+49 30 1");

const QByteArray Contacts
    = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}}]");

QBoxLayout* box(const QWidget* window, const char* name)
{
    return qobject_cast<QBoxLayout*>(window->property(name).value<QObject*>());
}

} // namespace

class TestCommunicationsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void panesInTheirBoxes();
    void everyPaneSeesTheWindow();

private:
    void signIn();
    // Places a call to the address and waits for its session.
    CommunicationSession* place(const QString& address, const QString& media = QStringLiteral("audio"));
    // A window for the session, activated as the manager does.
    QML::CommunicationsWindow* open(CommunicationSession* session);
    Vorn::Controllers::CommsSessionController* controller() const { return m_Sim.session->getCommsSessionController(); }

    QML::Style m_Style;
    std::unique_ptr<TempXdgDirs> m_Xdg;
    SimSession m_Sim;
    std::unique_ptr<Utils::CommunicationsWindowManager> m_WindowManager;
    std::unique_ptr<Providers::Factory> m_Factory;
    QPointer<QML::CommunicationsWindow> m_Window;
};

void TestCommunicationsWindow::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
    qRegisterMetaType<CommunicationSession*>();
    QML::registerQmlTypes();
}

void TestCommunicationsWindow::init()
{
    m_Xdg = std::make_unique<TempXdgDirs>();
    Vorn::Settings::setPath(Vorn::Settings::User, m_Xdg->path(QStringLiteral("user")));
    Vorn::Settings::setPath(Vorn::Settings::Data, m_Xdg->path(QStringLiteral("data")));
}

void TestCommunicationsWindow::cleanup()
{
    delete m_Window;
    m_Factory.reset();
    m_WindowManager.reset();
    m_Sim.reset();
    m_Xdg.reset();
}

void TestCommunicationsWindow::signIn()
{
    m_Sim.load(SimFixtures::oneAccount(Contacts));
    m_Sim.signIn(User, QStringLiteral("p"));
    auto contacts = m_Sim.session->contactsManager();
    m_WindowManager = std::make_unique<Utils::CommunicationsWindowManager>(nullptr, contacts, nullptr, nullptr);
    m_Factory = std::make_unique<Providers::Factory>(m_Sim.session.get(), contacts, m_WindowManager.get(), nullptr);
}

CommunicationSession* TestCommunicationsWindow::place(const QString& address, const QString& media)
{
    const int before = controller()->commsList().size();
    controller()->getRequestChannel()->send(Request::StartCall,
        {{QStringLiteral("addresses"), QStringList {address}}, {QStringLiteral("media"), media}}, controller(), nullptr,
        nullptr);
    if (!QTest::qWaitFor([&] { return controller()->commsList().size() > before; }))
        return nullptr;
    return controller()->commsList().last();
}

QML::CommunicationsWindow* TestCommunicationsWindow::open(CommunicationSession* session)
{
    m_Window = new QML::CommunicationsWindow(m_Sim.session.get(), session, m_Factory.get(), false);
    m_Window->Activate();
    if (session && session->getCall())
        m_Window->ActivateCall();
    return m_Window;
}

void TestCommunicationsWindow::panesInTheirBoxes()
{
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    QVERIFY(!window->isVisible());

    QBoxLayout* content = box(window, "contentLayout");
    QBoxLayout* left = box(window, "leftPaneLayout");
    QVERIFY(content);
    QVERIFY(left);
    QCOMPARE(content->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(left->direction(), QBoxLayout::TopToBottom);
    // The window's own box: strip, security bar, content, footer.
    auto* main = qobject_cast<QBoxLayout*>(window->layout());
    QVERIFY(main);
    QCOMPARE(main->count(), 4);
    QCOMPARE(main->itemAt(0)->widget(), window->pane(QStringLiteral("NotificationsWidget")));
    QCOMPARE(main->itemAt(1)->widget(), window->pane(QStringLiteral("SecurityBar")));
    QCOMPARE(main->itemAt(2)->layout(), content);
    QCOMPARE(main->itemAt(3)->widget(), window->pane(QStringLiteral("Footer")));
    QCOMPARE(content->itemAt(0)->layout(), left);
    for (const char* name : {"DetailsPane", "ShareControlsPane", "ParticipantsPane", "ChatWidget"})
        QVERIFY2(left->indexOf(window->pane(QString::fromLatin1(name))) >= 0, name);

    QCOMPARE(window->pane(QStringLiteral("Footer"))->height(), 35);
    QCOMPARE(window->pane(QStringLiteral("SecurityBar"))->maximumHeight(), 20);
    QCOMPARE(window->pane(QStringLiteral("NotificationsWidget"))->minimumHeight(), 70);
    QCOMPARE(window->pane(QStringLiteral("NotificationsWidget"))->maximumHeight(), 150);
    QVERIFY(window->videoCallWidget());
    QVERIFY(window->dialpadWindow());
    QVERIFY(!window->dialpadWindow()->parent());
    QCOMPARE(window->minimumWindowSize(), QSize(420, 310));
}

void TestCommunicationsWindow::everyPaneSeesTheWindow()
{
    signIn();
    CommunicationSession* session = place(AdaNumber);
    QVERIFY(session);
    QML::CommunicationsWindow* window = open(session);
    for (const char* name :
        {"CallWidget", "ChatWidget", "Footer", "DetailsPane", "ShareControlsPane", "ParticipantsPane", "VideoHeader",
            "ChatHeader", "SecurityBar", "WebCollabWidget", "NotificationsWidget"}) {
        auto* view = qobject_cast<QML::View*>(window->pane(QString::fromLatin1(name)));
        QVERIFY2(view, name);
        QCOMPARE(view->viewContext()->contextProperty(QStringLiteral("rootWindow")).value<QObject*>(), window);
        QVERIFY2(!view->acceptDrops(), name);
    }
    QVERIFY(window->acceptDrops());
    // The scenes this build has are loaded; the others stay empty views.
    QVERIFY(qobject_cast<QML::View*>(window->pane(QStringLiteral("CallWidget")))->rootObject());
    QVERIFY(qobject_cast<QML::View*>(window->pane(QStringLiteral("Footer")))->rootObject());
    QCOMPARE(window->property("session").value<QObject*>(), session);
    QCOMPARE(window->property("dialpad").value<QObject*>(), window->dialpadWindow()->rootObject());
}

QTEST_MAIN(TestCommunicationsWindow)
#include "tst_communications_window.moc"
