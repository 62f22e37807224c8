// The whole program on one's own SIP server hands calls over: from the call window's transfer panel,
// to a number at once (blind) or after talking to it first (attended, from the consultation's window).
#include "Dialogs/message_window_test_answer.h"
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/communications_window_menu_actions.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "sip_program_steps.h"
#include "support/private_kamailio.h"
#include "support/qml_scene.h"
#include "support/scene_items.h"
#include "support/sip_peer_process.h"
#include "vorn/backend/history/record.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"

#include <QAction>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;
using Session = Vorn::Controllers::CommunicationSession;
using Actions = Utils::Actions::CommunicationsWindowMenuActions;

constexpr int Timeout = 20000;
const QString AlicePassword = QStringLiteral("alice-secret");
// The party of the user's call, and the one it is handed to: numbers, as the panel takes them.
const QString Peer = QStringLiteral("2002");
const QString PeerPassword = QStringLiteral("peer-secret");
const QString Target = QStringLiteral("2003");
const QString TargetPassword = QStringLiteral("target-secret");

QQuickItem* stripItem(QML::CommunicationsWindow* window, const QString& path)
{
    auto* view = window ? qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("NotificationsWidget"))) : nullptr;
    QQuickItem* scope = view ? view->rootObject() : nullptr;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        scope = scope ? SceneItems::named(scope, part) : nullptr;
    return scope;
}

bool clickStrip(QML::CommunicationsWindow* window, const QString& path)
{
    auto* view = qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("NotificationsWidget")));
    QQuickItem* item = stripItem(window, path);
    if (!view || !item || !item->isVisible() || !item->isEnabled())
        return false;
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    return true;
}

} // namespace

class TestSipTransferScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void blindTransferFromTheCallWindow();
    void attendedTransferFromTheCallWindow();

private:
    bool startPeer(SipPeerProcess& peer, const QString& user, const QString& password)
    {
        return SipProgramSteps::startPeer(m_Server, peer, user, password);
    }
    QPointer<Session> connectedCall(QPointer<QML::CommunicationsWindow>* window)
    {
        return SipProgramSteps::connectedCall(*m_Scene, Peer, window, Timeout);
    }
    // Opens the call window's transfer panel by its Options menu command and types the number.
    bool openTransferPanel(QML::CommunicationsWindow* window, const QString& number);
    int historyCount() const { return app()->mainWindow()->historyPane()->timeline()->count(); }

    PrivateKamailio m_Server;
    std::unique_ptr<QmlScene> m_Scene;
};

