// The whole program signed in to one's own SIP server, with the camera the user chose (the media
// library's still picture, which the machine's media stack lists here) and its size: the other party
// receives the program's pictures at that size, the call's window shows them in its preview and the
// other party's (its own still picture) in its remote surface.
#include "application.h"
#include "isolated_application_main.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/video_call.h"
#include "sip_video_scene_fixture.h"
#include "support/message_window_test_answer.h"
#include "support/picture_content.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/media_engine/media_handler_video.h"
#include "vorn/settings/settings.h"
#include "vorn/settings/settings_catalogue.h"
#include "vorn/utils/path.h"

#include <QtTest>

namespace {

using ApplicationSteps::app;
using Vorn::SettingsCatalogue;
using Vorn::MediaEngine::CallBasePtr;
using Vorn::MediaEngine::IMediaHandlerVideo;
using namespace SipVideoScene;

// The media library's camera that every machine has: a still picture of its own.
const QByteArray StillPicture = "StaticImage: Static picture";

} // namespace

class TestSipVideoScene : public SipVideoSceneFixture
{
    Q_OBJECT
private slots:
    void initTestCase() { startProgram(); }
    void cleanupTestCase() { SipProgramSteps::finish(); }
    void cleanup() { afterCase(); }
    void chosenCameraPicturesTravelBothWays();
};

void TestSipVideoScene::chosenCameraPicturesTravelBothWays()
{
    // What the Video page stores for the user's choice, before the session starts, in the user's own
    // settings (no sign-in of this program has pointed the store at them yet).
    Vorn::Settings::setPath(Vorn::Settings::User, Vorn::Utils::Path::writableDataPath() + QStringLiteral("/alice"));
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureDevice, QString::fromLatin1(StillPicture));
    Vorn::writeSetting(SettingsCatalogue::VideoCaptureResolution, int(IMediaHandlerVideo::Small));
    // The machine's media stack lists that camera (and a microphone and speaker, so that reading the
    // devices for the video finds nothing missing).
    Vorn::Media::Devices& machine = m_Media.machine;
    machine.cameras = {{StillPicture, QStringLiteral("Static picture")}};
    machine.defaultCamera = StillPicture;
    machine.cameraResolutions.insert(StillPicture, {QSize(320, 240), QSize(640, 480)});
    machine.audioInputs = {{"mic", QStringLiteral("Microphone")}};
    machine.audioOutputs = {{"speaker", QStringLiteral("Speaker")}};
    machine.defaultAudioInput = "mic";
    machine.defaultAudioOutput = "speaker";
    SipPeerProcess peer;
    peer.setVideo(QStringLiteral("cif"));
    QPointer<Vorn::Controllers::CommunicationSession> session = callPeer(peer);
    QVERIFY(session);

    // The call's video command.
    Dialogs::MessageWindowTestAnswer answers;
    session->getCall()->setVideo(true);
    QTRY_COMPARE_WITH_TIMEOUT(session->getCall()->getVideoState(), int(CallBasePtr::Connected), Timeout);
    QPointer<QML::CommunicationsWindow> window;
    QTRY_VERIFY_WITH_TIMEOUT((window = app()->communicationsWindowManager()->getCommsWindow(session)), Timeout);
    QML::Communications::VideoCall* video = window->videoCallWidget();
    QVERIFY(video);

    // The peer receives the program's pictures at the chosen size, and the preview shows them at that
    // size: the test's picture, scaled to it.
    QTRY_COMPARE_WITH_TIMEOUT(peer.seenPictureSize(), QSize(320, 240), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(video->preview()->frame().size(), QSize(320, 240), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(hasContent(video->preview()->frame()), Timeout);
    // The peer's picture, at its camera's size, in the remote surface.
    QTRY_COMPARE_WITH_TIMEOUT(video->frame().size(), QSize(352, 288), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(hasContent(video->frame()), Timeout);
    QVERIFY(answers.shown().isEmpty());
    // The engine read the machine's cameras for the video and took the one the user chose; the
    // pictures are the service's, the program opened no camera of its own.
    Vorn::MediaEngine::CallControllerBase* engine = app()->session()->getCallController();
    QTRY_VERIFY_WITH_TIMEOUT(engine->devicesLoaded(), Timeout);
    QCOMPARE(engine->GetMediaHandlerVideo()->captureCamera().name(), StillPicture);
    QCOMPARE(m_Media.camerasAsked, 0);
    QCOMPARE(peer.seenPictureSize(), QSize(320, 240));

    session->getCall()->close();
    QTRY_VERIFY_WITH_TIMEOUT(peer.lastCallPackets() > 0, Timeout);
}

int main(int argc, char** argv)
{
    return runInIsolatedHome<TestSipVideoScene>(argc, argv);
}

#include "tst_sip_video_scene.moc"
