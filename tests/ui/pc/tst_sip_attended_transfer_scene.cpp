// The whole program on one's own SIP server hands a call over after talking to the number first: the
// call window's transfer panel calls it in a consultation window, whose "Transfer" joins the two.
#include "isolated_application_main.h"
#include "sip_transfer_scene_fixture.h"

using ApplicationSteps::app;
using namespace SipTransferScene;

class TestSipAttendedTransferScene : public SipTransferSceneFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { finish(); }
    void cleanup() { afterCase(); }
    void attendedTransferFromTheCallWindow();
};

void TestSipAttendedTransferScene::attendedTransferFromTheCallWindow()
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
    return runInIsolatedHome<TestSipAttendedTransferScene>(argc, argv);
}

#include "tst_sip_attended_transfer_scene.moc"
