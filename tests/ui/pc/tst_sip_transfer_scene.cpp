// The whole program on one's own SIP server hands a call over from the call window's transfer panel
// to a number at once (blind). The attended transfer is tst_sip_attended_transfer_scene's.
#include "isolated_application_main.h"
#include "sip_transfer_scene_fixture.h"

using ApplicationSteps::app;
using namespace SipTransferScene;

class TestSipTransferScene : public SipTransferSceneFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { finish(); }
    void cleanup() { afterCase(); }
    void blindTransferFromTheCallWindow();
};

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

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipTransferScene>(argc, argv);
}

#include "tst_sip_transfer_scene.moc"
