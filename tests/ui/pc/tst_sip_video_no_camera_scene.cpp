// The whole program signed in to one's own SIP server, on a machine without a camera: video asked for
// in a call under way cannot start, the "Video Call Failed" box says so, and the call goes on with
// audio.
#include "isolated_application_main.h"
#include "sip_video_scene_fixture.h"
#include "support/message_window_test_answer.h"
#include "vorn/media_engine/call_base_ptr.h"

#include <QDir>
#include <QtTest>

using namespace SipVideoScene;
using Vorn::MediaEngine::CallBasePtr;

class TestSipVideoNoCameraScene : public SipVideoSceneFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { SipProgramSteps::finish(); }
    void cleanup() { afterCase(); }
    void videoWithoutCameraLeavesAnAudioCall();
};

void TestSipVideoNoCameraScene::videoWithoutCameraLeavesAnAudioCall()
{
    if (!QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty())
        QSKIP("This machine has a camera");
    SipPeerProcess peer;
    QPointer<Vorn::Controllers::CommunicationSession> session = callPeer(peer);
    QVERIFY(session);

    // The call's video command: no camera here, so the box, and the call stays as it was.
    Dialogs::MessageWindowTestAnswer answers;
    answers.press(QDialogButtonBox::Ok);
    session->getCall()->setVideo(true);
    QTRY_COMPARE_WITH_TIMEOUT(answers.shown().size(), 1, Timeout);
    QCOMPARE(answers.shown().at(0).title, QStringLiteral("Video Call Failed"));
    QCOMPARE(session->getCall()->getVideoState(), 0);
    QCOMPARE(session->callState(), int(CallBasePtr::Connected));

    // Its audio went on: the peer received the program's sound (hung up at once, the call could end
    // before any came).
    QTRY_COMPARE_WITH_TIMEOUT(peer.count("hearing"), 1, Timeout);
    session->getCall()->close();
    QTRY_VERIFY_WITH_TIMEOUT(peer.lastCallPackets() >= 0, Timeout);
    QVERIFY2(peer.lastCallPackets() > 0, peer.lines().join(' ').constData());
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipVideoNoCameraScene>(argc, argv);
}

#include "tst_sip_video_no_camera_scene.moc"