void TestSipTransferScene::initTestCase()
{
    SipProgramSteps::startServerAndProgram(
        m_Server, {{QStringLiteral("alice"), AlicePassword}, {Peer, PeerPassword}, {Target, TargetPassword}});
    SipProgramSteps::useSipPlugin();
    Dialogs::MessageWindowTestAnswer noBoxes;
    SipProgramSteps::submitSipLogin(m_Server, QStringLiteral("alice"), AlicePassword);
    QTRY_VERIFY_WITH_TIMEOUT(app()->mainWindow(), Timeout);
    QPointer<QML::MainWindow> window = app()->mainWindow();
    window->resize(300, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    m_Scene = std::make_unique<QmlScene>(window.data());
}

void TestSipTransferScene::cleanupTestCase()
{
    m_Scene.reset();
    SipProgramSteps::finish();
}

void TestSipTransferScene::cleanup()
{
    m_Server.printLogIfFailed();
    // Nothing of a test's calls is left for the next.
    QTRY_VERIFY_WITH_TIMEOUT(app()->session()->getCommsSessionController()->commsList().isEmpty(), Timeout);
}

bool TestSipTransferScene::openTransferPanel(QML::CommunicationsWindow* window, const QString& number)
{
    // The Options menu's "Transfer to", enabled for a call under way, opens the panel (no other call to
    // hand it to).
    QAction* transfer = window->menuActions()->getAction(Actions::ActionTransferCall);
    if (!transfer || !transfer->isEnabled() || transfer->text() != QLatin1String("Transfer to"))
        return false;
    transfer->trigger();
    if (!QTest::qWaitFor(
            [&] {
                QQuickItem* field = stripItem(window, QStringLiteral("transferPanel/selectionSearchField"));
                return field && field->isVisible();
            },
            Timeout))
        return false;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    auto* view = qobject_cast<QQuickWidget*>(window->pane(QStringLiteral("NotificationsWidget")));
    if (!QTest::qWaitFor(
            [&] { return stripItem(window, QStringLiteral("transferPanel/selectionSearchField"))->hasActiveFocus(); },
            Timeout))
        return false;
    QTest::keyClicks(view, number);
    // Closes the list of matching contacts, should it show.
    QTest::keyClick(view, Qt::Key_Escape);
    return stripItem(window, QStringLiteral("transferPanel/selectionSearchField"))->property("text").toString()
        == number;
}

void TestSipTransferScene::blindTransferFromTheCallWindow()
{
    SipPeerProcess peer;
    SipPeerProcess target;
    QVERIFY(startPeer(peer, Peer, PeerPassword));
    QVERIFY(startPeer(target, Target, TargetPassword));
    const int before = historyCount();
    QPointer<QML::CommunicationsWindow> window;
    QPointer<Session> session = connectedCall(&window);
    QVERIFY(session);
    QVERIFY(openTransferPanel(window, Target));

    // "Transfer Now": the peer calls the target itself, and the user's call ends as handed over.
    QSignalSpy done(session.data(), &Session::transferDone);
    QVERIFY(clickStrip(window, QStringLiteral("transferPanel/selectionFirstButton")));
    QTRY_COMPARE_WITH_TIMEOUT(target.count("connected"), 1, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(peer.count("connected") >= 2, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!session || session->callState() == 0, Timeout);
    QTRY_VERIFY(!window || !window->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(historyCount(), before + 1, Timeout);
    peer.hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(target.lastCallPackets() >= 0, Timeout);
}

void TestSipTransferScene::attendedTransferFromTheCallWindow()
{
    SipPeerProcess peer;
    SipPeerProcess target;
    QVERIFY(startPeer(peer, Peer, PeerPassword));
    QVERIFY(startPeer(target, Target, TargetPassword));
    QPointer<QML::CommunicationsWindow> window;
    QPointer<Session> first = connectedCall(&window);
    QVERIFY(first);
    QVERIFY(openTransferPanel(window, Target));

    // The attended button calls the target first, in a window of its own, once the user agreed to hold
    // the first call.
    Vorn::Controllers::CommsSessionController* controller = app()->session()->getCommsSessionController();
    Dialogs::MessageWindowTestAnswer confirm;
    confirm.press(QDialogButtonBox::Yes);
    QVERIFY(clickStrip(window, QStringLiteral("transferPanel/selectionAttendedAudio")));
    QCOMPARE(confirm.shown().size(), 1);
    QCOMPARE(confirm.shown().first().title, QStringLiteral("Confirm Call"));
    QTRY_COMPARE_WITH_TIMEOUT(controller->commsList().size(), 2, Timeout);
    QPointer<Session> second
        = controller->commsList().at(0) == first ? controller->commsList().at(1) : controller->commsList().at(0);
    QTRY_COMPARE_WITH_TIMEOUT(second->callState(), int(Vorn::MediaEngine::CallBasePtr::Connected), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(first->callState(), int(Vorn::MediaEngine::CallBasePtr::Held), Timeout);
    QVERIFY(second->getHasAssociatedFirstCall());
    QPointer<QML::CommunicationsWindow> consultation;
    QTRY_VERIFY_WITH_TIMEOUT(
        (consultation = app()->communicationsWindowManager()->getCommsWindow(second)) && consultation->isVisible(),
        Timeout);
    QTRY_VERIFY(consultation->windowTitle().startsWith(QStringLiteral("Transfer Call: ")));

    // Its strip's "Transfer" joins the peer and the target; both of the user's calls end.
    QTRY_VERIFY(stripItem(consultation, QStringLiteral("transferNowButton"))
        && stripItem(consultation, QStringLiteral("transferNowButton"))->isVisible());
    QVERIFY(clickStrip(consultation, QStringLiteral("transferNowButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!first || first->callState() == 0, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!second || second->callState() == 0, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(peer.count("connected") >= 2, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(target.count("connected") >= 2, Timeout);
    peer.hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(target.lastCallPackets() >= 0, Timeout);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipTransferScene>(argc, argv);
}

#include "tst_sip_transfer_scene.moc"
