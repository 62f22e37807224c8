// The whole program on one's own SIP server, whose call the other party hands to someone else: the call
// goes on with the new party in the window the user had, and both calls enter the history.
#include "application.h"
#include "application_steps.h"
#include "isolated_application_main.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/main_window.h"
#include "libqml/components/panes/history_pane.h"
#include "sip_program_steps.h"
#include "support/message_window_test_answer.h"
#include "support/private_kamailio.h"
#include "support/qml_scene.h"
#include "support/sip_peer_process.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/models/timeline.h"
#include "vorn/models/timeline_entry.h"

#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

using ApplicationSteps::app;
using Session = Vorn::Controllers::CommunicationSession;

constexpr int Timeout = 20000;
const QString AlicePassword = QStringLiteral("alice-secret");
// The party of the user's call, and the one it hands the user to.
const QString Peer = QStringLiteral("2002");
const QString PeerPassword = QStringLiteral("peer-secret");
const QString Target = QStringLiteral("2003");
const QString TargetPassword = QStringLiteral("target-secret");

int historyCount()
{
    return app()->mainWindow()->historyPane()->timeline()->count();
}

QStringList historyAddresses()
{
    QStringList addresses;
    Vorn::Models::Timeline* timeline = app()->mainWindow()->historyPane()->timeline();
    for (int i = 0; i < timeline->count(); ++i)
        addresses << timeline->entryAt(i)->getAddress().section(QLatin1Char('@'), 0, 0);
    return addresses;
}

} // namespace

class TestSipPeerTransferScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void peersTransferGoesOnInTheUsersWindow();

private:
    PrivateKamailio m_Server;
    std::unique_ptr<QmlScene> m_Scene;
};

void TestSipPeerTransferScene::initTestCase()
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

void TestSipPeerTransferScene::cleanupTestCase()
{
    m_Scene.reset();
    SipProgramSteps::finish();
}

void TestSipPeerTransferScene::cleanup()
{
    m_Server.printLogIfFailed();
}

void TestSipPeerTransferScene::peersTransferGoesOnInTheUsersWindow()
{
    SipPeerProcess peer;
    SipPeerProcess target;
    QVERIFY(SipProgramSteps::startPeer(m_Server, peer, Peer, PeerPassword));
    QVERIFY(SipProgramSteps::startPeer(m_Server, target, Target, TargetPassword));
    const int before = historyCount();
    QPointer<QML::CommunicationsWindow> window;
    QPointer<Session> session = SipProgramSteps::connectedCall(*m_Scene, Peer, &window, Timeout);
    QVERIFY(session);

    // The peer hands the user to the target: the same window shows the call with the target.
    peer.transfer(QStringLiteral("sip:%1@%2").arg(Target, QLatin1String(PrivateKamailio::Domain)));
    QTRY_COMPARE_WITH_TIMEOUT(target.count("connected"), 1, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(session && session->uri().startsWith(Target), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(session->callState(), int(Vorn::MediaEngine::CallBasePtr::Connected), Timeout);
    QCOMPARE(app()->communicationsWindowManager()->getCommsWindow(session), window.data());
    QVERIFY(window->isVisible());
    QCOMPARE(app()->session()->getCommsSessionController()->commsList().size(), 1);
    QTRY_VERIFY2(window->windowTitle().contains(Target), qPrintable(window->windowTitle()));
    // The call with the peer is over and in the history.
    QTRY_VERIFY_WITH_TIMEOUT(peer.lastCallPackets() >= 0, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(historyCount(), before + 1, Timeout);

    // The user hangs up: the target's call ends, and enters the history too.
    session->getCall()->close();
    QTRY_VERIFY_WITH_TIMEOUT(target.lastCallPackets() >= 0, Timeout);
    QTRY_VERIFY(!window || !window->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(historyCount(), before + 2, Timeout);
    QVERIFY2(historyAddresses().contains(Peer) && historyAddresses().contains(Target),
        qPrintable(historyAddresses().join(' ')));
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipPeerTransferScene>(argc, argv);
}

#include "tst_sip_peer_transfer_scene.moc"
